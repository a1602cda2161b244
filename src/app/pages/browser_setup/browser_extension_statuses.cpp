/*
 * Shows the pairing state of each detected browser, the paired sessions of unidentified ones, a
 * button for unlisted browsers, the security mode and the socket port. The widgets keep no state
 * of their own: rebuild() discards them and draws again from the notifiers it listens to. Presses
 * start coroutines that confirm, wait for a story or a page, and show errors as toasts. None of
 * them touches the rows, because redrawing is left to the notifiers. They hold widgets through
 * QPointer and take other arguments by value, since they can outlast the press that started them.
 */
#include "app/pages/browser_setup/browser_extension_statuses.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/browser_setup/browser_manual_setup_page.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/shell/navigator.h"
#include "browser/browser_app.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/pairing/browser_setup_preferences.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

using Stories = BrowserExtensionConfigStories;

// Shared by every instance of the widget. Either function may be empty, so each is tested before
// it is called.
BrowserDetectionHooks detectionHooks;

class BrowserStatusTexts {
    Q_DECLARE_TR_FUNCTIONS(BrowserStatusTexts)
};

QString displayName(BrowserApp browser)
{
    const std::string_view name = browserAppDisplayName(browser);
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString unidentifiedBrowser()
{
    return BrowserStatusTexts::tr("Unidentified browser");
}

// Connected means an authorized session that is open right now; authorized means the session is
// known but not open. The other two apply to browsers without an authorized session.
enum class BrowserStatus { connected, authorized, notSupported, disconnected };

QString statusText(BrowserStatus status)
{
    switch (status) {
    case BrowserStatus::connected: return BrowserStatusTexts::tr("Connected");
    case BrowserStatus::authorized: return BrowserStatusTexts::tr("Authorized but disconnected");
    case BrowserStatus::notSupported: return BrowserStatusTexts::tr("Not supported");
    case BrowserStatus::disconnected: return BrowserStatusTexts::tr("Disconnected");
    }
    // The switch has no default, so a compiler can warn when a new status lacks a text; this
    // return covers values outside the enum.
    return {};
}

QPixmap statusGlyph(BrowserStatus status)
{
    switch (status) {
    case BrowserStatus::connected: return materialIcon(MaterialGlyph::doneAll, 20, palette::color(palette::kTeal));
    case BrowserStatus::authorized: return materialIcon(MaterialGlyph::check, 20, palette::color(palette::kTeal));
    case BrowserStatus::notSupported: return materialIcon(MaterialGlyph::close, 20, palette::color(palette::kIconGrey));
    case BrowserStatus::disconnected: return materialIcon(MaterialGlyph::close, 20, palette::color(palette::kErrorRed));
    }
    return {};
}

// Reads the current list at each call, so the answer holds for that moment. rebuild() listens to
// the same notifier to keep the rows up to date.
bool isOpen(const std::string& sessionId)
{
    const auto& open = Stories::openSessions().value();
    return std::find(open.begin(), open.end(), sessionId) != open.end();
}

// The browser's own picture, 48 by 48; an unidentified browser shows the generic one.
QPixmap browserPicture(BrowserApp browser)
{
    const std::string_view path = browserAppIcon(browser);
    // Rendering at the screen's pixel ratio keeps the picture sharp on dense displays; without an
    // application object it falls back to 1.0.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return SvgGenImage(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).svg(48, 48, std::nullopt, ratio);
}

// Used for identified and unidentified browsers alike, so both kinds of row look the same. An
// empty onTap makes a row without an action.
SettingsRow* browserRow(const QString& objectName, BrowserApp browser, const QString& name, BrowserStatus status,
                        std::function<void()> onTap)
{
    auto* row = new SettingsRow(browserPicture(browser), name, std::move(onTap));
    row->setObjectName(objectName);
    row->setNote(statusText(status));
    auto* glyph = new QLabel;
    glyph->setPixmap(statusGlyph(status));
    row->setTrailing(glyph);
    return row;
}

QCoro::Task<bool> showDisconnectConfirmation(QPointer<QWidget> context, QString name)
{
    auto* dialog = new AlertDialog(context, true, 0);
    dialog->setObjectName(QStringLiteral("disconnectBrowserDialog"));
    dialog->setTitle(BrowserStatusTexts::tr("Do you wish to disconnect the browser extension for %1?").arg(name));
    dialog->addAction(dialogButtonText(BrowserStatusTexts::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"));
    dialog->addAction(dialogButtonText(BrowserStatusTexts::tr("Disconnect")), [dialog] { dialog->done(1); },
                      QStringLiteral("disconnectButton"));
    auto shown = execDialog(dialog);
    // Only the result 1, set by the Disconnect button, counts as a yes. Cancel gives 0, and so the
    // callers stop without touching the session.
    co_return co_await std::move(shown) == 1;
}

// After the question is answered only the browser value is used, so it does not matter if the
// widget behind context has gone by then.
QCoro::Task<> disconnectBrowser(QPointer<QWidget> context, BrowserApp browser)
{
    auto asking = showDisconnectConfirmation(context, displayName(browser));
    if (!co_await std::move(asking)) co_return;
    auto disconnecting = Stories::storyDisconnectBrowser(browser);
    co_await std::move(disconnecting);
}

// The session id is taken by value: the coroutine keeps its own copy while the dialog is open,
// whereas a reference from the press handler could dangle.
QCoro::Task<> disconnectUnknownBrowser(QPointer<QWidget> context, std::string sessionId)
{
    auto asking = showDisconnectConfirmation(context, unidentifiedBrowser());
    if (!co_await std::move(asking)) co_return;
    auto disconnecting = Stories::storyDisconnectUnknownBrowser(std::move(sessionId));
    co_await std::move(disconnecting);
}

QString failedSocketText()
{
    return BrowserStatusTexts::tr("Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.");
}

// Asks for a setup address and opens it in the browser being paired. Failures arrive through the
// callbacks, which show a toast, so the coroutine has no result for its caller to check.
QCoro::Task<> quickSetup(BrowserApp browser)
{
    // Every argument is named before its wait: GCC 12 destroys temporaries of a co_await twice.
    std::function<void()> onError = [] { TessalyNotifications::error(BrowserStatusTexts::tr("Unknown error")); };
    // Deliberately does nothing, as this flow has nothing to show for that event.
    std::function<void()> onUnknownConnected = [] {};
    std::function<void()> onServerNotRunning = [] { TessalyNotifications::error(failedSocketText()); };
    std::function<void(std::string)> onUrl = [browser](std::string url) { Stories::storyOpenQuickSetupUrl(browser, std::move(url)); };
    auto starting = Stories::getBrowserQuickSetupUrl(browser, std::move(onError), std::move(onUnknownConnected),
                                                     std::move(onServerNotRunning), std::move(onUrl));
    co_await std::move(starting);
}

QCoro::Task<> startSetup(BrowserApp browser, QPointer<QWidget> dialog)
{
    // Passes no subscriber, because the setting is needed once, at the press, and not for
    // redrawing.
    const bool quickMode = !useUnsafeBrowserSetupStatus(nullptr).safeModeApplies();
    // An unlisted browser takes the manual page even in quick mode, since there is no known
    // browser in which to open the address. The page is told the mode as well.
    if (quickMode && browser != BrowserApp::unknown) {
        auto starting = quickSetup(browser);
        co_await std::move(starting);
        co_return;
    }
    Navigator* navigator = Navigator::root();
    // Leaves before the dialog is hidden; otherwise it would stay hidden with no page to bring it
    // back.
    if (!navigator) co_return;
    // The page takes the dialog's place until it closes.
    if (dialog) dialog->hide();
    auto paired = navigator->pushForResult<bool>(new BrowserManualSetupScreen(browser, quickMode));
    co_await std::move(paired);
    // Checked again because the dialog may have been deleted while the page was open; the QPointer
    // is null in that case. The dialog returns whether or not the pairing succeeded.
    if (dialog) dialog->show();
}

// Sends the wanted value to the story and reports each kind of refusal with its own toast. It does
// not set the switch itself; what the switch shows comes from the setup status read in rebuild().
QCoro::Task<> switchSecureMode(bool value)
{
    std::function<void()> onError = [] { TessalyNotifications::error(BrowserStatusTexts::tr("Unknown error")); };
    std::function<void()> onNeedsProVault = [] { TessalyNotifications::error(BrowserStatusTexts::tr("First open a PRO vault.")); };
    std::function<void(std::string, std::string)> onOtherVault = [](std::string bank, std::string email) {
        TessalyNotifications::error(BrowserStatusTexts::tr("First open the vault %1 - %2.")
                                        .arg(QString::fromStdString(bank), QString::fromStdString(email)));
    };
    auto updating = Stories::storyUpdateBrowserSetupUserPreference(value, std::move(onError), std::move(onNeedsProVault),
                                                                   std::move(onOtherVault));
    co_await std::move(updating);
}

}  // namespace

// rebuild() reads the hooks each time it runs, but a widget already on screen is not told of the
// change, so hooks are best set before one is created.
void setBrowserDetectionHooks(BrowserDetectionHooks hooks)
{
    detectionHooks = std::move(hooks);
}

BrowserExtensionStatuses::BrowserExtensionStatuses(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("browserExtensionStatuses"));
    // The layout has to exist before the first rebuild(), which casts layout() to this type and
    // fills it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

void BrowserExtensionStatuses::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_detectionStarted) return;
    // Set before the call, so detection starts once per widget, at its first showing, even if
    // loading causes another show event.
    m_detectionStarted = true;
    if (detectionHooks.loadAvailableBrowsers) detectionHooks.loadAvailableBrowsers();
}

