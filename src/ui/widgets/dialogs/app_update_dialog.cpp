/*
 * Asks the user to update, starts the update when they agree, and shows its progress and its
 * failures. showAppUpdateDialog() holds one flag until its dialog closes, so two cannot be open
 * together. Its update button hands the runner two callbacks: the first opens a progress dialog
 * over the update dialog, the second closes it and reports errors. Both hold guarded pointers,
 * since a runner may still be going when the dialogs are gone.
 */
#include "ui/widgets/dialogs/app_update_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/native/store_page.h"
#include "ui/rebuild/rebuild_subscriber.h"

#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/misc/web_link.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// Exists only to give the free functions below a translation context for tr().
class AppUpdateDialog {
    Q_DECLARE_TR_FUNCTIONS(AppUpdateDialog)
};

bool updateDialogShown = false;

// A static inside a function is built on first use, so it is ready however early the runner is
// installed.
AppUpdateRunner& runnerSlot()
{
    static AppUpdateRunner runner;
    return runner;
}

// Stands in when no runner is installed. It calls neither callback, so no progress dialog or
// message follows.
QCoro::Task<> openProductPage(std::function<void()>, std::function<void(UpdateEndStatus)>)
{
    openWebLink(productPageUrl());
    co_return;
}

// The store download, over the update dialog.
AlertDialog* downloadProgressDialog(QWidget* over)
{
    // Not dismissible and without any action: the user cannot close it, and the runner's end
    // callback does.
    auto* dialog = new AlertDialog(over, false);
    dialog->setObjectName(QStringLiteral("downloadProgress"));
    QLabel* title = plainLabel(AppUpdateDialog::tr("Downloading new version"), QuorvelFont::bodyExtraBold());
    title->setAlignment(Qt::AlignHCenter);
    dialog->content()->addWidget(title);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("downloadProgressBar"));
    bar->setAccessibleName(AppUpdateDialog::tr("Download progress"));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; height: 6px; }"
                                      "QProgressBar::chunk { background: %2; }")
                           .arg(palette::css(palette::kLightGrey), palette::css(palette::kPrimaryPurple)));
    // The progress is scaled to the bar's range, so 0.25 becomes 250.
    auto show = [bar] { bar->setValue(static_cast<int>(updateProgress().value() * 1000)); };
    // Shows the progress made so far; later changes arrive through the subscriber.
    show();
    auto* follower = new RebuildSubscriber(bar, show);
    follower->subscriber().listen(updateProgress());
    dialog->content()->addWidget(bar);
    return dialog;
}

}  // namespace

void setAppUpdateRunner(AppUpdateRunner runner)
{
    runnerSlot() = std::move(runner);
}

QString productPageUrl()
{
    return QString::fromStdString(storePageUrl());
}

bool isAppUpdateDialogShown()
{
    return updateDialogShown;
}

QCoro::Task<> showAppUpdateDialog(QWidget* context, QString currentVersion, QString expectedVersion, bool isBlocking)
{
    if (updateDialogShown) co_return;
    // Set before the first suspension, so that a request made while the dialog is open finds it.
    updateDialogShown = true;
    auto* dialog = new AlertDialog(context, !isBlocking);
    dialog->setObjectName(QStringLiteral("appUpdateDialog"));
    dialog->setTitle(isBlocking ? AppUpdateDialog::tr("Please update Tessaly") : AppUpdateDialog::tr("A new version of Tessaly is available"));
    QLabel* body = plainLabel(
        QStringLiteral("%1\n\n%2\n%3")
            .arg(isBlocking ? AppUpdateDialog::tr("This is mandatory for security and app quality reasons.")
                            : AppUpdateDialog::tr("Updating is recommended for all users for security and app quality reasons."),
                 AppUpdateDialog::tr("Current version: ") + currentVersion, AppUpdateDialog::tr("Expected minimum version: ") + expectedVersion),
        QuorvelFont::bodyNormal());
    body->setObjectName(QStringLiteral("dialogMessage"));
    body->setWordWrap(true);
    dialog->content()->addWidget(body);
    if (!isBlocking) dialog->addAction(AppUpdateDialog::tr("LATER"), [dialog] { dialog->done(0); }, QStringLiteral("laterButton"));
    QPointer<AlertDialog> shown(dialog);
    dialog->addAction(AppUpdateDialog::tr("UPDATE"), [shown] {
        // The two callbacks share this slot: the first fills it and the second reads it. Separate
        // copies would leave the second with a null pointer.
        auto progress = std::make_shared<QPointer<AlertDialog>>();
        auto onStarted = [shown, progress] {
            // The download may start after the update dialog has gone, which leaves nothing to
            // show progress over.
            if (!shown) return;
            *progress = downloadProgressDialog(shown);
            // The task is not awaited: it runs on by itself and deletes the progress dialog once
            // that closes.
            execDialog(*progress);
        };
        auto onEnd = [shown, progress](UpdateEndStatus status) {
            // There is no progress dialog to close when the update ended before its download
            // started.
            if (shown && *progress) (*progress)->done(0);
            switch (status) {
            case UpdateEndStatus::abortedLowBattery:
                TessalyNotifications::error(AppUpdateDialog::tr("Update cancelled, low battery."));
                break;
            case UpdateEndStatus::abortedUseWifi:
                TessalyNotifications::error(AppUpdateDialog::tr("Update cancelled, please turn on your WiFi."));
                break;
            case UpdateEndStatus::updateError:
                TessalyNotifications::error(AppUpdateDialog::tr("The app update has failed."));
                break;
            case UpdateEndStatus::updateSuccess:
            case UpdateEndStatus::updateCancelled:
                // The user cancelled in the store: nothing to tell them.
                break;
            }
        };
        // Looked up at the press, so a runner installed while the dialog was open is used. Its
        // task is not awaited, and the update dialog stays open meanwhile.
        const AppUpdateRunner runner = runnerSlot() ? runnerSlot() : AppUpdateRunner(openProductPage);
        runner(onStarted, onEnd);
    }, QStringLiteral("updateButton"));
    co_await execDialog(dialog);
    // Reached however the dialog ended, since execDialog() also returns when it is destroyed;
    // otherwise later requests would all be dropped.
    updateDialogShown = false;
}

}  // namespace tessaly
