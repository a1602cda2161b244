/*
 * Saves the quick set-up sessions and the server's port as one settings entry, and keeps the
 * user's own choice of secure set-up as a separate flag. On the way out each channel key is sealed
 * before the JSON is built; on the way in the JSON is parsed first and the keys are opened one by
 * one. The JSON conversions copy keys as they stand, so a cache must pass through the persistor to
 * be protected.
 */
#include "browser/pairing/quick_mode_cache.h"

#include <exception>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "platform/async/attempt.h"
#include "platform/protection/user_protection.h"
#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

// Declaring a destructor leaves the struct without an implicit move constructor, so std::move on a
// session copies it. Each copy then wipes its own key when it dies.
AuthorizedSessions::~AuthorizedSessions()
{
    sodiumWipe(secretKeyBase64);
}

boost::json::object BrowserExtensionQuickModeCache::toJson() const
{
    boost::json::array sessions;
    for (const AuthorizedSessions& session : authorizedSessions) {
        boost::json::object entry;
        entry["sessionId"] = session.sessionId;
        entry["secretKeyBase64"] = session.secretKeyBase64;
        // Stored by name, so renumbering the enum does not change what an existing cache means.
        entry["browser"] = browserAppName(session.browser);
        sessions.push_back(std::move(entry));
    }
    boost::json::object object;
    object["port"] = port;
    object["authorizedSessions"] = std::move(sessions);
    return object;
}

BrowserExtensionQuickModeCache BrowserExtensionQuickModeCache::fromJson(const boost::json::object& object)
{
    BrowserExtensionQuickModeCache cache;
    cache.port = json::read<json::Integer>(object, "port");
    for (const boost::json::value& item : json::read<json::Array>(object, "authorizedSessions")) {
        const boost::json::object& entry = json::Object::read(item);
        AuthorizedSessions session;
        session.sessionId = json::read<json::Text>(entry, "sessionId");
        session.browser = browserAppFromName(json::read<json::Text>(entry, "browser"));
        session.secretKeyBase64 = json::read<json::Text>(entry, "secretKeyBase64");
        cache.authorizedSessions.push_back(std::move(session));
    }
    return cache;
}

QCoro::Task<std::optional<BrowserExtensionQuickModeCache>> BrowserExtensionUnsafeConfigPersistor::getCache()
{
    auto read = SimpleStorage::get<json::Object>(kKey);
    const std::optional<boost::json::object> stored = co_await read;
    if (!stored) co_return std::nullopt;
    BrowserExtensionQuickModeCache cache = BrowserExtensionQuickModeCache::fromJson(*stored);
    std::vector<AuthorizedSessions> opened;
    for (AuthorizedSessions& session : cache.authorizedSessions) {
        // A plain key, from a cache written without the keyring, is taken as it is.
        Attempt<std::string> key = co_await attempt(unprotectValue(session.secretKeyBase64),
                                                    "BrowserExtensionUnsafeConfigPersistor.getCache");
        // A key that fails to open costs its own session only: of three sessions with a bad second
        // one, the first and third are returned in order. If all fail, the result is still a
        // cache, with its port and an empty list.
        if (key.failed()) continue;
        AuthorizedSessions& kept = opened.emplace_back();
        kept.sessionId = session.sessionId;
        kept.browser = session.browser;
        kept.secretKeyBase64 = key.takeValue();
    }
    cache.authorizedSessions = std::move(opened);
    co_return cache;
}

QCoro::Task<> BrowserExtensionUnsafeConfigPersistor::setCache(std::int64_t port,
                                                               std::vector<AuthorizedSessions> sessions)
{
    // The list was taken by value, so the caller's copy keeps its plain keys. The write comes
    // after the loop, so a failure to seal any key leaves the stored cache untouched.
    for (AuthorizedSessions& session : sessions) {
        std::string sealed = co_await protectValue(session.secretKeyBase64);
        // Wiped before the assignment, which could otherwise release the plain text's memory
        // uncleared.
        sodiumWipe(session.secretKeyBase64);
        session.secretKeyBase64 = std::move(sealed);
    }
    const BrowserExtensionQuickModeCache cache{port, std::move(sessions)};
    auto write = SimpleStorage::set(kKey, boost::json::value(cache.toJson()));
    co_await write;
}

QCoro::Task<> BrowserExtensionUnsafeConfigPersistor::removeCache()
{
    errorReporter().addLog("BrowserExtensionUnsafeConfigPersistor.removeCache");
    auto write = SimpleStorage::set(kKey, std::nullopt);
    co_await write;
}

QCoro::Task<bool> BrowserExtensionForceSafePersistor::get()
{
    auto read = settings_values::getFlag(kKey, false);
    co_return co_await read;
}

QCoro::Task<> BrowserExtensionForceSafePersistor::set(bool value)
{
    auto write = settings_values::setFlag(kKey, value);
    co_await write;
}

// Clears the entry instead of storing false; get() then answers with its default.
QCoro::Task<> BrowserExtensionForceSafePersistor::remove()
{
    auto write = SimpleStorage::set(kKey, std::nullopt);
    co_await write;
}

}  // namespace tessaly
