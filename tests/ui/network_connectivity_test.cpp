/*
 * Checks, case by case in a table, how the reachability and transport medium given by Qt become
 * the app's list of connection kinds.
 */
#include "ui/desktop/network_connectivity.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using K = ConnectivityResult;

TEST(ConnectivityReport, QtNetworkInformationAsConnectionKinds)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    struct Case {
        R reachability;
        M medium;
        std::optional<std::vector<K>> report;
    };
    // Unknown reachability gives no report at all, which differs from a report of none.
    // Disconnected gives none even with WiFi as its medium, and Online over an unknown medium
    // counts as ethernet.
    const std::vector<Case> cases = {
        {R::Unknown, M::WiFi, std::nullopt},
        {R::Disconnected, M::WiFi, std::vector{K::none}},
        {R::Online, M::WiFi, std::vector{K::wifi}},
        {R::Online, M::Ethernet, std::vector{K::ethernet}},
        {R::Site, M::Cellular, std::vector{K::mobile}},
        {R::Local, M::Bluetooth, std::vector{K::bluetooth}},
        {R::Online, M::Unknown, std::vector{K::ethernet}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectivityReportFromNetworkInformation(c.reachability, c.medium), c.report);
    }
}

}  // namespace
}  // namespace tessaly
