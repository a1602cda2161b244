// The keyboard's walk through the pages and dialogs of a personal vault: Tab visits each stop of
// the page or dialog in front, and each stop shows that it holds the focus. (The vault page's own
// walk is with the credential list's tests, on a vault with folders.)
#include <functional>

#include <QDialog>

#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/folders/folder_picker.h"
#include "app/pages/import/import_credentials_screen.h"
#include "app/pages/payments/credit_card_pages.h"
#include "app/pages/payments/iban_pages.h"
#include "focus_chain.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "vault_pages_fixture.h"

namespace tessaly::testing {
namespace {

class KeyboardFocusTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        theme.emplace();
    }

    void TearDown() override
    {
        theme.reset();
        VaultPagesTest::TearDown();
    }

    // Every stop of `window` shows the focus; the stops, for what the caller checks of them.
    QStringList expectEveryStopShowsTheFocus(QWidget* shown, const QString& what)
    {
        QStringList stops;
        EXPECT_EQ(stopsShowingNoFocus(shown, &stops), QStringList())
            << what.toStdString() << ": " << stops.join(QStringLiteral(", ")).toStdString();
        return stops;
    }

    // The page on top once it shows, walked from where it puts the focus.
    QStringList walkPage(const QString& page)
    {
        spinUntil([&] { return topPage() == page && navigator().top()->isVisible(); });
        EXPECT_EQ(topPage(), page);
        return expectEveryStopShowsTheFocus(window.get(), page);
    }

    // The dialog of that name once it shows, walked, then closed.
    void walkDialog(const QString& name)
    {
        auto* dialog = waitFor<QDialog>(name);
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        expectEveryStopShowsTheFocus(dialog, name);
        dialog->done(QDialog::Rejected);
        spinUntil([&] { return find(name) == nullptr || !find(name)->isVisible(); });
    }

    std::optional<AppTheme> theme;
};

TEST_F(KeyboardFocusTest, EveryTabStopOfTheVaultListAndTheCreationPagesShowsTheFocus)
{
    EXPECT_TRUE(walkPage(QStringLiteral("vaultListPage")).contains(QStringLiteral("tessaly::FilledPurpleButton addVaultButton")));
    click(QStringLiteral("addVaultButton"));
    walkPage(QStringLiteral("createVaultPage"));
    click(QStringLiteral("creationContinueButton"));
    walkPage(QStringLiteral("createPersoVaultPage"));
    QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
    walkPage(QStringLiteral("createVirginVaultPage"));
    navigator().popToRoot();
    // The pages that left go, as the event loop would delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openNewVault(QStringLiteral("Home"));
    navigator().popToRoot();
    const QStringList stops = walkPage(QStringLiteral("vaultListPage"));
    EXPECT_TRUE(stops.contains(QStringLiteral("QToolButton vaultTileMenu_%1").arg(onlyVault()))) << stops.join(u',').toStdString();
}

TEST_F(KeyboardFocusTest, EveryTabStopOfTheFormsAndSettingsShowsTheFocus)
{
    openNewVault(QStringLiteral("Home"));
    const std::pair<QString, std::function<void()>> pages[] = {
        {QStringLiteral("importCredentialsPage"), [] { openImportCredentialsScreen(); }},
        {QStringLiteral("internetAccountCreationPage"), [] { openInternetAccountCreation(); }},
        {QStringLiteral("secureCodeCreationPage"), [] { openSecureCodeCreation(); }},
        {QStringLiteral("creditCardCreationPage"), [] { openCreditCardCreation(); }},
        {QStringLiteral("ibanCreationPage"), [] { openIbanCreation(); }},
        {QStringLiteral("newContactPage"), [this] { navigator().push(new NewContactScreen); }},
    };
    for (const auto& [name, open] : pages) {
        open();
        const QStringList stops = walkPage(name);
        if (name == QLatin1String("importCredentialsPage")) {
            EXPECT_TRUE(stops.contains(QStringLiteral("tessaly::PasswordManagerCard passwordManagerCard_6"))) << "the tiles are stops";
        }
        navigator().maybePop();
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }
    click(QStringLiteral("vaultSettingsButton"));
    walkPage(QStringLiteral("vaultSettingsPage"));
    QTest::mouseClick(waitFor(QStringLiteral("vaultPasswordRow")), Qt::LeftButton, {}, QPoint(8, 8));
    walkPage(QStringLiteral("vaultPasswordPage"));
    click(QStringLiteral("defineMasterPasswordButton"));
    walkPage(QStringLiteral("createMasterPasswordPage"));
}

TEST_F(KeyboardFocusTest, EveryTabStopOfTheDialogsShowsTheFocus)
{
    openNewVault(QStringLiteral("Home"));
    click(QStringLiteral("filterButton"));
    walkDialog(QStringLiteral("credentialFiltersDialog"));
    showDeletionConfirmationDialog(window.get(), QStringLiteral("Delete?"));
    walkDialog(QStringLiteral("confirmationDialog"));
    showTextEditionDialog(window.get(), QStringLiteral("Name"));
    walkDialog(QStringLiteral("textEditionDialog"));
    showFolderPicker(window.get(), {});
    walkDialog(QStringLiteral("folderPicker"));
}

}  // namespace
}  // namespace tessaly::testing
