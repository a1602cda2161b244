// The account and code pages against the local personal server: create, edit, history and
// restore, the Enter key, a failed save.
#include <algorithm>
#include <set>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QTcpSocket>
#include <QUrl>

#include "../vault_pages_fixture.h"
#include "app/pages/accounts/internet_account_form.h"
#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/accounts/internet_account_tile_content.h"
#include "app/pages/accounts/password_generator_sheet.h"
#include "app/pages/accounts/password_history_page.h"
#include "app/pages/accounts/suggestion_chips.h"
#include "app/pages/accounts/totp_card.h"
#include "app/pages/accounts/totp_code.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/folders/folder_picker.h"
#include "app/pages/links/app_links_hub.h"
#include "app/pages/payments/credit_card_pages.h"
#include "app/pages/payments/iban_pages.h"
#include "app/pages/vault/vault_page.h"
#include "stories/clipboard/clipboard_stories.h"
#include "stories/folders/folder_stories.h"
#include "state/folder_tree/folder_trees.h"
#include "stories/strength/password_strength.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "support/oathtool.h"

namespace tessaly::testing {
namespace {

class AccountPagesTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        // As the program does at start-up: the account list rates every password.
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        setCopyToClipboard([copies = copies](std::optional<std::string> text, bool sensitive, std::function<void()>,
                                             std::function<void()> onSuccess) -> QCoro::Task<> {
            if (!text) co_return;
            copies->push_back(*text);
            (void)sensitive;
            onSuccess();
        });
        // Focus moves are read on the active window.
        QApplication::setActiveWindow(window.get());
        createVault(QStringLiteral("Home"));
        click(QStringLiteral("cancelButton"));
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        // The dialog took the activation with it.
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        setCopyToClipboard({});
        VaultPagesTest::TearDown();
        setPasswordStrengthEstimator(nullptr);
    }

