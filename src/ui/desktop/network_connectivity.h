#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QNetworkInformation>
#include <QObject>

#include "state/app/tessaly_connectivity.h"

namespace tessaly {

// What Qt's network information says as a connectivity report: nothing while the reachability
// is unknown; [none] when disconnected; otherwise the medium in use. A reachable network whose
// medium Qt cannot name (tunnels, bridges, backends without medium detection) counts as wired.
std::optional<std::vector<ConnectivityResult>> connectivityReportFromNetworkInformation(
    QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium);

// The connectivity watching over Qt's network information (see ConnectivityWatching), where the
// platform has a backend for it; nullptr where it has none. Repeated identical reports are
// dropped, as the platform service does.
std::unique_ptr<QObject> watchNetworkInformation(std::function<void(const std::vector<ConnectivityResult>&)> report);

}  // namespace tessaly
