/*
 * Turns the platform's reports into one online value and calls the restored listeners when it goes
 * from false to true. start hands the installed watching a callback into onConnectivityChanged, so
 * the watching has to be installed before start is called. Exceptions from logging and from
 * listeners are reported and go no further, so neither stops the handling of a report.
 */
#include "state/app/tessaly_connectivity.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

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

namespace {

ConnectivityWatching& installedWatching()
{
    static ConnectivityWatching installed;
    return installed;
}

}  // namespace

ConnectivityWatching connectivityWatching()
{
    return installedWatching();
}

void setConnectivityWatching(ConnectivityWatching watching)
{
    // A watch that is already running is kept; the new function counts from the next start.
    installedWatching() = std::move(watching);
}

TessalyConnectivity::TessalyConnectivity() : ValueNotifier<bool>(true) {}

TessalyConnectivity::~TessalyConnectivity() = default;

ListenerId TessalyConnectivity::addConnectivityRestoredListener(RestoredListener listener)
{
    // Ids only count up, so a listener added during a round of calls cannot be taken for one
    // already called and removed.
    const ListenerId id = m_nextRestoredId++;
    m_restoredListeners.push_back(RestoredEntry{id, std::move(listener)});
    return id;
}

void TessalyConnectivity::removeConnectivityRestoredListener(ListenerId id)
{
    const auto found = std::find_if(m_restoredListeners.begin(), m_restoredListeners.end(),
                                    [id](const RestoredEntry& entry) { return entry.id == id; });
    // An unknown id is ignored, so removing a listener twice does nothing.
    if (found != m_restoredListeners.end()) m_restoredListeners.erase(found);
}

void TessalyConnectivity::onConnectivityChanged(const std::vector<ConnectivityResult>& kinds)
{
    try {
        LocalLogger::write("connectivityChange " + toString(kinds));
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "connectivityChange");
    }

    // Bluetooth, none and other do not count: [bluetooth] and an empty list mean offline,
    // [bluetooth, wifi] means online.
    const bool online = std::any_of(kinds.begin(), kinds.end(), [](ConnectivityResult kind) {
        return kind == ConnectivityResult::ethernet || kind == ConnectivityResult::mobile ||
               kind == ConnectivityResult::wifi || kind == ConnectivityResult::vpn;
    });
    setValue(online);

    // Still the previous report's value here. Before the first report it is empty, which does not
    // equal false, so that report cannot pass this test.
    if (m_lastValue == false && online) {
        // Each listener once, in list order, including any added meanwhile; one that removes
        // itself or another never makes the loop skip a listener.
        std::unordered_set<ListenerId> called;
        // The search starts again from the front after each call, because a listener that adds or
        // removes entries invalidates iterators into the vector.
        for (;;) {
            const auto next =
                std::find_if(m_restoredListeners.begin(), m_restoredListeners.end(),
                             [&called](const RestoredEntry& entry) { return !called.contains(entry.id); });
            if (next == m_restoredListeners.end()) break;
            called.insert(next->id);
            // A copy, since a listener that removes itself destroys its entry while it is still
            // running.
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
    // Ending the old watch first keeps a repeated start from having two of them report at once.
    m_watch.reset();
    const ConnectivityWatching watching = connectivityWatching();
    if (!watching) return false;
    m_watch = watching([this](const std::vector<ConnectivityResult>& kinds) { onConnectivityChanged(kinds); });
    return m_watch != nullptr;
}

TessalyConnectivity& connectivity()
{
    static auto* instance = new TessalyConnectivity;  // lives until the process ends
    return *instance;
}

}  // namespace tessaly