    // Sends one request to the server's test endpoint.
    void serverFaults(const QByteArray& method, const QByteArray& body = {})
    {
        QTcpSocket socket;
        const QUrl url(QString::fromStdString(server->baseUrl()));
        socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(method + " /__test__/faults HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        while (socket.waitForReadyRead(5000)) socket.readAll();
    }

    std::vector<std::shared_ptr<const InternetAccountState>> accounts() const
    {
        const auto& list = internetAccountListState().value();
        return list ? std::vector<std::shared_ptr<const InternetAccountState>>(list->begin(), list->end())
                    : std::vector<std::shared_ptr<const InternetAccountState>>{};
    }

    // A new account with its title and one more field, saved and synchronised.
    void createAccount(const QString& title, const char* field, const QString& value)
    {
        openInternetAccountCreation();
        typeIn("titleFieldInput", title);
        typeIn(field, value);
        click(QStringLiteral("formSaveButton"));
        waitForToast(QStringLiteral("Account created"));
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    }

    // Saves the creation form; the vault's only account once it is synchronised, or nothing.
    std::shared_ptr<const InternetAccountState> saveTheOnlyAccount()
    {
        click(QStringLiteral("formSaveButton"));
        waitForToast(QStringLiteral("Account created"));
        spinUntil([&] { return accounts().size() == 1; });
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        return accounts().size() == 1 ? accounts().front() : nullptr;
    }

    QLineEdit* input(const char* name) const { return navigator().top()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    bool focused(const char* name) const { return window->focusWidget() && window->focusWidget() == input(name); }
    // Where the field lies in the window once the layouts have caught up.
    int topOf(const char* name) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return input(name)->mapTo(window.get(), QPoint()).y();
    }

    void press(const char* name, Qt::Key key = Qt::Key_Return)
    {
        QLineEdit* field = input(name);
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        QTest::keyClick(field, key);
    }

    void typeIn(const char* name, const QString& text)
    {
        QLineEdit* field = input(name);
        ASSERT_NE(field, nullptr) << name;
        typeOver(field, text);
    }

    // The entries the add-field menu offers now, by object name.
    QStringList addFieldEntries() const
    {
        auto* addField = navigator().top()->findChild<AddFieldButton*>();
        emit addField->entriesMenu()->aboutToShow();
        QStringList names;
        for (QAction* action : addField->entriesMenu()->actions()) names << action->objectName();
        return names;
    }

    void chooseAddFieldEntry(const QString& name) const
    {
        auto* addField = navigator().top()->findChild<AddFieldButton*>();
        emit addField->entriesMenu()->aboutToShow();
        for (QAction* action : addField->entriesMenu()->actions())
            if (action->objectName() == name) action->trigger();
    }

    QStringList chips(const char* row) const
    {
        auto* chipRow = navigator().top()->findChild<SuggestionChipRow*>(QString::fromLatin1(row));
        return chipRow && chipRow->isVisible() ? chipRow->chipTexts() : QStringList();
    }

    std::shared_ptr<std::vector<std::string>> copies = std::make_shared<std::vector<std::string>>();
};

TEST_F(AccountPagesTest, AddEditThenRestoreAnOlderPasswordFromTheHistory)
{
    openInternetAccountCreation();
    ASSERT_EQ(topPage(), QStringLiteral("internetAccountCreationPage"));
    spinUntil([&] { return focused("titleFieldInput"); });
    EXPECT_TRUE(focused("titleFieldInput")) << "the title takes the focus";
    EXPECT_EQ(navigator().top()->findChildren<FreezeSafeTextFormField*>(QRegularExpression(QStringLiteral("^urlField_"))).size(), 1);
    EXPECT_FALSE(find(QStringLiteral("folderField"))->isVisible()) << "a vault without folders";

    typeIn("titleFieldInput", QStringLiteral("Forum"));
    press("titleFieldInput");
    EXPECT_TRUE(focused("loginFieldInput")) << "Enter moves on in a creation";
    EXPECT_EQ(topPage(), QStringLiteral("internetAccountCreationPage"));
    typeIn("loginFieldInput", QStringLiteral("me@example.com"));
    press("loginFieldInput");
    EXPECT_TRUE(focused("passwordFieldInput"));
    typeIn("passwordFieldInput", QStringLiteral("first-Secret-1"));
    press("passwordFieldInput");
    EXPECT_TRUE(focused("urlFieldInput_0"));
    typeIn("urlFieldInput_0", QStringLiteral("https://forum.example"));
    // Every field filled in: Enter saves, as the button would.
    press("urlFieldInput_0");
    waitForToast(QStringLiteral("Account created"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    spinUntil([&] { return accounts().size() == 1; });
    ASSERT_EQ(accounts().size(), 1u);
    const std::string id = accounts().front()->id();
    EXPECT_EQ(accounts().front()->name(), "Forum");
    EXPECT_EQ(accounts().front()->login(), "me@example.com");
    EXPECT_EQ(accounts().front()->password(), "first-Secret-1");
    EXPECT_EQ(accounts().front()->urls(), std::vector<std::string>{"https://forum.example"});
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });

    openInternetAccountEdition(id);
    ASSERT_EQ(topPage(), QStringLiteral("internetAccountEditionPage"));
    EXPECT_EQ(input("titleFieldInput")->text(), QStringLiteral("Forum"));
    EXPECT_EQ(input("passwordFieldInput")->echoMode(), QLineEdit::Password);
    typeIn("passwordFieldInput", QStringLiteral("second-Secret-2"));
    press("titleFieldInput");
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "Enter submits an edition";
    waitForToast(QStringLiteral("Account edited"));
    spinUntil([&] { return !accounts().empty() && accounts().front()->password() == "second-Secret-2"; });
    ASSERT_EQ(accounts().front()->password(), "second-Secret-2");
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });

    // The opened tile: the password hidden, its history with the old one first.
    auto tileWindow = std::make_unique<InternetAccountTileContent>(id, currentVault().value()->index);
    InternetAccountTileContent* tile = tileWindow.get();
    tile->resize(700, 500);
    tile->show();
    spinUntil([&] { return tile->findChild<QLabel*>(QStringLiteral("passwordText")) != nullptr; });
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("passwordText"))->text(), QString(15, QChar(0x2022)));
    QTest::mouseClick(tile->findChild<QToolButton*>(QStringLiteral("passwordHistoryButton")), Qt::LeftButton);
    ASSERT_EQ(topPage(), QStringLiteral("passwordHistoryPage"));
    QList<PasswordHistoryTile*> history = navigator().top()->findChildren<PasswordHistoryTile*>();
    ASSERT_EQ(history.size(), 2);
    QTest::mouseClick(history[0]->findChild<QToolButton*>(QStringLiteral("historyEye")), Qt::LeftButton);
    QTest::mouseClick(history[1]->findChild<QToolButton*>(QStringLiteral("historyEye")), Qt::LeftButton);
    EXPECT_EQ(history[0]->shownPassword(), QStringLiteral("first-Secret-1"));
    EXPECT_EQ(history[1]->shownPassword(), QStringLiteral("second-Secret-2"));
    EXPECT_FALSE(history[1]->findChild<QToolButton*>(QStringLiteral("historyRestore"))->isEnabled()) << "the current password";
    QTest::mouseClick(history[0]->findChild<QToolButton*>(QStringLiteral("historyRestore")), Qt::LeftButton);
    waitForToast(QStringLiteral("Account edited"));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "the history page closes after the restore";
    EXPECT_EQ(tile->displayedPassword(), QStringLiteral("first-Secret-1"));
    spinUntil([&] { return !accounts().empty() && accounts().front()->password() == "first-Secret-1"; });
    EXPECT_EQ(accounts().front()->password(), "first-Secret-1");

    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("copyPasswordButton")), Qt::LeftButton);
    spinUntil([&] { return !copies->empty(); });
    EXPECT_EQ(*copies, std::vector<std::string>{"first-Secret-1"});
    for (const std::string& line : reporter->logs) {
        EXPECT_EQ(line.find("first-Secret-1"), std::string::npos) << line;
        EXPECT_EQ(line.find("second-Secret-2"), std::string::npos) << line;
    }
}

