#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "state/engine/value_notifier.h"

namespace tessaly {

// The kinds of connection a connectivity report lists.
enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, none, vpn, other };

// "ConnectivityResult." followed by the name; a list reads "[" + the items joined by ", " + "]".
std::string toString(ConnectivityResult kind);
std::string toString(const std::vector<ConnectivityResult>& kinds);

// Follows the platform's network state: calls `report` with each report, the current state's
// first, until the returned object is destroyed; nullptr when the platform cannot tell.
using ConnectivityWatching =
    std::function<std::unique_ptr<QObject>(std::function<void(const std::vector<ConnectivityResult>&)> report)>;

// The watching TessalyConnectivity::start follows. Only the network library can tell, and the
// libraries below the interface do not load it: the app installs the watching at start-up
// (setConnectivityWatching). Without one (a program without the app's start-up) no report ever
// comes and the value stays online, as on a platform without a network-information backend.
ConnectivityWatching connectivityWatching();
// Installs (or, with an empty function, removes) the watching.
void setConnectivityWatching(ConnectivityWatching watching);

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

    // Follows the installed watching, starting with the current state; without one, or where
    // the platform cannot tell, no report ever comes and the value stays online. Returns whether
    // reports come.
    bool start();

private:
    struct RestoredEntry {
        ListenerId id;
        RestoredListener listener;
    };
    std::vector<RestoredEntry> m_restoredListeners;
    ListenerId m_nextRestoredId = 1;
    std::optional<bool> m_lastValue;
    std::unique_ptr<QObject> m_watch;
};

// The one instance.
TessalyConnectivity& connectivity();

}  // namespace tessaly