void BrowserExtensionStatuses::rebuild()
{
    // Old subscriptions go first; the listen() calls below then register exactly what this run
    // reads. A value used further down without a listen() would leave the rows stale when it
    // changes.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    subscriber.listen(Stories::authorizedBrowserChannelsNotifier());
    subscriber.listen(Stories::authorizedUnknownChannelsNotifier());
    subscriber.listen(Stories::openSessions());
    subscriber.listen(Stories::activeSocketPort());
    subscriber.listen(Stories::portSyncedToServer());
    const UnsafeBrowserSetupStatus setup = useUnsafeBrowserSetupStatus(&subscriber);
    // Without a hook the list is empty, which leads to the detection failure line further down.
    const std::vector<BrowserApp> browsers =
        detectionHooks.useAvailableBrowsers ? detectionHooks.useAvailableBrowsers(&subscriber) : std::vector<BrowserApp>{};
    auto* column = static_cast<QVBoxLayout*>(layout());
    clearLayout(column);

    const auto& authorized = Stories::authorizedBrowserChannelsNotifier().value();
    for (const BrowserApp browser : browsers) {
        const auto session = authorized.find(browser);
        // A browser with an authorized session is connected or authorized, depending on whether
        // that session is open. Without one it is disconnected, except Tor, which is shown as not
        // supported.
        BrowserStatus status = BrowserStatus::disconnected;
        if (session != authorized.end()) {
            status = isOpen(session->second) ? BrowserStatus::connected : BrowserStatus::authorized;
        } else if (browser == BrowserApp::tor) {
            status = BrowserStatus::notSupported;
        }
        std::function<void()> onTap;
        // The Tor row gets no action in any state, so pressing it can neither start a setup nor
        // ask to disconnect.
        if (browser != BrowserApp::tor) onTap = [this, browser] { onPressBrowser(browser); };
        const std::string_view name = browserAppName(browser);
        column->addWidget(browserRow(QStringLiteral("browserRow_") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                                     browser, displayName(browser), status, std::move(onTap)));
    }
    if (browsers.empty()) {
        auto* failed = new QLabel(BrowserStatusTexts::tr("Browser detection failed."));
        failed->setObjectName(QStringLiteral("browserDetectionFailed"));
        failed->setAlignment(Qt::AlignHCenter);
        failed->setContentsMargins(0, 12, 0, 12);
        column->addWidget(failed);
    }
    const auto& unknown = Stories::authorizedUnknownChannelsNotifier().value();
    for (std::size_t row = 0; row < unknown.size(); ++row) {
        // Copied for the handler below, because the list may change while the row is still on
        // screen.
        const std::string sessionId = unknown[row];
        // Every session in this list is already authorized, so two states are enough here. The row
        // number only names the widget; the press works with the session id.
        column->addWidget(browserRow(QStringLiteral("unknownBrowserRow_%1").arg(row), BrowserApp::unknown, unidentifiedBrowser(),
                                     isOpen(sessionId) ? BrowserStatus::connected : BrowserStatus::authorized,
                                     [this, sessionId] { onPressUnknownBrowser(sessionId); }));
    }
    // Goes through onPressBrowser() like the rows, but with the unknown browser, which never
    // counts as authorized there and therefore always begins a setup.
    auto* unlisted = new OutlinedButton([this] { onPressBrowser(BrowserApp::unknown); },
                                        BrowserStatusTexts::tr("Connect an unlisted browser"));
    unlisted->setObjectName(QStringLiteral("connectUnlistedBrowserButton"));
    unlisted->setAccessibleName(unlisted->text());
    column->addSpacing(12);
    column->addWidget(unlisted, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    auto* secure = new SettingsRow({}, BrowserStatusTexts::tr("Strengthened security mode"), {});
    secure->setObjectName(QStringLiteral("strengthenedSecurityRow"));
    auto* info = new QLabel;
    info->setObjectName(QStringLiteral("strengthenedSecurityInfo"));
    info->setPixmap(greySettingsGlyph(MaterialGlyph::info));
    info->setToolTip(setup.adminForceSafeBrowserSetup
                         ? BrowserStatusTexts::tr("The administrator of your pro vault has made the strengtened security mode mandatory to authorize browser extensions.")
                         : BrowserStatusTexts::tr("This reinforces the application's resilience against potential viruses present on your machine."));
    secure->setTrailing(info);
    // When the administrator forces the mode there is no switch at all, so the user cannot turn it
    // off here, and the info tooltip explains why. Otherwise the switch starts at the user's saved
    // choice.
    if (!setup.adminForceSafeBrowserSetup) {
        auto* control = new SettingsSwitch(setup.userUseSafeBrowserSetup, [this](bool wanted) { onSwitchSecureMode(wanted); });
        control->setObjectName(QStringLiteral("strengthenedSecuritySwitch"));
        control->setAccessibleName(BrowserStatusTexts::tr("Strengthened security mode"));
        secure->setTrailing(control);
    }
    column->addWidget(secure);

    auto* port = new QLabel(socketPortLine(Stories::activeSocketPort().value(), Stories::portSyncedToServer().value()));
    port->setObjectName(QStringLiteral("socketPortLine"));
    port->setFont(QuorvelFont::hintItalic().font);
    port->setStyleSheet(QStringLiteral("color: grey;"));
    port->setContentsMargins(16, 4, 16, 8);
    column->addWidget(port);
}

void BrowserExtensionStatuses::onPressBrowser(BrowserApp browser)
{
    const auto& authorized = Stories::authorizedBrowserChannelsNotifier().value();
    // Looks at the authorization at the time of the press rather than at the status drawn on the
    // row, so one handler serves both connecting and disconnecting.
    if (browser != BrowserApp::unknown && authorized.contains(browser)) {
        // A QCoro task starts running when called and carries on after its returned object is
        // dropped, so nothing here waits for the dialog.
        disconnectBrowser(this, browser);
        return;
    }
    // The cast gives null when this widget is not inside a dialog, and startSetup() then has
    // nothing to hide.
    startSetup(browser, qobject_cast<QDialog*>(window()));
}

void BrowserExtensionStatuses::onPressUnknownBrowser(const std::string& sessionId)
{
    disconnectUnknownBrowser(this, sessionId);
}

void BrowserExtensionStatuses::onSwitchSecureMode(bool value)
{
    switchSecureMode(value);
}

void BrowserExtensionStatuses::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts are translated while the rows are built, so a change of language needs a full
    // rebuild to replace them.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace tessaly
