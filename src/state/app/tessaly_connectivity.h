#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QNetworkInformation>

#include "state/engine/value_notifier.h"

namespace tessaly {

// The kinds of connection a connectivity report lists.
enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, none, vpn, other };

// "ConnectivityResult." followed by the name; a list reads "[" + the items joined by ", " + "]".
std::string toString(ConnectivityResult kind);
std::string toString(const std::vector<ConnectivityResult>& kinds);

// What Qt's network information says as a connectivity report: nothing while the reachability
// is unknown; [none] when disconnected; otherwise the medium in use. A reachable network whose
// medium Qt cannot name (tunnels, bridges, backends without medium detection) counts as wired.
std::optional<std::vector<ConnectivityResult>> connectivityReportFromNetworkInformation(
    QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium);

// Whether the device is online (initially true, before the first report). The professional write
// operations refuse to run while it is false.
class TessalyConnectivity : public ValueNotifier<bool> {
public:
    using RestoredListener = std::function<void()>;

    TessalyConnectivity();
    ~TessalyConnectivity() override;

    // Called, in the order added, on each offline-to-online change; they start their work and
    // are not waited for. Anybody may add one; a listener may remove itself or others.
    ListenerId addConnectivityRestoredListener(RestoredListener listener);
    void removeConnectivityRestoredListener(ListenerId id);
    std::size_t connectivityRestoredListenerCount() const { return m_restoredListeners.size(); }

    // The online value of the previous report; none before the first.
    std::optional<bool> lastValue() const { return m_lastValue; }

    // One report of the platform: logs "connectivityChange " and the list, sets the value
    // (online with ethernet, mobile, wi-fi or VPN in the list) and, on a change from offline to
    // online, calls the restored listeners. The first report never calls them.
    void onConnectivityChanged(const std::vector<ConnectivityResult>& kinds);

    // Follows Qt's network information where the platform has a backend for it, starting with
    // its current state; without one no report ever comes and the value stays online.
    // Returns whether a backend reports.
    bool start();

private:
    void reportFromNetworkInformation();

    struct RestoredEntry {
        ListenerId id;
        RestoredListener listener;
    };
    std::vector<RestoredEntry> m_restoredListeners;
    ListenerId m_nextRestoredId = 1;
    std::optional<bool> m_lastValue;
    std::optional<std::vector<ConnectivityResult>> m_lastReport;
    std::vector<QMetaObject::Connection> m_connections;
};

// The one instance.
TessalyConnectivity& connectivity();

}  // namespace tessaly