TEST_F(AccountPagesTest, AFailedCreationKeepsEveryValueAndSaveWorksAgain)
{
    openInternetAccountCreation();
    auto* form = navigator().top()->findChild<InternetAccountForm*>();
    typeIn("titleFieldInput", QStringLiteral("Shop"));
    typeIn("passwordFieldInput", QStringLiteral("pw-Shop-77"));
    auto* addField = navigator().top()->findChild<AddFieldButton*>();
    addField->entriesMenu()->aboutToShow();
    for (QAction* action : addField->entriesMenu()->actions())
        if (action->objectName() == QLatin1String("addUrlEntry")) action->trigger();
    ASSERT_EQ(form->urlFieldCount(), 2);
    typeIn("urlFieldInput_0", QStringLiteral("shop.example"));

    // The second address left empty: refused on submit only, under that field.
    click(QStringLiteral("formSaveButton"));
    auto* second = navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("urlField_1"));
    EXPECT_EQ(second->errorText(), QStringLiteral("Cannot have several empty urls."));
    typeIn("urlFieldInput_1", QStringLiteral("https://shop.example/account"));

    // A refusal of the server: an unreachable one would leave the creation kept in the data file,
    // saved. A revoked device says so, as the synchronisation does.
    serverFaults("POST", R"({"action":"error","status":200,"endpoint":"update-perso-vault-events",)"
                         R"("body":{"error":"device_revoked"},"times":0})");
    click(QStringLiteral("formSaveButton"));
    waitForToast(QStringLiteral("Your device was revoked. 1 change made on this device was not sent and never will be."));
    spinUntil([&] { return find<QPushButton>(QStringLiteral("formSaveButton"))->isEnabled(); });
    EXPECT_EQ(topPage(), QStringLiteral("internetAccountCreationPage"));
    const InternetAccountFormValues kept = form->values();
    EXPECT_EQ(kept.name, "Shop");
    EXPECT_EQ(kept.password, "pw-Shop-77");
    EXPECT_EQ(kept.urls, (std::vector<std::string>{"shop.example", "https://shop.example/account"}));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("formSaveButton"))->isEnabled());

    serverFaults("DELETE");
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    click(QStringLiteral("formSaveButton"));
    waitForToast(QStringLiteral("Account created"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    ASSERT_FALSE(accounts().empty());
    EXPECT_EQ(accounts().back()->name(), "Shop");
    // The story completes an address without a scheme.
    EXPECT_EQ(accounts().back()->urls(), (std::vector<std::string>{"https://shop.example", "https://shop.example/account"}));
}

TEST_F(AccountPagesTest, EditsSavedOnARevokedDeviceSayTheDeviceWasRevokedAndThatTheyWillNeverBeSent)
{
    createAccount(QStringLiteral("Shop"), "loginFieldInput", QStringLiteral("ann"));
    const std::string id = accounts().back()->id();
    struct English {
        ~English() { Language::install(QStringLiteral("en")); }
    } restore;
    Language::install(QStringLiteral("fr"));
    serverFaults("POST", R"({"action":"error","status":200,"endpoint":"update-perso-vault-events",)"
                         R"("body":{"error":"device_revoked"},"times":0})");
    openInternetAccountEdition(id);
    typeIn("titleFieldInput", QStringLiteral("Boutique"));
    typeIn("loginFieldInput", QStringLiteral("anne"));
    click(QStringLiteral("formSaveButton"));
    waitForToast(QStringLiteral(
        "Votre appareil a été révoqué. 2 modifications faites sur cet appareil n'ont pas été envoyées et ne le seront jamais."));
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Une erreur est survenue")));
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Compte modifié")));
    // Kept on this device, as the text says.
    EXPECT_EQ(accounts().back()->name(), "Boutique");
    serverFaults("DELETE");
}

TEST_F(AccountPagesTest, SuggestionsGeneratorKeyAndNoteHelpFillTheForm)
{
    createAccount(QStringLiteral("Mail"), "loginFieldInput", QStringLiteral("ann@example.com"));
    spinUntil([] { return !loginSuggestionsState().value().empty(); });

    openInternetAccountCreation();
    spinUntil([&] { return !chips("websiteSuggestions").isEmpty(); });
    EXPECT_EQ(chips("websiteSuggestions").size(), static_cast<qsizetype>(websiteListState().value().size()))
        << "every known site for an empty title";
    typeIn("titleFieldInput", QStringLiteral("GO"));
    spinUntil([&] { return chips("websiteSuggestions").size() < static_cast<qsizetype>(websiteListState().value().size()); });
    const QStringList matching = chips("websiteSuggestions");
    ASSERT_FALSE(matching.isEmpty());
    for (const QString& name : matching) EXPECT_TRUE(name.toLower().contains(QStringLiteral("go"))) << name.toStdString();
    typeIn("titleFieldInput", QStringLiteral("zzqx nothing"));
    spinUntil([&] { return chips("websiteSuggestions").isEmpty(); });
    EXPECT_FALSE(navigator().top()->findChild<SuggestionChipRow*>(QStringLiteral("websiteSuggestions"))->isVisible());
    typeIn("titleFieldInput", QStringLiteral("GO"));
    spinUntil([&] { return !chips("websiteSuggestions").isEmpty(); });
    QTest::mouseClick(navigator().top()->findChild<QPushButton*>(QStringLiteral("websiteChip_0")), Qt::LeftButton);
    const WebsiteConfig chosen = websitesMatching(websiteListState().value(), "go").front();
    EXPECT_EQ(input("titleFieldInput")->text().toStdString(), chosen.name);
    EXPECT_EQ(input("urlFieldInput_0")->text().toStdString(), chosen.url);

    // Logins: the vault's e-mail addresses, without one typed exactly (case counts).
    EXPECT_EQ(chips("loginSuggestions"), QStringList{QStringLiteral("ann@example.com")});
    typeIn("loginFieldInput", QStringLiteral("ann@example.com"));
    spinUntil([&] { return chips("loginSuggestions").isEmpty(); });
    typeIn("loginFieldInput", QStringLiteral("ANN@example.com"));
    spinUntil([&] { return !chips("loginSuggestions").isEmpty(); });
    QTest::mouseClick(navigator().top()->findChild<QPushButton*>(QStringLiteral("loginChip_0")), Qt::LeftButton);
    EXPECT_EQ(input("loginFieldInput")->text(), QStringLiteral("ann@example.com"));

    // A generated password goes into the field in clear, and the warning follows it.
    typeIn("passwordFieldInput", QStringLiteral("password"));
    auto* warning = navigator().top()->findChild<QLabel*>(QStringLiteral("passwordWarning"));
    EXPECT_FALSE(warning->text().isEmpty());
    QTest::mouseClick(navigator().top()->findChild<QToolButton*>(QStringLiteral("generatePasswordButton")), Qt::LeftButton);
    auto* sheet = waitFor<PasswordGeneratorSheet>(QStringLiteral("passwordGeneratorSheet"));
    ASSERT_NE(sheet, nullptr);
    const QString generated = sheet->value(0);
    QTest::mouseClick(sheet->findChild<ClickableArea*>(QStringLiteral("generatorRow_0")), Qt::LeftButton);
    spinUntil([&] { return input("passwordFieldInput")->text() == generated; });
    EXPECT_EQ(input("passwordFieldInput")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(warning->text(), QString()) << "a strong password has no warning";
    EXPECT_EQ(*copies, std::vector<std::string>{generated.toStdString()});

    // The key: typed on its own page, shown on the form, removed only once confirmed.
    EXPECT_EQ(addFieldEntries(), (QStringList{QStringLiteral("addUrlEntry"), QStringLiteral("addNoteEntry"), QStringLiteral("addTotpEntry")}));
    chooseAddFieldEntry(QStringLiteral("addTotpEntry"));
    spinUntil([&] { return topPage() == QStringLiteral("newTotpScanPage"); });
    click(QStringLiteral("validateTotpButton"));
    EXPECT_EQ(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("totpKeyField"))->errorText(),
              QStringLiteral("This field is required"));
    QLineEdit* key = input("totpKeyInput");
    key->setFocus();
    QTest::keyClicks(key, QStringLiteral("jbsw-y3dp EHPK 3pxp"));
    EXPECT_EQ(key->text(), QStringLiteral("jbsw y3dp EHPK 3pxp"));
    QTest::keyClick(key, Qt::Key_Return);
    spinUntil([&] { return topPage() == QStringLiteral("internetAccountCreationPage"); });
    auto* form = navigator().top()->findChild<InternetAccountForm*>();
    spinUntil([&] { return form->values().totp.has_value(); });
    ASSERT_TRUE(form->values().totp);
    EXPECT_EQ(form->values().totp->secret, "jbswy3dpEHPK3pxp");
    EXPECT_FALSE(addFieldEntries().contains(QStringLiteral("addTotpEntry")));
    click(QStringLiteral("deleteTotpButton"));
    waitFor(QStringLiteral("confirmationDialog"));
    click(QStringLiteral("cancelButton"));
    spinUntil([&] { return !find(QStringLiteral("confirmationDialog")) || !find(QStringLiteral("confirmationDialog"))->isVisible(); });
    EXPECT_TRUE(form->values().totp) << "cancelling keeps the key";
    click(QStringLiteral("deleteTotpButton"));
    waitFor(QStringLiteral("confirmationDialog"));
    click(QStringLiteral("confirmButton"));
    spinUntil([&] { return !form->values().totp; });
    EXPECT_TRUE(addFieldEntries().contains(QStringLiteral("addTotpEntry")));

    chooseAddFieldEntry(QStringLiteral("addNoteEntry"));
    EXPECT_EQ(addFieldEntries(), (QStringList{QStringLiteral("addUrlEntry"), QStringLiteral("addTotpEntry")}));
    chooseAddFieldEntry(QStringLiteral("addUrlEntry"));
    EXPECT_EQ(form->urlFieldCount(), 2);
    EXPECT_EQ(navigator().top()->findChild<QLineEdit*>(QStringLiteral("urlFieldInput_1"))->accessibleName(),
              QStringLiteral("Website address (URL) 2"));
    QTest::mouseClick(navigator().top()->findChild<QToolButton*>(QStringLiteral("removeUrlButton")), Qt::LeftButton);
    EXPECT_EQ(form->urlFieldCount(), 1);
    EXPECT_EQ(form->values().urls, std::vector<std::string>{chosen.url});
}

// A setup link pasted in the key field gives the link's key, which the account keeps and whose
// codes the tile shows; a link that holds no key is refused.
TEST_F(AccountPagesTest, APastedSetupLinkGivesItsKeyToTheAccountAndTheTileShowsItsCodes)
{
    if (oathtoolPath().isEmpty()) GTEST_SKIP() << "oathtool is not installed (scripts/install-deps installs it)";
    const QString link = QStringLiteral(
        "otpauth://totp/Banque:alice?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8&period=30&algorithm=SHA1&issuer=Banque");
    const TotpUrlDescriptor expected{.secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", .algorithm = "SHA1", .digits = 8, .period = 30};
    openInternetAccountCreation();
    typeIn("titleFieldInput", QStringLiteral("Banque"));
    chooseAddFieldEntry(QStringLiteral("addTotpEntry"));
    spinUntil([&] { return topPage() == QStringLiteral("newTotpScanPage"); });
    QLineEdit* key = input("totpKeyInput");
    key->setFocus();
    const auto paste = [&](const QString& text) {
        key->selectAll();
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(key, QKeySequence::Paste);
        EXPECT_EQ(key->text(), text);
    };
    paste(QStringLiteral("otpauth://hotp/Banque:alice?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&counter=1"));
    click(QStringLiteral("validateTotpButton"));
    ASSERT_EQ(topPage(), QStringLiteral("newTotpScanPage")) << "no key, nothing given to the form";
    EXPECT_EQ(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("totpKeyField"))->errorText(),
              QStringLiteral("Invalid format"));

    paste(link);
    QTest::keyClick(key, Qt::Key_Return);
    spinUntil([&] { return topPage() == QStringLiteral("internetAccountCreationPage"); });
    auto* form = navigator().top()->findChild<InternetAccountForm*>();
    spinUntil([&] { return form->values().totp.has_value(); });
    EXPECT_EQ(form->values().totp, expected);
    const auto saved = saveTheOnlyAccount();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->totp(), expected);

    constexpr std::int64_t now = 1797249612;
    setTotpTiming({[] { return now * 1000; }, 1.0});
    auto tile = std::make_unique<InternetAccountTileContent>(saved->id(), currentVault().value()->index);
    tile->show();
    spinUntil([&] { return tile->findChild<TotpCard*>() != nullptr; });
    auto* card = tile->findChild<TotpCard*>();
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("generateTotpButton")), Qt::LeftButton);
    EXPECT_EQ(card->shownCode().toStdString(), oathtoolTotp(expected.secret, "sha1", 8, 30, now));
    tile.reset();
    setTotpTiming({});
}

