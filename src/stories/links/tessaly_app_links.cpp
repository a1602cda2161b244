/*
 * Routes the links the app is opened with to the stories that handle them. At start it asks the
 * platform source for the first link, subscribes to later ones, and only then dispatches the
 * first. Both routes meet in _handleAppLink, which picks the link's kind and calls its handler.
 * The source and the handler table are static objects handed out by mutable reference, so their
 * empty slots must be filled before a link needs them.
 */
#include "stories/links/tessaly_app_links.h"

#include <utility>

#include "core/error_reporter_interface.h"
#include "core/safe_uri.h"
#include "core/state_error.h"
#include "platform/async/attempt.h"
#include "platform/native/desktop.h"
#include "platform/sso/sso.h"
#include "stories/connectors/connector_stories.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/totp/totp_link_story.h"
#include "stories/totp/totp_stories.h"
#include "vaults/setup/perso_pairing_stories.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {

namespace {

// The query carries codes, secrets and partner data: only the origin and the path are logged.
void logLink(const char* prefix, const Uri& link)
{
    const std::string& path = link.path();
    errorReporter().addLog(prefix + getSafeOrigin(link) + (path.starts_with('/') ? "" : "/") + path);
}

// A started handler runs on by itself; what escapes it is reported.
QCoro::Task<> runStarted(QCoro::Task<> handler)
{
    co_await attempt(std::move(handler), "_handleAppLink");
}

void start(QCoro::Task<> handler)
{
    // Dropping the returned task does not cancel it: a QCoro coroutine starts at once and runs on
    // after its Task object is gone.
    runStarted(std::move(handler));
}

template <typename Handler>
const Handler& installed(const Handler& handler, const char* name)
{
    // Calling an empty std::function would raise bad_function_call, which does not say which slot
    // was empty; this error names it.
    if (!handler) throw StateError(std::string("No app link handler is installed: ") + name);
    return handler;
}

void onLaterLink(const std::string& text)
{
    const std::optional<Uri> link = Uri::parse(text);
    if (link) {
        logLink("AppLink = ", *link);
        TessalyAppLinks::_handleAppLink(link);
    }
    // Reached even when the text was no link, since _handleAppLink reports its failures instead of
    // raising them. Unlike the other two callbacks, an empty focusWindow is simply skipped.
    const auto& focus = TessalyAppLinks::_appLinksService().focusWindow;
    if (focus) focus();
}

QCoro::Task<> readInitialAndListen()
{
    errorReporter().addLog("storyReadInitialAppLinkAndListen");
    const AppLinkSource& source = TessalyAppLinks::_appLinksService();
    const std::optional<std::string> text = co_await installed(source.getInitialLink, "getInitialLink")();
    std::optional<Uri> initial = text ? Uri::parse(*text) : std::nullopt;
    if (initial) logLink("initial AppLink = ", *initial);
    // Subscribing comes before the first link is dispatched, so a missing listen ends the story
    // here, with that link logged but not handled.
    installed(source.listen, "listen")([](std::string later) { onLaterLink(later); });
    TessalyAppLinks::_handleAppLink(std::move(initial));
}

}  // namespace

AppLinkSource& TessalyAppLinks::_appLinksService()
{
    // Only focusWindow has a default; until the other two are assigned, reading the initial link
    // ends in a StateError.
    static AppLinkSource source{.focusWindow = focusAppWindow};
    return source;
}

AppLinkHandlers& TessalyAppLinks::handlers()
{
    // The dialog callback starts empty, so a browser-setup link that comes before it is assigned
    // is reported and opens nothing.
    static AppLinkHandlers installedHandlers{
        .handleContactProtocolLink = handleContactProtocolLink,
        .handleConnectorLink = ConnectorStories::handleConnectorLink,
    };
    return installedHandlers;
}

QCoro::Task<> TessalyAppLinks::storyReadInitialAppLinkAndListen()
{
    // What the inner coroutine throws stays in its task until attempt awaits it, so no failure
    // reaches the caller.
    auto run = readInitialAndListen();
    co_await attempt(std::move(run), "storyReadInitialAppLinkAndListen");
}

bool TessalyAppLinks::isContactProcotol(const Uri& link)
{
    // The namespace must be spelled out: the bare name would find this member again and recurse
    // without end.
    return tessaly::isContactProcotol(link);
}

bool TessalyAppLinks::isConnectorProcotolLink(const Uri& link)
{
    return ConnectorStories::isConnectorProcotolLink(link);
}

bool TessalyAppLinks::isBrowserSetupLink(const Uri& link)
{
    return link.host() == "browser-setup";
}

std::optional<AppLinkKind> TessalyAppLinks::recognise(const Uri& link)
{
    // The first match wins, so a test added above others takes the links they would also accept.
    // The connector and browser tests do not look at the scheme.
    if (isContactProcotol(link)) return AppLinkKind::contactInvitation;
    if (isConnectorProcotolLink(link)) return AppLinkKind::connector;
    if (isBrowserSetupLink(link)) return AppLinkKind::browserSetup;
    if (ProSetupStory::isProSetupLink(link.toString())) return AppLinkKind::proSetup;
    if (PersoPairingStories::isDevicePairingLink(link)) return AppLinkKind::devicePairing;
    if (TotpStories::validateTotpUri(link)) return AppLinkKind::oneTimePassword;
    if (SSO::isOpenidRedirectLink(link)) return AppLinkKind::singleSignOnRedirect;
    return std::nullopt;
}

void TessalyAppLinks::_handleAppLink(std::optional<Uri> link)
{
    if (!link) return;
    try {
        const std::optional<AppLinkKind> kind = recognise(*link);
        if (!kind) return;
        const AppLinkHandlers& installedHandlers = handlers();
        // Handlers that return a task go through start, which reports their later failures under
        // the same name; the others run to their end here, and what they throw reaches the catch
        // below.
        switch (*kind) {
        case AppLinkKind::contactInvitation:
            start(installed(installedHandlers.handleContactProtocolLink, "handleContactProtocolLink")(*link));
            break;
        case AppLinkKind::connector:
            start(installed(installedHandlers.handleConnectorLink, "handleConnectorLink")(*link));
            break;
        case AppLinkKind::browserSetup:
            installed(installedHandlers.showBrowserExtensionSetupsDialog, "showBrowserExtensionSetupsDialog")();
            break;
        case AppLinkKind::proSetup: ProSetupStory::handleProSetupLink(link->toString()); break;
        case AppLinkKind::devicePairing: PersoPairingStories::handlePersoDevicePairingLink(*link); break;
        case AppLinkKind::oneTimePassword: start(TotpLinkStory::handleTotpLink(*link)); break;
        case AppLinkKind::singleSignOnRedirect: start(SSO::onOpenidRedirect(*link)); break;
        }
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "_handleAppLink");
    }
}

}  // namespace tessaly
