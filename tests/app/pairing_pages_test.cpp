// Device pairing, vault recovery and the forgotten-password page, offscreen against the local
// personal server: the sending device publishes its vault and shows the code, a new device types
// it and joins; a trusted contact's backup restores a vault.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTest>

#include "app/pages/creation/recover_vault_pages.h"
#include "core/uri.h"
#include "app/pages/pairing/pairing_pages.h"
#include "app/pages/pairing/transfer_code_input.h"
#include "state/vaults/vault_lookups.h"
#include "ui/widgets/dialogs/qr_code.h"
#include "vault_pages_fixture.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/setup/perso_pairing_stories.h"
#include "vaults/setup/physical_transfer_stories.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using namespace std::chrono_literals;

// The validator answers with the message to show under the field, or with no value when the code
// is accepted, so std::nullopt in the table means a good code.
TEST(TransferCodeValidator, AcceptsOnlyThreePartsOfEightCharacters)
{
    // The cases sit on the borders of the rule. An empty text gets its own message, not "Wrong
    // format". A second part of seven characters, a trailing dash that opens a fourth empty part,
    // a code without dashes and an empty first part are all refused. The first part may exceed
    // eight characters, as the one of 32 shows.
    const struct {
        const char* code;
        std::optional<QString> error;
    } cases[] = {
        {"", QStringLiteral("This field is required")},
        {"abcdefgh-ABCDEFGH-12345678", std::nullopt},
        {"abcdefgh-ABCDEFGH", QStringLiteral("Wrong format")},
        {"abcdefgh-ABCDEFG-12345678", QStringLiteral("Wrong format")},
        {"abcdefgh-ABCDEFGH-12345678-", QStringLiteral("Wrong format")},
        {"abcdefghABCDEFGH12345678", QStringLiteral("Wrong format")},
        // The server's identifier of a transfer may be longer than the two secrets.
        {"0123456789abcdef0123456789abcdef-ABCDEFGH-12345678", std::nullopt},
        {"-ABCDEFGH-12345678", QStringLiteral("Wrong format")},
    };
    for (const auto& c : cases) EXPECT_EQ(transferCodeValidator(QString::fromUtf8(c.code)), c.error) << c.code;
    // The character filter is apart from the validator: it drops characters and judges no shape.
    // From "ab c.dé-E_9" the space, the dot, the accented letter and the underscore go, while the
    // dash stays because it separates the parts, which leaves "abcd-E9".
    EXPECT_EQ(transferCodeCharacters(QStringLiteral("ab c.d\u00e9-E_9")), QStringLiteral("abcd-E9"));
}

// Both devices of a pairing live in this one process, on one navigator and one vault list. A test
// therefore plays the sending device first, goes back to the root page, and then plays the new
// device. The pending transfer and the goToPairing hook are static, so they outlive a page and
// have to be reset around each test.
class PairingPagesTest : public testing::VaultPagesTest {
protected:
    void SetUp() override
    {
        testing::VaultPagesTest::SetUp();
        // Forgotten here as well as in TearDown, so that a test starts without a pending transfer
        // whatever ran before it in the process.
        PhysicalTransferStories::forgetPendingTransfer();
    }
    void TearDown() override
    {
        PhysicalTransferStories::forgetPendingTransfer();
        // A hook left set would carry over into the next test, when the pages of this one are
        // gone.
        PersoPairingStories::goToPairing = nullptr;
        testing::VaultPagesTest::TearDown();
    }

    // The sending device's vault, with a master password, and its new-device page showing a code.
    QString publishFromNewVault(const QString& name, const std::string& password)
    {
        // Needs a list without vaults, since onlyVault() below looks for a single one. Leaves the
        // new-device page on top with its code shown, and the vault page beneath it.
        createVault(name);
        // Declining the proposal leaves the vault without a master password, which is what callers
        // passing an empty text want. Otherwise the password is registered directly on the
        // orchestrator in the next step.
        passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        if (!password.empty()) runTask(personalVault<PersoVaultOrchestrator>(onlyVault())->registerPassword(password));
        navigator().push(new ConnectNewDeviceScreen);
        EXPECT_EQ(waitFor<QLabel>(QStringLiteral("pairingExplanation"))->text(),
                  QStringLiteral("To allow a new device to import your vault, you must generate a synchronization code by clicking the button below."));
        // The label with the code is waited for because it comes up only after the transfer has
        // been made with the server.
        click(QStringLiteral("generatePairingCodeButton"));
        auto* code = waitFor<QLabel>(QStringLiteral("pairingCode"));
        // An EXPECT and not an ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A missing label is recorded as a failure and the caller gets an empty
        // text.
        EXPECT_NE(code, nullptr);
        // The code is read from the accessible name, the same property the tests later compare it
        // with.
        return code ? code->accessibleName() : QString();
    }