// The copied-password toast shows where no button is: Save stays in sight, and a click on it
// saves, on a narrow and a wide window, in both languages.
TEST_F(AccountPagesTest, TheCopiedPasswordToastLeavesSaveInSight)
{
    const AppTheme theme;
    const struct {
        const char* language;
        int width;
        const char* copied;
    } cases[] = {{"en", 420, "Password copied to clipboard"},
                 {"fr", 420, "Mot de passe copié dans le presse-papier"},
                 {"en", 1100, "Password copied to clipboard"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " at " + std::to_string(c.width));
        Language::install(QString::fromLatin1(c.language));
        // A window lower than the form: Save sits at its bottom, where toasts are asked for.
        window->resize(c.width, 480);
        openInternetAccountCreation();
        typeIn("titleFieldInput", QStringLiteral("Bank %1").arg(c.width));
        QTest::mouseClick(navigator().top()->findChild<QToolButton*>(QStringLiteral("generatePasswordButton")), Qt::LeftButton);
        auto* sheet = waitFor<PasswordGeneratorSheet>(QStringLiteral("passwordGeneratorSheet"));
        ASSERT_NE(sheet, nullptr);
        const QString generated = sheet->value(0);
        QTest::mouseClick(sheet->findChild<ClickableArea*>(QStringLiteral("generatorRow_0")), Qt::LeftButton);
        waitForToast(QString::fromUtf8(c.copied));
        spinUntil([&] { return input("passwordFieldInput")->text() == generated; });
        QCoreApplication::processEvents();

        auto* save = navigator().top()->findChild<QPushButton*>(QStringLiteral("formSaveButton"));
        ASSERT_NE(save, nullptr);
        ToastWidget* toast = ToastHost::current()->toasts().front();
        const QRect saveArea(save->mapTo(window.get(), QPoint()), save->size());
        const QRect toastArea(toast->mapTo(window.get(), QPoint()), toast->size());
        EXPECT_LT(saveArea.bottom(), window->height()) << "Save is on screen";
        EXPECT_FALSE(toastArea.intersects(saveArea))
            << "toast " << toastArea.y() << ".." << toastArea.bottom() << ", Save " << saveArea.y() << ".." << saveArea.bottom();
        EXPECT_GE(toastArea.top(), 0);
        clickAsUser(save, QStringLiteral("formSaveButton"));
        spinUntil([&] { return accounts().size() == static_cast<std::size_t>(&c - cases + 1); });
        ASSERT_EQ(accounts().size(), static_cast<std::size_t>(&c - cases + 1));
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    }
    Language::install(QStringLiteral("en"));
}

