#include "state/app/tessaly_connectivity.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "core/error_reporter_interface.h"
#include "platform/log/local_logger.h"

namespace tessaly {

std::string toString(ConnectivityResult kind)
{
    switch (kind) {
    case ConnectivityResult::bluetooth:
        return "ConnectivityResult.bluetooth";
    case ConnectivityResult::wifi:
        return "ConnectivityResult.wifi";
    case ConnectivityResult::ethernet:
        return "ConnectivityResult.ethernet";
    case ConnectivityResult::mobile:
        return "ConnectivityResult.mobile";
    case ConnectivityResult::none:
        return "ConnectivityResult.none";
    case ConnectivityResult::vpn:
        return "ConnectivityResult.vpn";
    case ConnectivityResult::other:
        return "ConnectivityResult.other";
    }
    return "ConnectivityResult.other";
}

std::string toString(const std::vector<ConnectivityResult>& kinds)
{
    std::string text = "[";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) text += ", ";
        text += toString(kinds[i]);
    }
    return text + "]";
}

std::optional<std::vector<ConnectivityResult>> connectivityReportFromNetworkInformation(
    QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    switch (reachability) {
    case Reachability::Unknown:
        return std::nullopt;
    case Reachability::Disconnected:
        return std::vector{ConnectivityResult::none};
    case Reachability::Local:
    case Reachability::Site:
    case Reachability::Online:
        break;
    }
    switch (medium) {
    case Medium::WiFi:
        return std::vector{ConnectivityResult::wifi};
    case Medium::Cellular:
        return std::vector{ConnectivityResult::mobile};
    case Medium::Bluetooth:
        return std::vector{ConnectivityResult::bluetooth};
    case Medium::Ethernet:
    case Medium::Unknown:
        break;
    }
    return std::vector{ConnectivityResult::ethernet};
}

TessalyConnectivity::TessalyConnectivity() : ValueNotifier<bool>(true) {}

TessalyConnectivity::~TessalyConnectivity()
{
    for (const auto& connection : m_connections) QObject::disconnect(connection);
}

ListenerId TessalyConnectivity::addConnectivityRestoredListener(RestoredListener listener)
{
    const ListenerId id = m_nextRestoredId++;
    m_restoredListeners.push_back(RestoredEntry{id, std::move(listener)});
    return id;
}

void TessalyConnectivity::removeConnectivityRestoredListener(ListenerId id)
{
    const auto found = std::find_if(m_restoredListeners.begin(), m_restoredListeners.end(),
                                    [id](const RestoredEntry& entry) { return entry.id == id; });
    if (found != m_restoredListeners.end()) m_restoredListeners.erase(found);
}

void TessalyConnectivity::onConnectivityChanged(const std::vector<ConnectivityResult>& kinds)
{
    try {
        LocalLogger::write("connectivityChange " + toString(kinds));
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "connectivityChange");
    }

    const bool online = std::any_of(kinds.begin(), kinds.end(), [](ConnectivityResult kind) {
        return kind == ConnectivityResult::ethernet || kind == ConnectivityResult::mobile ||
               kind == ConnectivityResult::wifi || kind == ConnectivityResult::vpn;
    });
    setValue(online);

    if (m_lastValue == false && online) {
        // Each listener once, in list order, including any added meanwhile; one that removes
        // itself or another never makes the loop skip a listener.
        std::unordered_set<ListenerId> called;
        for (;;) {
            const auto next =
                std::find_if(m_restoredListeners.begin(), m_restoredListeners.end(),
                             [&called](const RestoredEntry& entry) { return !called.contains(entry.id); });
            if (next == m_restoredListeners.end()) break;
            called.insert(next->id);
            const RestoredListener listener = next->listener;
            try {
                listener();
            } catch (...) {
                errorReporter().reportException(std::current_exception(), "onConnectivityRestored");
            }
        }
    }
    m_lastValue = online;
}

bool TessalyConnectivity::start()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return false;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return false;
    for (const auto& connection : m_connections) QObject::disconnect(connection);
    m_connections = {
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
                         [this] { reportFromNetworkInformation(); }),
        QObject::connect(information, &QNetworkInformation::transportMediumChanged, information,
                         [this] { reportFromNetworkInformation(); }),
    };
    reportFromNetworkInformation();
    return true;
}

void TessalyConnectivity::reportFromNetworkInformation()
{
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return;
    auto report = connectivityReportFromNetworkInformation(information->reachability(),
                                                           information->transportMedium());
    // The platform service drops repeated identical reports.
    if (!report || report == m_lastReport) return;
    m_lastReport = report;
    onConnectivityChanged(*report);
}

TessalyConnectivity& connectivity()
{
    static auto* instance = new TessalyConnectivity;  // lives until the process ends
    return *instance;
}

}  // namespace tessaly
