/*
 * Maps Qt's network information to connectivity reports and passes on those that differ from the
 * last one sent. watchNetworkInformation makes sure a backend is loaded, builds a watch on Qt's
 * shared instance and has it report the current state at once; after that Qt's change signals
 * drive it. Each signal rereads both the reachability and the medium, so a report describes the
 * state at that moment and not just the value that changed. The watching lasts as long as the
 * returned object, whose destruction cuts the signal connections.
 */
#include "ui/desktop/network_connectivity.h"

#include <utility>

namespace tessaly {
namespace {

using Report = std::function<void(const std::vector<ConnectivityResult>&)>;

class NetworkInformationWatch final : public QObject {
public:
    NetworkInformationWatch(QNetworkInformation* information, Report report)
        : m_information(information), m_report(std::move(report))
    {
        connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkInformationWatch::reportNow);
        connect(information, &QNetworkInformation::transportMediumChanged, this, &NetworkInformationWatch::reportNow);
    }

    void reportNow()
    {
        auto report = connectivityReportFromNetworkInformation(m_information->reachability(),
                                                               m_information->transportMedium());
        // An unknown reachability leaves m_lastReport as it was, so wifi, unknown, wifi sends one
        // report and not two.
        if (!report || report == m_lastReport) return;
        // Recorded before the callback runs, so that a change signalled from within it is compared
        // with this report.
        m_lastReport = report;
        m_report(*report);
    }

private:
    QNetworkInformation* m_information;
    Report m_report;
    std::optional<std::vector<ConnectivityResult>> m_lastReport;
};

}  // namespace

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
    // Any degree of reachability counts as connected: Local over WiFi gives [wifi], even without
    // the internet behind it.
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

std::unique_ptr<QObject> watchNetworkInformation(Report report)
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return nullptr;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information) return nullptr;
    auto watch = std::make_unique<NetworkInformationWatch>(information, std::move(report));
    // The signals tell only of changes, so the starting state is sent from here, before the caller
    // holds the returned object.
    watch->reportNow();
    return watch;
}

}  // namespace tessaly