TEST_F(AccountPagesTest, TheFieldsStayWhereTheyAreWhileChipsAndStrengthFeedbackComeAndGo)
{
    openInternetAccountCreation();
    spinUntil([&] { return !chips("websiteSuggestions").isEmpty(); });
    const int title = topOf("titleFieldInput");
    const int login = topOf("loginFieldInput");
    const int password = topOf("passwordFieldInput");
    const int url = topOf("urlFieldInput_0");

    // Each step, as the user types or clicks: nothing under the chips or the feedback moves.
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"a title no site name holds: the site chips go", [&] { typeIn("titleFieldInput", QStringLiteral("zzqx nothing")); }},
        {"a title matching sites again: the chips come back", [&] { typeIn("titleFieldInput", QStringLiteral("go")); }},
        {"a weak password: warning and suggestions", [&] { typeIn("passwordFieldInput", QStringLiteral("password")); }},
        {"a strong password: no warning", [&] { typeIn("passwordFieldInput", QStringLiteral("k7#Vq9!zL2@wX4$e")); }},
        {"the password leaves the focus: the suggestions go", [&] { input("titleFieldInput")->setFocus(); }},
        {"back to a weak one", [&] { typeIn("passwordFieldInput", QStringLiteral("password")); }},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(topOf("titleFieldInput"), title) << step.what;
        EXPECT_EQ(topOf("loginFieldInput"), login) << step.what;
        EXPECT_EQ(topOf("passwordFieldInput"), password) << step.what;
        EXPECT_EQ(topOf("urlFieldInput_0"), url) << step.what;
    }
    EXPECT_TRUE(navigator().top()->findChild<QLabel*>(QStringLiteral("passwordSuggestions"))->isVisible())
        << "the feedback itself still shows";
}

// An account opened with a strong password has no feedback to show: its first weak keystroke must
// not push the fields under the password down all the same.
TEST_F(AccountPagesTest, AnEditionKeepsItsFieldsInPlaceWhenAStrongPasswordTurnsWeak)
{
    createAccount(QStringLiteral("Bank"), "passwordFieldInput", QStringLiteral("k7#Vq9!zL2@wX4$e"));
    spinUntil([&] { return accounts().size() == 1; });
    ASSERT_EQ(accounts().size(), 1u);

    openInternetAccountEdition(accounts().front()->id());
    ASSERT_EQ(topPage(), QStringLiteral("internetAccountEditionPage"));
    const int url = topOf("urlFieldInput_0");
    typeIn("passwordFieldInput", QStringLiteral("password"));
    auto* suggestions = navigator().top()->findChild<QLabel*>(QStringLiteral("passwordSuggestions"));
    EXPECT_TRUE(suggestions->isVisible()) << "a weak password shows its suggestions";
    EXPECT_EQ(topOf("urlFieldInput_0"), url);

    // Fewer suggestions in the room kept for more: they start at its top, right under the warning.
    typeIn("passwordFieldInput", QStringLiteral("abc"));
    ASSERT_TRUE(suggestions->isVisible());
    EXPECT_EQ(topOf("urlFieldInput_0"), url);
    const QImage image = suggestions->grab().toImage();
    const int paper = qGray(image.pixel(image.width() - 1, 0));
    int firstInked = image.height();
    for (int y = 0; y < image.height() && firstInked == image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < paper - 64) {
                firstInked = y;
                break;
            }
    EXPECT_LT(firstInked / image.devicePixelRatio(), suggestions->fontMetrics().height() / 2.0)
        << "room " << suggestions->height();
}

