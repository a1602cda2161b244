/*
 * Holds each vault's safe-mode preference in one process-wide observable map, and carries
 * preferences to and from the settings store and the organisation server. Status reads fold the
 * map into two flags that a screen can follow. The persistor and the server calls leave the map
 * alone: whoever fetches or saves a preference must also publish it with
 * setBrowserSetupPreferences. Server calls check the reply before returning and turn a refusal
 * into an exception.
 */
#include "browser/pairing/browser_setup_preferences.h"

#include "core/json_read.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "platform/app_version/app_version.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {

BrowserSetupPreferences BrowserSetupPreferences::fromJson(const boost::json::object& object)
{
    // The braces fill the fields by position. Both are bool, so swapping the two reads would still
    // compile and exchange their meanings.
    return {json::readOr<json::Boolean>(object, "adminForceSafeBrowserSetup", false),
            json::readOr<json::Boolean>(object, "userUseSafeBrowserSetup", false)};
}

boost::json::object BrowserSetupPreferences::toJson() const
{
    boost::json::object object;
    object["adminForceSafeBrowserSetup"] = adminForceSafeBrowserSetup;
    object["userUseSafeBrowserSetup"] = userUseSafeBrowserSetup;
    return object;
}

ValueNotifier<std::map<std::int64_t, BrowserSetupPreferences>>& browserSetupPreferencesByVault()
{
    // Built with an empty map on the first call, so it does not depend on the initialisation order
    // of other statics.
    static ValueNotifier<std::map<std::int64_t, BrowserSetupPreferences>> preferences{{}};
    return preferences;
}

void setBrowserSetupPreferences(std::int64_t vaultIndex, BrowserSetupPreferences preferences)
{
    // Edits a copy and hands it to setValue, since a change made inside the held map would bypass
    // the notifier. With vault 1 present, setting vault 2 publishes both entries; setting vault 1
    // again overwrites it.
    auto changed = browserSetupPreferencesByVault().value();
    changed[vaultIndex] = preferences;
    browserSetupPreferencesByVault().setValue(std::move(changed));
}

void removeBrowserSetupPreferences(std::int64_t vaultIndex)
{
    auto changed = browserSetupPreferencesByVault().value();
    changed.erase(vaultIndex);
    browserSetupPreferencesByVault().setValue(std::move(changed));
}

QCoro::Task<std::optional<BrowserSetupPreferences>> LastBrowserSetupPreferencesPersistor::get(std::int64_t vaultIndex)
{
    auto read = SimpleStorage::get<json::Object>(SimpleStorage::buildKeyForVault(vaultIndex, kName));
    const std::optional<boost::json::object> stored = co_await read;
    // Nothing stored stays distinct from a stored preference whose two flags are false.
    if (!stored) co_return std::nullopt;
    co_return BrowserSetupPreferences::fromJson(*stored);
}

QCoro::Task<> LastBrowserSetupPreferencesPersistor::set(std::int64_t vaultIndex, BrowserSetupPreferences preferences)
{
    auto write = SimpleStorage::set(SimpleStorage::buildKeyForVault(vaultIndex, kName),
                                    boost::json::value(preferences.toJson()));
    co_await write;
}

UnsafeBrowserSetupStatus useUnsafeBrowserSetupStatus(Subscriber* subscriber)
{
    listenIf(subscriber, browserSetupPreferencesByVault());
    UnsafeBrowserSetupStatus status;
    for (const auto& [index, preferences] : browserSetupPreferencesByVault().value()) {
        // One vault is enough to raise a flag: {false, true} and {true, false} together give
        // {true, true}. An empty map leaves both false.
        status.adminForceSafeBrowserSetup |= preferences.adminForceSafeBrowserSetup;
        status.userUseSafeBrowserSetup |= preferences.userUseSafeBrowserSetup;
    }
    return status;
}

QCoro::Task<BrowserSetupPreferences> getBrowserSetupPreference(std::shared_ptr<TessalyProApi> api)
{
    boost::json::object body;
    body["userEmail"] = api->description().email();
    body["deviceId"] = api->description().deviceId();
    body["appVersion"] = appVersionCache().value_or("");
    auto post = api->_post("get-browser-setup-preference", std::move(body));
    const TessalyApiResponse response = co_await post;
    // Must precede the parsing: an error body without the two keys would otherwise read as false
    // and false, which means no safe mode.
    pro_api::throwIfRefused(response);
    co_return BrowserSetupPreferences::fromJson(json::parseObject(response.body));
}

QCoro::Task<> setBrowserSetupPreference(std::shared_ptr<TessalyProApi> api, bool forceUseSafeBrowserSetup)
{
    boost::json::object body;
    body["userEmail"] = api->description().email();
    body["deviceId"] = api->description().deviceId();
    // Without a session the key is still sent, as an explicit null.
    if (api->deviceSession()) {
        body["deviceSession"] = *api->deviceSession();
    } else {
        body["deviceSession"] = nullptr;
    }
    body["appVersion"] = appVersionCache().value_or("");
    body["forceUseSafeBrowserSetup"] = forceUseSafeBrowserSetup;
    auto post = api->_postWithReauth("set-browser-setup-preference", std::move(body));
    const TessalyApiResponse response = co_await post;
    pro_api::throwIfRefused(response);
}

QCoro::Task<> setDeviceSocketPort(std::shared_ptr<const TessalyApi> api, std::string deviceUuid,
                                  std::int64_t socketPort)
{
    boost::json::object keys;
    keys["deviceUuid"] = deviceUuid;
    keys["socketPort"] = socketPort;
    auto post = api->post("set-device-socket-port", std::move(keys), ApiVersion::v2);
    const TessalyApiResponse response = co_await post;
    // 200 alone counts as success; even a 204 falls through to UnexpectedApiResult.
    if (response.statusCode == 200) co_return;
    if (response.statusCode == 404) throw ProServerNotFoundException();
    if (response.statusCode == 408) throw TimeOutAPIException();
    throw UnexpectedApiResult::fromResponse(response);
}

}  // namespace tessaly
