/*
 * Ties the services that run around every page to the main window's life. Building the wrapper
 * creates the tray, installs the window's close rule and dialogs, fills shared hook tables with
 * callbacks, then starts the biometric key migration, which can come back through the wrapper to
 * put its question on an overlay. The hook tables are process-wide and outlive the wrapper, so its
 * callbacks hold guarded pointers and its destructor takes back the export callback and stops the
 * update check. Visibility changes start or pause the urgent-message polling.
 */
#include "app/services/app_services_wrapper.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <qcorosignal.h>

#include "app/pages/vault/shared_changes_not_kept_notice.h"
#include "app/pages/vault/unsent_changes_dialogs.h"
#include "app/services/file_dialog_folder.h"
#include "app/services/browser_ui_events.h"
#include "app/services/vault_work_closer.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "core/error_reporter_interface.h"
#include "platform/biometry/tessaly_keychain.h"
#include "platform/native/desktop.h"
#include "state/app/app_visibility.h"
#include "state/app/loading_state.h"
#include "state/folder_tree/folder_tree.h"
#include "state/vaults/vault_lookups.h"
#include "stories/import/import_export_vault.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/app_update_dialog.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

// One table for the whole process, created on first use. The wrapper's constructor reads the
// update and clipboard hooks once, so they must be set before it is built; the polling hooks are
// read again at each visibility change.
AppServiceHooks& appServiceHooks()
{
    static AppServiceHooks hooks;
    return hooks;
}

// The arguments are taken by value because the coroutine can suspend before it uses them. If the
// parent is destroyed meanwhile, its QPointer turns null and the dialog opens without a parent.
QCoro::Task<std::optional<std::string>> saveFileDialog(QPointer<QWidget> parent, std::string title,
                                                       std::string fileName, std::string extension)
{
    // The extension comes without its dot: "json" gives the filter "*.json" and turns a chosen
    // "backup" into "backup.json", while "backup.JSON" is kept because the check ignores case.
    const QString suffix = QStringLiteral(".") + QString::fromStdString(extension);
    auto starting = saveDialogStartPath(QString::fromStdString(fileName));
    const QString start = co_await std::move(starting);
    keepToolkitSettingsOffDisk();
    QString path =
        QFileDialog::getSaveFileName(parent, QString::fromStdString(title), start, QStringLiteral("*") + suffix);
    if (path.isEmpty()) co_return std::nullopt;
    auto remembering = rememberFileDialogChoice(path);
    co_await std::move(remembering);
    // Some desktop dialogs leave the extension to the user.
    if (!path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
    co_return path.toStdString();
}

SystemTrayService::SystemTrayService(MainWindow* window) : m_window(window)
{
    try {
        // Leaving here keeps m_icon null, so hasTray() is false and closing the window does not
        // hide it.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
        // The menu keeps the language in force now; it does not follow later changes.
        m_menu = std::make_unique<QMenu>();
        QAction* quit = m_menu->addAction(tr("Quit"));
        quit->setObjectName(QStringLiteral("trayQuit"));
        connect(quit, &QAction::triggered, this, [this] {
            if (m_window) m_window->quit();
        });
        m_icon = new QSystemTrayIcon(QIcon(assetResourcePath(kIconFile)), this);
        m_icon->setToolTip(QStringLiteral("Tessaly by Quorvel"));
        // The icon does not take ownership of the menu, so m_menu has to keep it alive.
        m_icon->setContextMenu(m_menu.get());
        connect(m_icon, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
            // Trigger is the plain click; the other activation reasons are ignored here.
            if (reason == QSystemTrayIcon::Trigger) focusAppWindow();
        });
        m_icon->show();
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "SystemTrayService.initSystemTrayOnDesktop");
        // A half-built icon must not count as a tray, or closing would hide the window with
        // nothing to bring it back. Deleting null is harmless when the failure came before the
        // icon existed.
        delete m_icon;
        m_icon = nullptr;
    }
}

SystemTrayService::~SystemTrayService()
{
    if (m_icon) m_icon->hide();
}

