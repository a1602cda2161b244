/*
 * Opens a set-up address by writing a small forwarding page and starting a browser on that local
 * file. The page is written first, its removal is scheduled next, and the browser is started last,
 * by the installed launcher, directly, or through the desktop's handler. Timers live in a static
 * list because they must outlast the call that made them. removeForwardingPages clears up pages
 * whose timer never ran, for instance after the app was closed early.
 */
#include "browser/pairing/setup_page_opener.h"

#include <chrono>
#include <memory>
#include <vector>

#include <QUrl>

#include "browser/browsers/browser_detector.h"
#include "browser/server/bridge_clock.h"
#include "core/error_reporter_interface.h"
#include "core/uuid.h"
#include "platform/files/tessaly_files.h"
#include "platform/native/open_url.h"

namespace tessaly {

namespace {

using namespace std::chrono_literals;

// Used both to name pages and to find leftovers, so the two stay in step.
constexpr std::string_view kPagePrefix = "browser-setup-";
// Long enough for a browser that starts slowly to read the page.
constexpr std::chrono::milliseconds kPageLifetime = 3min;

BrowserLauncher& launcher()
{
    static BrowserLauncher installed;
    return installed;
}

std::vector<std::unique_ptr<BridgeTimer>>& pageRemovals()
{
    static std::vector<std::unique_ptr<BridgeTimer>> timers;
    return timers;
}

// Works character by character, so the ampersand of a replacement is never escaped again: a&b
// becomes a&amp;b.
std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A JavaScript string literal that cannot end the script element.
std::string scriptString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace

void setBrowserLauncher(BrowserLauncher installed)
{
    launcher() = std::move(installed);
}

std::string forwardingPageHtml(const std::string& address)
{
    // The refresh also works where scripts are off. The script uses replace so that the forwarding
    // page does not stay in the tab's history.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"referrer\" content=\"no-referrer\">"
           "<meta http-equiv=\"refresh\" content=\"0;url=" + htmlEscaped(address) + "\">"
           "<script>window.location.replace(" + scriptString(address) + ");</script>"
           "</head><body></body></html>";
}

QCoro::Task<> openSetupAddressInBrowser(BrowserApp browser, std::string address)
{
    const auto page = TessalyFiles::getFile(std::string(kPagePrefix) + uuidV4() + ".html");
    TessalyFiles::writeStringAtomically(page, forwardingPageHtml(address));
    auto& removals = pageRemovals();
    // Drops timers that have finished, without which the list would grow with each opening.
    std::erase_if(removals, [](const std::unique_ptr<BridgeTimer>& timer) { return !timer->isActive(); });
    // Scheduled before the launch, so the page is removed even if starting the browser throws. The
    // path is captured by value because this call ends long before the timer fires.
    removals.push_back(bridgeClock().startTimer(kPageLifetime, [page] {
        std::error_code ignored;
        std::filesystem::remove(page, ignored);
    }));

    const std::string pageUrl = QUrl::fromLocalFile(QString::fromStdString(page.string())).toString().toStdString();
    // A copy, so installing another launcher during the await does not destroy the running one. An
    // empty launcher selects the defaults below.
    if (const BrowserLauncher start = launcher()) {
        auto launch = start(browser, pageUrl);
        co_await launch;
    } else if (canOpenBrowserDirectly(browser)) {
        auto open = desktopOpenOrThrow(browser, pageUrl);
        co_await open;
    } else {
        auto open = serviceOpenUrl(pageUrl);
        co_await open;
    }
}

void removeForwardingPages()
{
    try {
        TessalyFiles::deleteAllFilesStartingWith(kPagePrefix);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "removeForwardingPages");
    }
}

}  // namespace tessaly