    // The back arrow of the new-device page, answered in the confirmation with that button.
    void leaveNewDevicePage(const char* answer)
    {
        // The vault page under it has a back arrow too.
        QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("backButton")), Qt::LeftButton);
        // Works only once a code has been made: before that the page closes without a question.
        // The button names are easy to mix up here: "cancelButton" cancels the leaving and reads
        // STAY, while "confirmButton" gives up the pairing.
        QWidget* confirmation = waitFor(QStringLiteral("confirmationDialog"));
        // A fatal assertion ends this helper alone; the calling test goes on and meets the
        // consequences in its own checks.
        ASSERT_NE(confirmation, nullptr);
        EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("The procedure is not complete"));
        EXPECT_EQ(confirmation->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("STAY"));
        EXPECT_EQ(confirmation->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("CANCEL PAIRING AND QUIT"));
        confirmation->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
        // Waiting until the dialog has gone keeps later lookups by name from meeting it again.
        spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
    }

    // From the vault list through "add a vault", personal, to the page of that way.
    void openCreationWay(const char* option, const char* page)
    {
        // Starts from the vault list, with the vault's kind left at its preselected choice. The
        // option is an object name such as "syncVaultOption", and the page is the name expected on
        // top at the end, "vaultPairingPage" for that one.
        click(QStringLiteral("addVaultButton"));
        click(QStringLiteral("creationContinueButton"));
        ASSERT_EQ(topPage(), QStringLiteral("createPersoVaultPage"));
        // From here on lookups stay inside the top page: the page beneath it has a
        // "creationContinueButton" too, and a search through the whole window could click that
        // one.
        auto* perso = navigator().top();
        QTest::mouseClick(perso->findChild<QWidget*>(QString::fromLatin1(option)), Qt::LeftButton);
        QTest::mouseClick(perso->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
        ASSERT_EQ(topPage(), QString::fromLatin1(page));
    }
    void openPairingPage() { openCreationWay("syncVaultOption", "vaultPairingPage"); }
};