TEST_F(AccountPagesTest, OnAWideWindowTheFormStaysCentredAndNarrowWithSaveByItsFields)
{
    window->resize(1100, 720);
    const auto area = [&](QWidget* widget) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return QRect(widget->mapTo(window.get(), QPoint()), widget->size());
    };
    const struct {
        const char* what;
        std::function<void()> open;
        const char* lastField;
        bool fitsTheWindow;
    } forms[] = {
        {"a short form: Save right under its last field", [&] { openSecureCodeCreation(); }, "codeFieldInput", true},
        {"a form taller than the window: Save pinned in view", [&] { openInternetAccountCreation(); }, "urlFieldInput_0", false},
    };
    for (const auto& form : forms) {
        form.open();
        auto* save = navigator().top()->findChild<QPushButton*>(QStringLiteral("formSaveButton"));
        ASSERT_NE(save, nullptr) << form.what;
        spinUntil([&] { return save->isVisible(); });
        const QRect field = area(input(form.lastField));
        EXPECT_LE(field.width(), kMaxContentWidth) << form.what;
        EXPECT_LE(std::abs(field.center().x() - window->width() / 2), 16) << form.what << ": centred";
        const QRect button = area(save);
        EXPECT_TRUE(window->rect().contains(button)) << form.what;
        if (form.fitsTheWindow) {
            EXPECT_LE(button.top() - field.bottom(), 64) << form.what;
        }
        clickAsUser(save, QStringLiteral("formSaveButton"));
        navigator().pop();
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    }
}

TEST_F(AccountPagesTest, TheStrengthSuggestionsShowOnlyWhileThePasswordHasTheFocus)
{
    openInternetAccountCreation();
    typeIn("passwordFieldInput", QStringLiteral("password"));
    auto* suggestions = navigator().top()->findChild<QLabel*>(QStringLiteral("passwordSuggestions"));
    auto* warning = navigator().top()->findChild<QLabel*>(QStringLiteral("passwordWarning"));
    spinUntil([&] { return suggestions->isVisible(); });
    EXPECT_TRUE(suggestions->text().startsWith(QStringLiteral("Suggestions :\n- "))) << suggestions->text().toStdString();
    EXPECT_EQ(warning->text(), QStringLiteral("This is a very common password."));
    input("titleFieldInput")->setFocus();
    spinUntil([&] { return !suggestions->isVisible(); });
    EXPECT_FALSE(suggestions->isVisible());
    EXPECT_TRUE(warning->isVisible()) << "the warning stays";
}

TEST_F(AccountPagesTest, TheFolderFieldShowsOnlyWithFoldersAndStartsOnTheFolderGiven)
{
    openInternetAccountCreation();
    EXPECT_FALSE(navigator().top()->findChild<QWidget*>(QStringLiteral("folderField"))->isVisible());
    navigator().pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool created = false;
    CreateFolderRequest folder;
    folder.folderName = "Work";
    folder.parentID = "0_0";
    folder.onSuccess = [&created] { created = true; };
    runTask(storyCreateFolder(std::move(folder)), 60s);
    ASSERT_TRUE(created);
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    const FlatRows rows = flatFolderListState().value();
    ASSERT_TRUE(rows && rows->size() == 2);
    const std::string workId = (*rows)[1].element().id();

    openInternetAccountCreation(workId);
    auto* field = navigator().top()->findChild<FolderPickerFormField*>(QStringLiteral("folderField"));
    spinUntil([&] { return field->isVisible(); });
    EXPECT_EQ(field->selectedFolderId(), workId);
    EXPECT_EQ(field->field()->text(), QStringLiteral("Work"));
    typeIn("titleFieldInput", QStringLiteral("In a folder"));
    const auto inFolder = saveTheOnlyAccount();
    ASSERT_NE(inFolder, nullptr);
    EXPECT_EQ(inFolder->parentID(), workId);

    openSecureCodeCreation();
    field = navigator().top()->findChild<FolderPickerFormField*>(QStringLiteral("folderField"));
    spinUntil([&] { return field->isVisible(); });
    EXPECT_EQ(field->selectedFolderId(), "0_0") << "from the list: the root";
}

TEST_F(AccountPagesTest, OpeningAnAddressThatWouldExposeCredentialsAsksFirst)
{
    const ClipboardStoryHooks saved = clipboardStoryHooks();
    auto opened = std::make_shared<std::vector<std::string>>();
    clipboardStoryHooks().openExternally = [opened](std::string address) -> QCoro::Task<> {
        opened->push_back(std::move(address));
        co_return;
    };
    clipboardStoryHooks().isHttpBasicUrl = [](std::string) -> QCoro::Task<bool> { co_return true; };

    openInternetAccountCreation();
    typeIn("titleFieldInput", QStringLiteral("Router"));
    typeIn("loginFieldInput", QStringLiteral("admin"));
    typeIn("passwordFieldInput", QStringLiteral("router-Pass-9"));
    chooseAddFieldEntry(QStringLiteral("addUrlEntry"));
    typeIn("urlFieldInput_0", QStringLiteral("https://router.example/admin"));
    typeIn("urlFieldInput_1", QStringLiteral("http://admin:router-Pass-9@router.example/"));
    click(QStringLiteral("formSaveButton"));
    waitForToast(QStringLiteral("Account created"));
    spinUntil([&] { return accounts().size() == 1; });
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });

    // The tile on a page of the window, as the credential list shows it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tilePage"));
    auto* tile = new InternetAccountTileContent(accounts().front()->id(), currentVault().value()->index);
    (new QVBoxLayout(page))->addWidget(tile);
    navigator().push(page);
    spinUntil([&] { return tile->findChild<ClickableArea*>(QStringLiteral("urlCardText_1")) != nullptr; });
    const auto open = [&](const char* card) {
        QTest::mouseClick(tile->findChild<ClickableArea*>(QString::fromLatin1(card)), Qt::LeftButton);
        return waitFor(QStringLiteral("confirmationDialog"));
    };

    // HTTP Basic: the login and password would go into the address handed to the browser.
    QWidget* dialog = open("urlCardText_0");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text().startsWith(QStringLiteral("router.example asks")));
    click(QStringLiteral("cancelButton"));
    spinUntil([&] { return !opened->empty(); });
    EXPECT_EQ(*opened, std::vector<std::string>{"https://router.example/admin"}) << "declined: opened without credentials";

    // An http address carrying credentials: the Part's own warning; cancelling opens nothing.
    dialog = open("urlCardText_1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("You are about to open a web address containing sensitive information with an insecure protocol. Do you want to continue ?"));
    click(QStringLiteral("cancelButton"));
    QTest::qWait(50);
    EXPECT_EQ(opened->size(), 1u);
    open("urlCardText_1");
    click(QStringLiteral("confirmButton"));
    spinUntil([&] { return opened->size() == 2; });
    EXPECT_EQ(opened->back(), "http://admin:router-Pass-9@router.example/");
    clipboardStoryHooks() = saved;
}

