// The installed-browsers dialog opens once at a time, from the app or a browser set-up link, and
// closes the manual set-up page first; the fallback address block copies the whole address.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "vault_pages_fixture.h"
#include "app/pages/browser_setup/browser_setup_dialog.h"
#include "core/uri.h"
#include "stories/links/tessaly_app_links.h"
#include "ui/widgets/dialogs/alert_dialog.h"

namespace tessaly::testing {
namespace {

using BrowserSetupDialogTest = VaultPagesTest;

// Counts the visible dialogs only, because a closed dialog can stay a child of the window until it
// is deleted.
int openDialogs(QWidget* window)
{
    int open = 0;
    for (auto* dialog : window->findChildren<AlertDialog*>(QStringLiteral("browserExtensionSetupsDialog")))
        if (dialog->isVisible()) ++open;
    return open;
}

TEST_F(BrowserSetupDialogTest, ASecondRequestWhileTheDialogIsOpenOnlySaysSo)
{
    showBrowserExtensionSetupsDialog(window.get());
    auto* dialog = waitFor<AlertDialog>(QStringLiteral("browserExtensionSetupsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(isBrowserExtensionSetupsDialogOpen());

    // From the app, then from a browser set-up link.
    showBrowserExtensionSetupsDialog(window.get());
    TessalyAppLinks::_handleAppLink(Uri::parse("tessaly://browser-setup?from=extension"));
    // Two requests were refused, yet one text is expected and not two.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Page already opened")});
    // Gives a wrongly opened second dialog the chance to appear before the count.
    QApplication::processEvents();
    EXPECT_EQ(openDialogs(window.get()), 1);

    dialog->reject();
    // The open flag and the widget are waited for separately, since the dialog may leave the
    // screen at another moment than the flag is cleared. Both must be settled before the link can
    // open a new one.
    spinUntil([] { return !isBrowserExtensionSetupsDialogOpen(); });
    EXPECT_FALSE(isBrowserExtensionSetupsDialogOpen());
    spinUntil([&] { return openDialogs(window.get()) == 0; });

    // Closed, it opens again.
    TessalyAppLinks::_handleAppLink(Uri::parse("tessaly://browser-setup"));
    ASSERT_NE(waitFor<AlertDialog>(QStringLiteral("browserExtensionSetupsDialog")), nullptr);
    EXPECT_EQ(openDialogs(window.get()), 1);
    find<AlertDialog>(QStringLiteral("browserExtensionSetupsDialog"))->reject();
    spinUntil([] { return !isBrowserExtensionSetupsDialogOpen(); });
}

TEST_F(BrowserSetupDialogTest, OpeningItClosesTheManualSetUpPage)
{
    // The page lies above the vault list, so seeing the vault list on top later shows that it was
    // removed and not just covered by the dialog.
    navigator().push(namedPage("BrowserManualSetupScreen"));
    ASSERT_EQ(topPage(), QStringLiteral("BrowserManualSetupScreen"));
    showBrowserExtensionSetupsDialog(window.get());
    auto* dialog = waitFor<AlertDialog>(QStringLiteral("browserExtensionSetupsDialog"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    spinUntil([] { return !isBrowserExtensionSetupsDialogOpen(); });
}

TEST_F(BrowserSetupDialogTest, ALongSetUpAddressIsCutOnScreenButCopiedWhole)
{
    // The 200 trailing letters make the address too long for the button. Its text must then end in
    // an ellipsis, the character 0x2026, while the tooltip keeps the full address.
    const QString url = QStringLiteral("https://app.example/browser-channel-setup?browser=firefox&port=49200&code=") +
                        QString(200, QLatin1Char('a'));
    auto* block = new FallbackUrlCopyPasting(url);
    navigator().push(block);
    auto* button = waitFor<QPushButton>(QStringLiteral("fallbackUrlButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->text().endsWith(QChar(0x2026)));
    EXPECT_LT(button->text().size(), url.size());
    EXPECT_EQ(button->toolTip(), url);

    // A known text goes in first, so the wait below ends on a real change and a clipboard left by
    // another test cannot pass for a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click(QStringLiteral("fallbackUrlCopy"));
    spinUntil([] { return QGuiApplication::clipboard()->text() != QStringLiteral("before"); });
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    // The hint asks clipboard histories to skip an entry. It is expected on the set-up address
    // that carries a channel key, but not on this one.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")))
        << "an address is no secret";
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Url copied to clipboard")});
}

}  // namespace
}  // namespace tessaly::testing
