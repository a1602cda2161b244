#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "browser/browser_app.h"

namespace tessaly {

// One quick set-up session remembered across restarts.
struct AuthorizedSessions {
    std::string sessionId;
    std::string secretKeyBase64;  // the channel key
    BrowserApp browser = BrowserApp::unknown;

    ~AuthorizedSessions();
    friend bool operator==(const AuthorizedSessions&, const AuthorizedSessions&) = default;
};

// The quick-mode cache: the server's port and the quick set-up sessions.
struct BrowserExtensionQuickModeCache {
    std::int64_t port = 0;
    std::vector<AuthorizedSessions> authorizedSessions;

    // {"port", "authorizedSessions": [{"sessionId", "secretKeyBase64", "browser"}]}, the keys as
    // they are held (the persistor protects them); an unknown browser name reads as unknown.
    boost::json::object toJson() const;
    static BrowserExtensionQuickModeCache fromJson(const boost::json::object& object);

    friend bool operator==(const BrowserExtensionQuickModeCache&, const BrowserExtensionQuickModeCache&) = default;
};

// The global settings key "BROWSER_EXTENSION_QUICK_MODE_CACHE". Channel keys are stored through
// the user's protection (sealed under the desktop keyring); a plain key of an earlier cache is
// still read, and a session whose key cannot be opened is left out after a report.
class BrowserExtensionUnsafeConfigPersistor {
public:
    static constexpr const char* kKey = "BROWSER_EXTENSION_QUICK_MODE_CACHE";

    static QCoro::Task<std::optional<BrowserExtensionQuickModeCache>> getCache();
    static QCoro::Task<> setCache(std::int64_t port, std::vector<AuthorizedSessions> sessions);
    static QCoro::Task<> removeCache();
};

// The global settings key "BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR": the user chose the secure
// set-up while the app has no professional vault (false when absent).
class BrowserExtensionForceSafePersistor {
public:
    static constexpr const char* kKey = "BROWSER_EXTENSION_FORCE_SAFE_PERSISTOR";

    static QCoro::Task<bool> get();
    static QCoro::Task<> set(bool value);
    static QCoro::Task<> remove();
};

}  // namespace tessaly