TEST_F(AccountPagesTest, SecureCodeCreationAndAnUnchangedEditionThatShowsNoToast)
{
    openSecureCodeCreation();
    ASSERT_EQ(topPage(), QStringLiteral("secureCodeCreationPage"));
    click(QStringLiteral("formSaveButton"));
    EXPECT_EQ(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("codeTitleField"))->errorText(),
              QStringLiteral("This field is required"));
    EXPECT_EQ(navigator().top()->findChild<FreezeSafeTextFormField*>(QStringLiteral("codeField"))->errorText(),
              QStringLiteral("This field is required"));
    typeIn("codeTitleFieldInput", QStringLiteral("   "));
    press("codeTitleFieldInput");
    EXPECT_TRUE(focused("codeFieldInput"));
    typeIn("codeFieldInput", QStringLiteral("0042"));
    click(QStringLiteral("formSaveButton"));
    waitForToast(QStringLiteral("Code created"));
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    spinUntil([] {
        const auto& codes = secureCodeListState().value();
        return codes && codes->size() == 1;
    });
    const auto codes = secureCodeListState().value();
    ASSERT_TRUE(codes && codes->size() == 1);
    EXPECT_EQ((*codes)[0]->name(), "   ") << "blanks pass: only an empty title fails";
    EXPECT_EQ((*codes)[0]->code(), "0042");
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });

    ToastHost::current()->clearAll();
    openSecureCodeEdition((*codes)[0]->id());
    ASSERT_EQ(topPage(), QStringLiteral("secureCodeEditionPage"));
    EXPECT_EQ(input("codeFieldInput")->text(), QStringLiteral("0042"));
    press("codeFieldInput");
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Code edited")));
}