TEST_F(PairingPagesTest, TwoDevicesPairWithTheCodeTypedOnTheSecond)
{
    const QString code = publishFromNewVault(QStringLiteral("Home"), "Sender-long-master-password");
    // Three parts are needed by the comparison with the hint further down, which goes part by
    // part.
    ASSERT_EQ(code.split(QLatin1Char('-')).size(), 3) << code.toStdString();
    auto* qr = find<QrCodeView>(QStringLiteral("pairingQrCode"));
    ASSERT_NE(qr, nullptr);
    // The QR code holds a whole link and not the bare code, so that scanning it can open the
    // pairing page. The picture is compared with one drawn from the expected link.
    EXPECT_EQ(qr->image(), qrCodeImage(QStringLiteral("tessaly://device-protocol?code=") + code));
    EXPECT_EQ(find<QLabel>(QStringLiteral("pairingCodeExplanation"))->text(),
              QStringLiteral("Copy or scan this code on your new device from the \"Add a vault > Personal > Synchronize\" page"));

    // "Stay" keeps the page, its code and the transfer.
    leaveNewDevicePage("cancelButton");
    EXPECT_EQ(topPage(), QStringLiteral("connectNewDevicePage"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("pairingCode"))->accessibleName(), code);
    // The other device: the first one's page goes away with its window, its transfer stays.
    navigator().popToRoot();
    // Widgets released with deleteLater stay alive until this event is delivered. Without the
    // flush the sending page's widgets could still be found by name while the second device is
    // played.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Toasts of the first device would otherwise count among those checked after the joining.
    ToastHost::current()->clearAll();

    openPairingPage();
    // The code field's hint has the shape of the code the other device shows.
    const QStringList hintParts =
        navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField"))->placeholderText().split(QLatin1Char('-'));
    const QStringList codeParts = code.split(QLatin1Char('-'));
    // Fatal because the loop indexes both lists with the same counter.
    ASSERT_EQ(hintParts.size(), codeParts.size());
    for (qsizetype part = 0; part < codeParts.size(); ++part) {
        EXPECT_EQ(hintParts[part].size(), codeParts[part].size()) << "part " << part << " of " << code.toStdString();
    }
    // The sending vault is in the same list, so its name is taken. The error shows while typing,
    // before any button is pressed.
    typeOnTop(QStringLiteral("vaultNameField"), QStringLiteral("Home"));
    EXPECT_EQ(navigator().top()->findChild<FreezeSafeTextFormField*>()->errorText(), QStringLiteral("Name \"Home\" is already used."));
    typeOnTop(QStringLiteral("vaultNameField"), QStringLiteral("Laptop"));
    // The field drops what a code cannot hold.
    typeOnTop(QStringLiteral("transferCodeField"), code.left(5) + QStringLiteral(" ._") + code.mid(5));
    // Three characters, a space, a dot and an underscore, were put in after the fifth one. The
    // field must hold the code exactly as it was shown, which lets a code copied with stray
    // characters still join.
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField"))->text(), code);
    EXPECT_FALSE(find<QWidget>(QStringLiteral("qrScanButton"))->isEnabled()) << "no camera here";
    QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);

    // The dialog comes because the sender registered a master password. The transfer code alone
    // does not open such a vault.
    auto* dialog = waitFor<PasswordDialog>(QStringLiteral("passwordDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("passwordDialogTitle"))->text(), QStringLiteral("Type vault password"));
    // A wrong password first: the dialog must stay open with its error and accept a second try,
    // without the code being typed again.
    type(QStringLiteral("passwordDialogField"), QStringLiteral("not the password"));
    click(QStringLiteral("passwordDialogContinue"));
    // The label is looked up on each turn and may not exist yet, hence the null check. The limit
    // is generous at two minutes, and the text is checked again after the wait, so that running
    // out of time shows as a failed expectation.
    spinUntil([&] {
        auto* error = find<QLabel>(QStringLiteral("passwordDialogError"));
        return error && error->text() == QStringLiteral("Wrong password");
    }, 120s);
    EXPECT_EQ(find<QLabel>(QStringLiteral("passwordDialogError"))->text(), QStringLiteral("Wrong password"));
    type(QStringLiteral("passwordDialogField"), QStringLiteral("Sender-long-master-password"));
    click(QStringLiteral("passwordDialogContinue"));

    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); }, 120s);
    ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
    // The creation pages must have left the stack, so that going back from the new vault leads to
    // the list and not into a finished form.
    EXPECT_EQ(navigator().depth(), 2) << "the home page and the joined vault";
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Vault Laptop created"))) << toastTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(navigator().top()->findChild<ElidedLabel*>(QStringLiteral("vaultTitle"))->fullText(), QStringLiteral("Laptop"));
    // Two, because the sender's "Home" and the joined "Laptop" are separate vaults in this one
    // process.
    EXPECT_EQ(vaultListOrchestrator().persoVaults().values().size(), 2u);
    // The start of the master password is enough to search for: it catches a log line that holds
    // only a cut piece of it.
    for (const std::string& line : reporter->logs) EXPECT_EQ(line.find("Sender-long"), std::string::npos) << line;
}

