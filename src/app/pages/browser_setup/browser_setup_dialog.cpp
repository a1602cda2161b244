/*
 * Opens the dialog of installed browsers, one at a time, and provides a widget for passing on a
 * set-up address. A request first removes the manual set-up page, then checks a process-wide flag,
 * and goes on to showInstalledBrowsers(), which holds that flag for as long as it awaits the
 * dialog. The link hook leads to the same entry point, so links obey the same rule.
 * FallbackUrlCopyPasting stands apart and shares none of this state.
 */
#include "app/pages/browser_setup/browser_setup_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/browser_setup/browser_extension_statuses.h"
#include "app/shell/navigator.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/links/tessaly_app_links.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// A function-local static returned by reference, so the flag object and the public query share one
// value.
bool& browserDialogOpen()
{
    static bool open = false;
    return open;
}

// Clears the presence flag however the dialog's wait ends.
struct PresenceFlag {
    PresenceFlag() { browserDialogOpen() = true; }
    ~PresenceFlag() { browserDialogOpen() = false; }
    // Copying is disabled because destroying a copy would clear the flag while the dialog is still
    // open.
    PresenceFlag(const PresenceFlag&) = delete;
    PresenceFlag& operator=(const PresenceFlag&) = delete;
};

QCoro::Task<> showInstalledBrowsers(QWidget* context)
{
    // Lives in the coroutine frame, so it stays set across the wait and is cleared when the frame
    // ends, by closing or by an exception.
    PresenceFlag flag;
    auto* dialog = new AlertDialog(context, true);
    dialog->setObjectName(QStringLiteral("browserExtensionSetupsDialog"));
    dialog->setTitle(QCoreApplication::translate("BrowserSetupDialog", "Your installed browsers"));
    dialog->content()->addWidget(new BrowserExtensionStatuses);
    dialog->addAction(dialogButtonText(QCoreApplication::translate("BrowserSetupDialog", "Close")),
                      [dialog] { dialog->done(0); }, QStringLiteral("closeButton"));
    auto shown = execDialog(dialog);
    co_await std::move(shown);
}

}  // namespace

bool isBrowserExtensionSetupsDialogOpen()
{
    return browserDialogOpen();
}

// The manual page is removed before the flag is tested, so even a request refused with "Page
// already opened" closes it.
QCoro::Task<> showBrowserExtensionSetupsDialog(QWidget* context)
{
    if (Navigator* navigator = Navigator::root()) {
        // Finds the page by the object name set in the BrowserManualSetupScreen constructor; the
        // two strings must stay equal.
        if (QWidget* manual = navigator->findChild<QWidget*>(QStringLiteral("BrowserManualSetupScreen"))) {
            // findChild() looks at child widgets, mounted or not, so the navigator is asked before
            // the page is removed.
            if (navigator->isMounted(manual)) navigator->removePage(manual);
        }
    }
    if (browserDialogOpen()) {
        TessalyNotifications::info(QCoreApplication::translate("BrowserSetupDialog", "Page already opened"));
        co_return;
    }
    auto shown = showInstalledBrowsers(context);
    co_await std::move(shown);
}

// The navigator is looked up when a link arrives, not at installation, so the hook can be set
// before one exists. The returned task is dropped and the dialog runs on by itself.
void installBrowserSetupDialogHook()
{
    TessalyAppLinks::handlers().showBrowserExtensionSetupsDialog = [] {
        Navigator* navigator = Navigator::root();
        showBrowserExtensionSetupsDialog(navigator ? navigator->top() : nullptr);
    };
}

FallbackUrlCopyPasting::FallbackUrlCopyPasting(const QString& url, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fallbackUrlCopyPasting"));
    setMaximumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* sentence = plainLabel(
        QCoreApplication::translate(
            "BrowserSetupDialog",
            "Then open this URL in the targetted browser or click it to open it into your default browser."),
        QuorvelFont::bodyNormal());
    sentence->setWordWrap(true);
    sentence->setAlignment(Qt::AlignCenter);
    column->addWidget(sentence);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* open = new QPushButton;
    open->setObjectName(QStringLiteral("fallbackUrlButton"));
    open->setProperty(kButtonStyleProperty, QStringLiteral("text"));
    open->setCursor(Qt::PointingHandCursor);
    open->setToolTip(url);
    // The visible text may be cut, so screen readers get the whole address.
    open->setAccessibleName(url);
    open->setMaximumWidth(340);
    // Text is cut at 320 pixels in a button of at most 340, which leaves 20 for its edges. The
    // click handler keeps the full address.
    open->setText(open->fontMetrics().elidedText(url, Qt::ElideRight, 320));
    connect(open, &QPushButton::clicked, open, [url] { storyOpenUrl(url.toStdString()); });
    row->addWidget(open, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("fallbackUrlCopy"));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setAccessibleName(QCoreApplication::translate("BrowserSetupDialog", "Copy"));
    copy->setToolTip(copy->accessibleName());
    copy->setIcon(materialButtonIcon(MaterialGlyph::contentCopy, 20, palette::color(palette::kIconGrey)));
    copy->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    connect(copy, &QToolButton::clicked, copy, [url] {
        // Borrows the sentence from the translations of ClipboardButton; %1 becomes the translated
        // "Url".
        const QString success = QCoreApplication::translate("tessaly::ClipboardButton", "%1 copied to clipboard")
                                    .arg(QCoreApplication::translate("BrowserSetupDialog", "Url"));
        // The failure callback comes before the success one in this call.
        copyToClipboard()(url.toStdString(), false, [] { TessalyNotifications::copyFailed(); },
                          [success] { TessalyNotifications::success(success); });
    });
    row->addWidget(copy);
    row->addStretch(1);
    column->addLayout(row);
}

}  // namespace tessaly