// The overlay only emits its answer; it neither hides nor deletes itself, which is left to
// askMigration.
MigrationConfirmationOverlay::MigrationConfirmationOverlay(QWidget* window, const QString& vaultName)
    : QWidget(window)
{
    setObjectName(QStringLiteral("migrationConfirmation"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    auto* dialog = new QFrame;
    dialog->setObjectName(QStringLiteral("migrationDialog"));
    // The id selector keeps the white background and rounded corners on the frame, off the labels
    // and buttons inside it.
    dialog->setStyleSheet(QStringLiteral("#migrationDialog { background: white; border-radius: 4px; }"));
    dialog->setMaximumWidth(480);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 8);
    column->setSpacing(16);
    QLabel* title = plainLabel(tr("Windows Hello update"), QuorvelFont::subTitle());
    title->setWordWrap(true);
    column->addWidget(title);
    auto* message = new QLabel(messageMarkup(vaultName));
    message->setObjectName(QStringLiteral("migrationMessage"));
    // Set explicitly because the markup may hold entities but no tag, when a translation lacks %1,
    // and automatic detection could then show them as typed.
    message->setTextFormat(Qt::RichText);
    message->setFont(QuorvelFont::bodyNormal().font);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new TextButton([this] { emit answered(false); }, dialogButtonText(tr("Cancel")));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* ok = new TextButton([this] { emit answered(true); }, QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    actions->addWidget(cancel);
    actions->addWidget(ok);
    column->addLayout(actions);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The dialog takes the width up to its 480 maximum and the side stretches share the rest:
    // about 260 on each side in a window 1000 wide.
    row->addWidget(dialog, 1);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    // Watching the window lets the layer follow its later resizes; the geometry set next covers
    // only the current size.
    window->installEventFilter(this);
    setGeometry(window->rect());
    show();
    raise();
}

QString MigrationConfirmationOverlay::messageMarkup(const QString& vaultName)
{
    const QString text =
        tr("The vault %1 needs a Windows Hello update on this device. This will launch a Windows Hello prompt.");
    // In the English text %1 is at 10, so the parts are the first 10 characters and those from 12
    // on. A vault named "A&B" gives "The vault <b>A&amp;B</b> needs".
    const qsizetype at = text.indexOf(QLatin1String("%1"));
    if (at < 0) return text.toHtmlEscaped();
    // The name goes in after escaping, so only its own first place is bold.
    return text.left(at).toHtmlEscaped() + QStringLiteral("<b>") + vaultName.toHtmlEscaped() + QStringLiteral("</b>") +
           text.mid(at + 2).toHtmlEscaped();
}

bool MigrationConfirmationOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // False lets the window handle its own resize as usual.
    return false;
}

void MigrationConfirmationOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

AppServicesWrapper::AppServicesWrapper(MainWindow* window)
    : QObject(window), m_window(window), m_tray(std::make_unique<SystemTrayService>(window)),
      m_visibility(this, [this] { followVisibility(); })
{
    nameRootFolder();
    window->installEventFilter(this);
    // Availability is asked again at each close, since the tray host can vanish after the icon was
    // made. The raw pointer is valid only while this wrapper lives.
    window->setHideOnClose([tray = m_tray.get()] { return tray->hasTray() && QSystemTrayIcon::isSystemTrayAvailable(); });
    installUnsentChangesQuestions(window);
    installSharedChangesNotKeptNotice(window);
    new VaultWorkCloser(window);
    useBrowserUIEvents();
    AppServiceHooks& hooks = appServiceHooks();
    if (hooks.checkForAdvertizedAppUpdates) {
        hooks.checkForAdvertizedAppUpdates([guard = m_window](QString current, QString expected, bool blocking) {
            // A result that arrives while the window is hidden or gone is dropped, not queued.
            if (!guard || !guard->isVisible()) return;
            QWidget* context = Navigator::root() && Navigator::root()->top() ? Navigator::root()->top() : guard.data();
            showAppUpdateDialog(context, current, expected, blocking);
        });
    }
    if (hooks.useVaultClipboardPreference) hooks.useVaultClipboardPreference();
    importExportHooks().saveFile = [guard = m_window](std::string title, std::string fileName,
                                                      std::string extension) {
        return saveFileDialog(QPointer<QWidget>(guard.data()), std::move(title), std::move(fileName),
                              std::move(extension));
    };
    followVisibility();
    QPointer<AppServicesWrapper> self(this);
    TessalyKeychain::migrateDeprecatedPasswordVaultProtectedValues(
        [] { hideLoader(); }, [] { showLoader(); },
        [self](std::int64_t vaultIndex) -> QCoro::Task<bool> {
            // With the wrapper gone nobody can be asked, so the answer is no.
            if (!self) co_return false;
            co_return co_await self->askMigration(vaultIndex);
        });
}

AppServicesWrapper::~AppServicesWrapper()
{
    importExportHooks().saveFile = nullptr;
    if (appServiceHooks().stopCheckingForAppUpdates) appServiceHooks().stopCheckingForAppUpdates();
}

void AppServicesWrapper::nameRootFolder()
{
    // The name is stored as plain text in the language of the moment, so it must be set again on
    // each language change.
    setRootFolderName(tr("Root folder").toStdString());
}

bool AppServicesWrapper::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the window is destroyed, its events reach here and m_window must not
    // be read as a window any more.
    if (event->type() == QEvent::LanguageChange && watched == m_window) nameRootFolder();
    return QObject::eventFilter(watched, event);
}

void AppServicesWrapper::followVisibility()
{
    m_visibility.clear();
    // Subscribing comes before the early return below, so an unchanged value still leaves the
    // wrapper listening; clearing first keeps subscriptions from piling up.
    m_visibility.subscriber().listen(isAppVisibleNotifier());
    const bool visible = isAppVisibleNotifier().value();
    // m_lastVisible starts empty, which equals neither value, so the first run always reaches the
    // hooks. Visible, visible, hidden then gives launch, nothing, pause.
    if (m_lastVisible == visible) return;
    m_lastVisible = visible;
    const AppServiceHooks& hooks = appServiceHooks();
    if (visible && hooks.launchEmergencyMessagePeriodicFetch) hooks.launchEmergencyMessagePeriodicFetch();
    if (!visible && hooks.pauseEmergencyMessagePeriodicFetch) hooks.pauseEmergencyMessagePeriodicFetch();
}

QCoro::Task<bool> AppServicesWrapper::askMigration(std::int64_t vaultIndex)
{
    // The window owns the overlay and may destroy it during the wait, hence the guarded pointer.
    QPointer<MigrationConfirmationOverlay> question = new MigrationConfirmationOverlay(
        m_window, QString::fromStdString(vaultNameWithId(vaultIndex)));
    m_question = question;
    // After this wait only locals are used, so resuming does not depend on the wrapper still being
    // there.
    const bool confirmed = co_await qCoro(question.data(), &MigrationConfirmationOverlay::answered);
    // Deletion is deferred because the coroutine can resume inside the click of one of the
    // overlay's own buttons. m_question turns null by itself once the overlay is gone.
    if (question) question->deleteLater();
    co_return confirmed;
}

}  // namespace tessaly
