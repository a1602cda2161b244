#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

class TessalyApi;
class TessalyProApi;

// The safe-mode preference of one vault: whether the secure set-up is required.
struct BrowserSetupPreferences {
    bool adminForceSafeBrowserSetup = false;  // required by the organisation's administrator
    bool userUseSafeBrowserSetup = false;     // chosen by the user

    // Both keys of the same names; a missing one is false.
    static BrowserSetupPreferences fromJson(const boost::json::object& object);
    // The same two keys.
    boost::json::object toJson() const;
    static BrowserSetupPreferences unknown() { return {}; }

    friend bool operator==(const BrowserSetupPreferences&, const BrowserSetupPreferences&) = default;
};

// Over every vault's preference.
struct UnsafeBrowserSetupStatus {
    bool adminForceSafeBrowserSetup = false;
    bool userUseSafeBrowserSetup = false;

    // Safe mode applies: quick set-up sessions are neither kept nor restored.
    bool safeModeApplies() const { return adminForceSafeBrowserSetup || userUseSafeBrowserSetup; }

    friend bool operator==(const UnsafeBrowserSetupStatus&, const UnsafeBrowserSetupStatus&) = default;
};

// Vault index to preference: professional vaults under their index, the local preference under
// kLocalPreferencesIndex (only while the app has no professional vault). Every change publishes a
// new map.
inline constexpr std::int64_t kLocalPreferencesIndex = -1;
ValueNotifier<std::map<std::int64_t, BrowserSetupPreferences>>& browserSetupPreferencesByVault();
void setBrowserSetupPreferences(std::int64_t vaultIndex, BrowserSetupPreferences preferences);
void removeBrowserSetupPreferences(std::int64_t vaultIndex);

// The last preference a professional vault's organisation server gave or accepted, kept in the
// settings store under the vault's key "BROWSER_SETUP_PREFERENCES" so that it outlives a run in
// which the server cannot be reached; none when the vault never had one.
class LastBrowserSetupPreferencesPersistor {
public:
    static constexpr const char* kName = "BROWSER_SETUP_PREFERENCES";

    static QCoro::Task<std::optional<BrowserSetupPreferences>> get(std::int64_t vaultIndex);
    static QCoro::Task<> set(std::int64_t vaultIndex, BrowserSetupPreferences preferences);
};

// The status now; with a subscriber, the screen follows its changes.
UnsafeBrowserSetupStatus useUnsafeBrowserSetupStatus(Subscriber* subscriber);

// Organisation server: "get-browser-setup-preference" (status 400 or more: UnexpectedApiResult).
QCoro::Task<BrowserSetupPreferences> getBrowserSetupPreference(std::shared_ptr<TessalyProApi> api);
// "set-browser-setup-preference" with "forceUseSafeBrowserSetup", re-authenticating on expiry.
QCoro::Task<> setBrowserSetupPreference(std::shared_ptr<TessalyProApi> api, bool forceUseSafeBrowserSetup);

// Personal server: "set-device-socket-port" (version 2). 200 is done; 404
// ProServerNotFoundException; 408 TimeOutAPIException; else UnexpectedApiResult.
QCoro::Task<> setDeviceSocketPort(std::shared_ptr<const TessalyApi> api, std::string deviceUuid,
                                  std::int64_t socketPort);

}  // namespace tessaly
