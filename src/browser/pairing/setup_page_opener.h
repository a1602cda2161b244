#pragma once

#include <functional>
#include <string>

#include <qcorotask.h>

#include "browser/browser_app.h"

namespace tessaly {

// Starts a browser on a local page; the page's address is all that appears on a command line.
// By default the chosen browser itself when it can be started directly, else the desktop's handler.
using BrowserLauncher = std::function<QCoro::Task<>(BrowserApp browser, std::string pageUrl)>;
void setBrowserLauncher(BrowserLauncher launcher);

// Opens a set-up address in the browser without putting it on a command line, where every local
// user could read the channel key it may carry: the address goes into a page of the data folder
// readable by the user only ("v6-browser-setup-" + random + ".html"), which forwards to it, and
// the browser is started on that page. The page is deleted a few minutes later and at the next
// start. The address is never logged.
QCoro::Task<> openSetupAddressInBrowser(BrowserApp browser, std::string address);

// The forwarding page's HTML, the address escaped for both places it appears.
std::string forwardingPageHtml(const std::string& address);

// Deletes every forwarding page left in the data folder.
void removeForwardingPages();

}  // namespace tessaly