// A form's ways out (its back arrow, Escape) ask before throwing away what was changed in it, a
// generated password or an edited title alike; "Keep editing" stays with what was typed, "Discard"
// leaves without saving. A form left as it was closes at once.
TEST_F(AccountPagesTest, LeavingAChangedFormAsksToKeepEditingOrDiscard)
{
    createAccount(QStringLiteral("Forum"), "loginFieldInput", QStringLiteral("ann@example.com"));
    ASSERT_EQ(accounts().size(), 1u);
    const std::string forumId = accounts().front()->id();
    ToastHost::current()->clearAll();

    struct Form {
        const char* page;
        std::function<void()> open;
        // A change as the user makes it.
        std::function<void()> change;
    };
    const auto typing = [this](const char* field, const char* text) {
        return [this, field, text] { typeIn(field, QString::fromLatin1(text)); };
    };
    const std::vector<Form> forms = {
        {"internetAccountCreationPage", [] { openInternetAccountCreation(); },
         [this] {
             QTest::mouseClick(onTop<QToolButton>(QStringLiteral("generatePasswordButton")), Qt::LeftButton);
             auto* sheet = waitFor<PasswordGeneratorSheet>(QStringLiteral("passwordGeneratorSheet"));
             ASSERT_NE(sheet, nullptr);
             QTest::mouseClick(sheet->findChild<ClickableArea*>(QStringLiteral("generatorRow_0")), Qt::LeftButton);
             spinUntil([&] { return !input("passwordFieldInput")->text().isEmpty(); });
             ASSERT_FALSE(input("passwordFieldInput")->text().isEmpty());
         }},
        {"internetAccountEditionPage", [forumId] { openInternetAccountEdition(forumId); },
         typing("titleFieldInput", "Forum 2")},
        {"secureCodeCreationPage", [] { openSecureCodeCreation(); }, typing("codeTitleFieldInput", "Bike")},
        {"creditCardCreationPage", [] { openCreditCardCreation(); }, typing("cardTitleFieldInput", "Visa")},
        {"ibanCreationPage", [] { openIbanCreation(); }, typing("ibanTitleFieldInput", "Bank")},
    };
    // The ways out, from the form's first field.
    const std::vector<std::pair<const char*, std::function<void()>>> waysOut = {
        {"back arrow", [this] { clickOnTop(QStringLiteral("backButton")); }},
        {"Escape", [this] {
             QWidget* focused = QApplication::focusWidget();
             ASSERT_NE(focused, nullptr);
             ASSERT_TRUE(navigator().top()->isAncestorOf(focused));
             QTest::keyClick(focused, Qt::Key_Escape);
         }},
    };
    const auto question = [this] {
        auto* dialog = find<QWidget>(QStringLiteral("confirmationDialog"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    // The window active (a dialog took the activation with it), the keyboard on one of the form's
    // fields.
    const auto activate = [this] {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* page = navigator().top();
        if (!page->isAncestorOf(QApplication::focusWidget())) {
            // The page gives its first field the keyboard once shown, later on a loaded machine.
            for (QLineEdit* field : page->findChildren<QLineEdit*>()) {
                if (field->isVisible() && field->isEnabled()) {
                    field->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        spinUntil([page] { return page->isAncestorOf(QApplication::focusWidget()); });
    };
    const auto openOnTop = [this, &activate](const Form& form) {
        form.open();
        spinUntil([&] { return topPage() == QLatin1String(form.page) && navigator().top()->isVisible(); });
        ASSERT_EQ(topPage(), QLatin1String(form.page));
        activate();
    };
    for (const Form& form : forms) {
        for (const auto& [way, leave] : waysOut) {
            SCOPED_TRACE(std::string(form.page) + " by " + way);
            // Left as it was: gone at once.
            openOnTop(form);
            leave();
            spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
            EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
            EXPECT_EQ(question(), nullptr);

            openOnTop(form);
            form.change();
            activate();
            QWidget* changedPage = navigator().top();
            leave();
            spinUntil([&] { return question() != nullptr; });
            QWidget* asking = question();
            ASSERT_NE(asking, nullptr) << "a changed form asks";
            EXPECT_EQ(asking->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Discard your changes?"));
            asking->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            spinUntil([&] { return question() == nullptr; });
            EXPECT_EQ(navigator().top(), changedPage) << "Keep editing stays on the form";

            // The same way out again, and "Discard".
            activate();
            leave();
            spinUntil([&] { return question() != nullptr; });
            ASSERT_NE(question(), nullptr);
            question()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
            spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
            EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
        }
    }
    waitIdle();
    for (const char* saved : {"Account created", "Account edited", "Code created", "Credit card saved", "IBAN created"})
        EXPECT_FALSE(toastTexts().contains(QLatin1String(saved))) << saved;
    ASSERT_EQ(accounts().size(), 1u);
    EXPECT_EQ(accounts().front()->name(), "Forum");
    EXPECT_TRUE(!secureCodeListState().value() || secureCodeListState().value()->empty());
}

// A setup link opened while a changed form is open puts its own creation page over the form; once
// that page is saved, the way back to the vault page goes through the form, which asks as its back
// arrow does. A form left as it was goes at once; a lock with the question open still ends at the
// vault list.
TEST_F(AccountPagesTest, AnotherPageSavedOverAChangedFormAsksBeforeLeavingIt)
{
    const auto question = [this]() -> QWidget* {
        for (QWidget* dialog : window->findChildren<QWidget*>(QStringLiteral("confirmationDialog")))
            if (dialog->isVisible()) return dialog;
        return nullptr;
    };
    // Until the question is gone and what its answer started has run.
    const auto answer = [this, &question](const char* button) {
        question()->findChild<QPushButton*>(QLatin1String(button))->click();
        spinUntil([this] { return window->findChildren<QWidget*>(QStringLiteral("confirmationDialog")).isEmpty(); });
    };
    const auto openForm = [this](const QString& title) {
        openInternetAccountCreation();
        spinUntil([&] { return topPage() == QStringLiteral("internetAccountCreationPage"); });
        if (!title.isEmpty()) typeIn("titleFieldInput", title);
        return navigator().top();
    };
    const auto saveALinksAccountOver = [this](QWidget* form, const char* issuer) {
        appLinkPages().openInternetAccountCreation(TotpInitialData{issuer, "me", TotpUrlDescriptor::fromSecret("JBSWY3DPEHPK3PXP")});
        spinUntil([&] { return navigator().top() != form && topPage() == QStringLiteral("internetAccountCreationPage"); });
        ASSERT_EQ(input("titleFieldInput")->text(), QLatin1String(issuer));
        clickOnTop(QStringLiteral("formSaveButton"));
        spinUntil([&] { return std::ranges::any_of(accounts(), [&](const auto& a) { return a->name() == issuer; }); });
    };
    const auto titles = [this] {
        std::set<std::string> names;
        for (const auto& account : accounts()) names.insert(account->name());
        return names;
    };

    QWidget* form = openForm(QString());
    saveALinksAccountOver(form, "Bank");
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "a form left as it was goes with the page saved over it";
    EXPECT_EQ(question(), nullptr);

    form = openForm(QStringLiteral("Forum"));
    saveALinksAccountOver(form, "Shop");
    spinUntil([&] { return question() != nullptr; });
    ASSERT_NE(question(), nullptr) << "the changed form asks";
    EXPECT_EQ(navigator().top(), form);
    answer("cancelButton");
    EXPECT_EQ(navigator().top(), form) << "Keep editing stays on the form";
    EXPECT_EQ(input("titleFieldInput")->text(), QStringLiteral("Forum"));

    saveALinksAccountOver(form, "Mail");
    spinUntil([&] { return question() != nullptr; });
    ASSERT_NE(question(), nullptr);
    answer("confirmButton");
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    waitIdle();
    EXPECT_EQ(titles(), (std::set<std::string>{"Bank", "Mail", "Shop"})) << "the links' accounts saved, the discarded form not";

    form = openForm(QStringLiteral("Forum"));
    saveALinksAccountOver(form, "Club");
    spinUntil([&] { return question() != nullptr; });
    ASSERT_NE(question(), nullptr);
    waitIdle();
    find<VaultScreen>(QStringLiteral("vaultPage"))->doLogout();
    spinUntil([&] { return topPage() == QStringLiteral("vaultListPage"); });
    if (question()) answer("confirmButton");
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage")) << "a lock goes through the question";
    EXPECT_EQ(navigator().depth(), 1);
}

}  // namespace
}  // namespace tessaly::testing
