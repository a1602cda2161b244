#pragma once

#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "core/uri.h"

namespace tessaly {

// What the platform gives of the links the app is opened with.
struct AppLinkSource {
    // The link that started the app, or none.
    std::function<QCoro::Task<std::optional<std::string>>()> getInitialLink = {};
    // Calls `onLink` with every later link for as long as the app runs.
    std::function<void(std::function<void(std::string link)> onLink)> listen = {};
    // Brings the window forward; focusAppWindow by default.
    std::function<void()> focusWindow = {};
};

// The kinds of link the app handles, in the order they are tested.
enum class AppLinkKind {
    contactInvitation,
    connector,
    browserSetup,
    proSetup,
    devicePairing,
    oneTimePassword,
    singleSignOnRedirect,
};

// The handlers whose stories the app installs at start; a link of their kind that arrives
// before is a reported failure.
struct AppLinkHandlers {
    std::function<QCoro::Task<>(Uri link)> handleContactProtocolLink = {};
    std::function<QCoro::Task<>(Uri link)> handleConnectorLink = {};
    std::function<void()> showBrowserExtensionSetupsDialog = {};
};

// Reads the link that started the app and every later one, and starts the handler of each.
class TessalyAppLinks {
public:
    TessalyAppLinks() = delete;

    static AppLinkSource& _appLinksService();
    static AppLinkHandlers& handlers();

    // Once, while the interface runs: subscribes to later links (each logged without its query,
    // dispatched, then the window brought forward), then dispatches the initial link. Failures
    // are reported, never raised.
    static QCoro::Task<> storyReadInitialAppLinkAndListen();

    // The first kind that recognises the link, if any.
    static std::optional<AppLinkKind> recognise(const Uri& link);
    // Starts the handler of the link's kind without waiting for it; nothing for none or an
    // unknown kind. A failure to recognise or start is reported.
    static void _handleAppLink(std::optional<Uri> link);

    // Scheme "https", the product's web host and the one path segment "contact-protocol", or
    // "tessaly://contact-protocol"; with a "code" parameter.
    static bool isContactProcotol(const Uri& link);
    // Host "protocol" with "url" and "buttonId" parameters, whatever the scheme.
    static bool isConnectorProcotolLink(const Uri& link);
    // Host "browser-setup", whatever the scheme and query.
    static bool isBrowserSetupLink(const Uri& link);
};

}  // namespace tessaly