TEST_F(PairingPagesTest, ACodeThatCannotBeMadeIsToldInWordsAndTheButtonIsOfferedAgain)
{
    createVault(QStringLiteral("Home"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    navigator().push(new ConnectNewDeviceScreen);
    waitFor(QStringLiteral("pairingExplanation"));
    ToastHost::current()->clearAll();
    // The server goes only now, with the vault made and the page open, so that the making of the
    // code is the step that fails.
    server.reset();
    click(QStringLiteral("generatePairingCodeButton"));
    spinUntil([&] { return !toastTexts().isEmpty(); }, 60s);
    // Compared with the whole list, so a second toast for the same failure would be caught too.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("You have no internet connection.")});
    // The button must come back after the failure, or the user could not try again without leaving
    // the page.
    EXPECT_NE(waitFor(QStringLiteral("generatePairingCodeButton")), nullptr);
}

TEST_F(PairingPagesTest, CancellingThePairingWithdrawsTheTransferAndItsCodeNoLongerJoins)
{
    // No master password, so that no password dialog could stand between the code and the answer
    // of the server.
    const QString code = publishFromNewVault(QStringLiteral("Home"), {});
    leaveNewDevicePage("confirmButton");
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Pairing procedure cancelled")); });
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Pairing procedure cancelled")));
    // Only the new-device page closes: the vault it was opened from is on top again.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    navigator().popToRoot();
    ToastHost::current()->clearAll();

    openPairingPage();
    typeOnTop(QStringLiteral("vaultNameField"), QStringLiteral("Laptop"));
    typeOnTop(QStringLiteral("transferCodeField"), code);
    // Return in the code field submits the form, the same as the continue button.
    QTest::keyClick(navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField")), Qt::Key_Return);
    spinUntil([&] { return !toastTexts().isEmpty(); }, 60s);
    // Fatal because the next line reads the first toast.
    ASSERT_EQ(toastTexts().size(), 1);
    // The wording of the refusal is left open here; what counts is that it isn't the message of
    // success.
    EXPECT_NE(toastTexts().front(), QStringLiteral("Vault Laptop created"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPairingPage")) << "the page stays with what was typed";
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField"))->text(), code);
    // Still the sender's vault alone: a refused code must leave no half-made vault in the list.
    EXPECT_EQ(vaultListOrchestrator().persoVaults().values().size(), 1u);
}

TEST_F(PairingPagesTest, OnAWideWindowEveryCreationAndPairingPageKeepsItsContentInACentredColumn)
{
    // Wide enough for a page to stretch its content if nothing held it in a column.
    window->resize(1100, 720);
    // Waits for the top page to be visible, because a page has no final geometry before it is
    // shown. The helper returns the names of what lies outside the column, so an empty list is the
    // pass and a failure tells which widgets stray.
    const auto expectCentred = [&](const char* what) {
        spinUntil([&] { return navigator().top() && navigator().top()->isVisible(); });
        EXPECT_EQ(testing::outsideCentredColumn(navigator().top()), QStringList()) << what;
    };
    // Comes before any vault is made, as the empty list has a layout of its own to check.
    expectCentred("the vault list without a vault");
    click(QStringLiteral("addVaultButton"));
    expectCentred("the kind of vault");
    clickOnTop(QStringLiteral("creationContinueButton"));
    ASSERT_EQ(topPage(), QStringLiteral("createPersoVaultPage"));
    expectCentred("the personal ways");
    const struct {
        const char* option;
        const char* page;
    } ways[] = {
        {"virginVaultOption", "createVirginVaultPage"},
        {"syncVaultOption", "vaultPairingPage"},
        {"recoverVaultOption", "recoverVaultPage"},
    };
    // Each turn ends back on the page of the personal ways, which the next turn needs to find its
    // option.
    for (const auto& way : ways) {
        QTest::mouseClick(onTop(QString::fromLatin1(way.option)), Qt::LeftButton);
        clickOnTop(QStringLiteral("creationContinueButton"));
        ASSERT_EQ(topPage(), QString::fromLatin1(way.page));
        expectCentred(way.page);
        clickOnTop(QStringLiteral("creationBackButton"));
        // The wait matters: going on while the way's page is still on top would look for the next
        // option on the wrong page.
        spinUntil([&] { return topPage() == QStringLiteral("createPersoVaultPage"); });
    }
    navigator().popToRoot();
    // The pages left behind go, so that the new vault's fields are the only ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The sending device's page, before and with its code, and the forgotten-password page.
    publishFromNewVault(QStringLiteral("Family"), {});
    expectCentred("the new device's code");
    // A code has been made, so leaving takes the confirmation, which also withdraws the transfer
    // before the next page is pushed.
    leaveNewDevicePage("confirmButton");
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    navigator().push(new ForgottenPasswordScreen(onlyVault()));
    expectCentred("the forgotten password");
}

TEST_F(PairingPagesTest, APairingLinkOpensThePairingPageWithItsCode)
{
    // The story is called directly with a parsed link, and the page is expected on top right after
    // the call, with no wait. The code has the accepted shape of three parts of eight characters.
    PersoPairingStories::handlePersoDevicePairingLink(
        Uri::parse("tessaly://device-protocol?code=abcdefgh-ABCDEFGH-12345678").value());
    ASSERT_EQ(topPage(), QStringLiteral("vaultPairingPage"));
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField"))->text(),
              QStringLiteral("abcdefgh-ABCDEFGH-12345678"));
}

TEST_F(PairingPagesTest, LeavingTheNewDevicePageBeforeAnyCodeClosesItAtOnce)
{
    navigator().push(new ConnectNewDeviceScreen);
    ASSERT_EQ(topPage(), QStringLiteral("connectNewDevicePage"));
    // A false answer doesn't mean the page stays. It refuses the plain pop and closes itself
    // through its own flow, which is why the list is waited for next. With no code made there is
    // nothing to withdraw, so neither a question nor a toast appears.
    EXPECT_FALSE(navigator().maybePop()) << "every way out goes through the leave flow";
    spinUntil([&] { return topPage() == QStringLiteral("vaultListPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    EXPECT_TRUE(toastTexts().isEmpty());
    // The loading veil blocks the back action again once the page has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A plain page is pushed to have something to pop. The first pop must fail because of the veil
    // and the second must succeed, which shows that the page left above no longer answers for the
    // back action.
    navigator().push(testing::namedPage("otherPage"));
    showLoader();
    EXPECT_FALSE(navigator().maybePop());
    hideLoader();
    EXPECT_TRUE(navigator().maybePop());
}

TEST_F(PairingPagesTest, TheForgottenPasswordLinkOpensThePageWhichRefusesABadCodeBeforeAnyStory)
{
    createVault(QStringLiteral("Family"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // The password has to be registered before the restart: a vault without one would not ask for
    // it, and the link sits in that dialog.
    runTask(personalVault<PersoVaultOrchestrator>(onlyVault())->registerPassword("Family-long-master-password"));
    lockAndRestart();
    PasswordDialog* dialog = openPasswordDialog(onlyVault());
    ASSERT_NE(dialog, nullptr);
    auto* link = dialog->findChild<QAbstractButton*>(QStringLiteral("forgottenPasswordButton"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Forgotten password?"));
    QTest::mouseClick(link, Qt::LeftButton);
    spinUntil([&] { return topPage() == QStringLiteral("forgottenPasswordPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("forgottenPasswordPage"));
    // The dialog must close by itself, or it would cover the page it has just opened.
    spinUntil([&] { return !find(QStringLiteral("passwordDialog")); });
    EXPECT_EQ(find<ElidedLabel>(QStringLiteral("pageTitle"))->fullText(), QStringLiteral("Forgotten password"));

    auto* field = navigator().top()->findChild<FreezeSafeTextFormField*>();
    // The last part has seven characters, one too few, so the field's own check refuses it.
    typeOnTop(QStringLiteral("transferCodeField"), QStringLiteral("abc-ABCDEFGH-1234567"));
    QTest::keyClick(navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField")), Qt::Key_Return);
    EXPECT_EQ(field->errorText(), QStringLiteral("Wrong format"));
    // One turn of the event loop gives a story started by mistake the chance to show itself before
    // the toasts are checked.
    QTest::qWait(0);
    EXPECT_TRUE(toastTexts().isEmpty()) << "no story ran";

    // A well-formed code the server does not know: one error toast, the page stays.
    typeOnTop(QStringLiteral("transferCodeField"), QStringLiteral("unknown0-ABCDEFGH-12345678"));
    // "unknown0" has eight characters, so the code passes the field's check and the refusal has to
    // come from the story.
    QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("forgottenPasswordValidate")), Qt::LeftButton);
    spinUntil([&] { return !toastTexts().isEmpty(); }, 60s);
    EXPECT_EQ(toastTexts().size(), 1);
    EXPECT_EQ(topPage(), QStringLiteral("forgottenPasswordPage"));
    // A failed recovery must not open the vault: none is current, as after the restart.
    EXPECT_FALSE(currentVault().value().has_value());
}

TEST_F(PairingPagesTest, TheRecoveryPageRefusesAMissingNameOrAMalformedCodeBeforeAnyStory)
{
    openCreationWay("recoverVaultOption", "recoverVaultPage");
    auto* page = navigator().top();
    // The name is left empty and the code has two parts, so both fields are wrong at once.
    typeOnTop(QStringLiteral("transferCodeField"), QStringLiteral("abcdefgh-ABCDEFGH"));
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
    // Children are listed in the order they were added to the page: the name first, the code
    // second. Both must show their error after a single click, so the check may not stop at the
    // first bad field.
    const auto fields = page->findChildren<FreezeSafeTextFormField*>();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->errorText(), QStringLiteral("This field is required"));
    EXPECT_EQ(fields[1]->errorText(), QStringLiteral("Wrong format"));
    QTest::qWait(0);
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_EQ(topPage(), QStringLiteral("recoverVaultPage"));
    EXPECT_TRUE(vaultListOrchestrator().persoVaults().values().empty());
}

TEST_F(PairingPagesTest, AVaultIsRecoveredFromTheBackupATrustedContactHolds)
{
    createVault(QStringLiteral("Alice"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // Read while Alice's vault is the only one. Once Bob's exists, his index is found by excluding
    // hers.
    const std::int64_t aliceIndex = onlyVault();
    navigator().popToRoot();
    createVault(QStringLiteral("Bob"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    navigator().popToRoot();
    // The vault pages synchronise on entry; the stories below wait for the same lock.
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    std::int64_t bobIndex = -1;
    for (const auto& vault : vaultListOrchestrator().persoVaults().values())
        if (vault->vaultIndex() != aliceIndex) bobIndex = vault->vaultIndex();
    const auto alice = personalVault<PersoVaultOrchestrator>(aliceIndex);
    const auto bob = personalVault<PersoVaultOrchestrator>(bobIndex);
    // Both orchestrators are used directly from here on, so a missing one has to end the test.
    ASSERT_TRUE(alice && bob);
    // Alice and Bob become contacts; Bob, without a password, leaves his data backup with Alice.
    const PhysicalDataTransferDTO invitation = runTask(alice->generateTrustedContactInvitation("Alice", "Bob", false));
    // Bob reads the contact's data out of the code of Alice's invitation, then accepts the
    // relationship with it. The data is kept, since its relationship identifier is needed again
    // for the restore.
    const TrustedContactData data = runTask(bob->retrieveContactDataFromPairingCode(invitation.physicalTransferCodes));
    runTask(bob->acceptTrustedContactRelationship(data, "Alice"));
    // Alice synchronises after each of Bob's steps, here after his acceptance and below after his
    // backup, before her vault is asked to act on it.
    runTask(alice->launchFullSynchro());
    // Alice is Bob's one contact, so the first entry is hers.
    runTask(bob->initDataBackupWithTrustedContact(bob->trustedContacts()[0].contactRelationshipID));
    runTask(alice->launchFullSynchro());
    // The code is made by Alice, the holder of the backup, and typed by the person who lost the
    // vault. Bob's own vault has no part in the restore.
    const QString code = QString::fromStdString(
        runTask(alice->sendContactDataBackupToRestore(data.contactRelationshipID)).physicalTransferCodes);
    ToastHost::current()->clearAll();

    openCreationWay("recoverVaultOption", "recoverVaultPage");
    typeOnTop(QStringLiteral("vaultNameField"), QStringLiteral("Bob again"));
    typeOnTop(QStringLiteral("transferCodeField"), code);
    QTest::keyClick(navigator().top()->findChild<QLineEdit*>(QStringLiteral("transferCodeField")), Qt::Key_Return);
    // The vault page is expected without a password dialog, because Bob's vault never had a master
    // password.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); }, 60s);
    ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_EQ(navigator().depth(), 2);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Vault Bob again created"))) << toastTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(navigator().top()->findChild<ElidedLabel*>(QStringLiteral("vaultTitle"))->fullText(), QStringLiteral("Bob again"));
    // Alice, Bob and "Bob again": the restored vault is added beside the original, which is still
    // in this process, and does not replace it.
    EXPECT_EQ(vaultListOrchestrator().persoVaults().values().size(), 3u);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using namespace std::chrono_literals;

// Built on the pairing fixture because a vault needs a second device before there is one to
// revoke, and that device is made by a real pairing.
class DeviceMenusTest : public PairingPagesTest {
protected:
    // The devices tab of the page shown.
    QWidget* devicesTab()
    {
        // The tab is searched within the top page, so that another vault's page would not be
        // clicked.
        QTest::mouseClick(navigator().top()->findChild<QWidget*>(QStringLiteral("vaultTab_devices")), Qt::LeftButton);
        return waitFor(QStringLiteral("vaultTab_devicesContent"));
    }

    QStringList deviceNames(QWidget* list)
    {
        // Reads the labels as they are at the moment of the call, so it can be polled while the
        // list fills. The list widget must still be alive, which is why the test fetches it again
        // where it may have been rebuilt.
        QStringList names;
        for (auto* label : list->findChildren<QLabel*>(QStringLiteral("deviceName"))) names << label->text();
        return names;
    }
};

TEST_F(DeviceMenusTest, AnotherDeviceIsRevokedFromItsMenuAfterConfirmationAndThisOneHasNoMenu)
{
    // The sending vault becomes the other device and "Laptop", joined below, the current one,
    // whose page is on top for the rest of the test.
    const QString code = publishFromNewVault(QStringLiteral("Home"), "Sender-long-master-password");
    navigator().popToRoot();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ToastHost::current()->clearAll();
    openPairingPage();
    typeOnTop(QStringLiteral("vaultNameField"), QStringLiteral("Laptop"));
    typeOnTop(QStringLiteral("transferCodeField"), code);
    QTest::mouseClick(navigator().top()->findChild<QAbstractButton*>(QStringLiteral("creationContinueButton")), Qt::LeftButton);
    ASSERT_NE(waitFor<PasswordDialog>(QStringLiteral("passwordDialog")), nullptr);
    type(QStringLiteral("passwordDialogField"), QStringLiteral("Sender-long-master-password"));
    click(QStringLiteral("passwordDialogContinue"));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); }, 120s);
    ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
    // The vault page synchronises on entry. Waiting for the end keeps the device list steady and
    // its toasts out of the later checks.
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    ToastHost::current()->clearAll();

    QWidget* list = devicesTab();
    spinUntil([&] { return deviceNames(list).size() == 2; });
    ASSERT_EQ(deviceNames(list).size(), 2);
    // The menu's object name continues after this prefix, so it is matched by its beginning. Two
    // devices and one menu mean that the current device offers no way to revoke itself.
    const auto menus = list->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^persoDeviceMenu_")));
    ASSERT_EQ(menus.size(), 1) << "this device has no menu";
    const auto actions = menus.front()->menu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.front()->text(), QStringLiteral("Revoke device"));

    // Cancelled: nothing changes and nothing is said.
    actions.front()->trigger();
    QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Revoke test-pc"));
    question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
    // Lets queued work run first, so that a revocation begun despite the cancelling could show
    // before the toasts are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_EQ(deviceNames(list).size(), 2);

    // A synchronisation may have rebuilt the list meanwhile: the menu is found again.
    list = devicesTab();
    const auto menusNow = list->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^persoDeviceMenu_")));
    // Fatal because the next line takes the first menu.
    ASSERT_EQ(menusNow.size(), 1);
    menusNow.front()->menu()->actions().front()->trigger();
    waitFor(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Done")); }, 60s);
    // The whole list is compared: one toast for the revocation and nothing beside it.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Done")});
    // Looked up again because the revocation may have replaced the list's widget.
    list = find(QStringLiteral("vaultTab_devicesContent"));
    spinUntil([&] { return deviceNames(list).size() == 1; });
    EXPECT_EQ(deviceNames(list).size(), 1);
    EXPECT_NE(list->findChild<QLabel*>(QStringLiteral("currentDeviceMark")), nullptr) << "this device stays";
    // With the other device gone, the one that remains is the current one, which has no menu.
    EXPECT_TRUE(list->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^persoDeviceMenu_"))).isEmpty());
}

}  // namespace
}  // namespace tessaly
