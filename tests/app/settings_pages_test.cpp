// The settings a user reaches from the vault page, offscreen against the local personal server
// and the real stories: the master password, the auto-lock delay, the export, renaming, the
// screen-capture switch and the support form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <boost/json.hpp>

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "app/pages/settings/session_and_capture_preferences.h"
#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/pages/settings/vault_password_page.h"
#include "app/pages/settings/vault_settings_page.h"
#include "app/pages/support/contact_support_page.h"
#include "core/json_read.h"
#include "core/uri.h"
#include "host/engine_host.h"
#include "host/host_platform_channel.h"
#include "platform/http/proxied_request.h"
#include "platform/native/legal_urls.h"
#include "state/app/app_flags.h"
#include "platform/native/tessaly_platform.h"
#include "platform/native/tessaly_platform_channel.h"
#include "stories/import/import_export_vault.h"
#include "stories/preferences/autolock_preferences.h"
#include "stories/preferences/security_preferences.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using namespace std::chrono_literals;

// The host executable of this build answering the app's host channel, without session buses,
// for as long as it lives.
struct HostExecutable {
    // Keeps the channel from acting on the real system: starting a program reports failure, a
    // request to quit leaves the test process running, and an empty watcher means that no session
    // lock is listened to.
    static HostPlatformChannel::Options options()
    {
        HostPlatformChannel::Options options;
        options.startDetached = [](const QString&, const QStringList&) { return false; };
        options.quit = [] {};
        options.watchSessionLocks = {};
        return options;
    }

    // The messenger is shared by the whole process. This body runs after host and channel are
    // built, and the destructor's body runs before they are destroyed, so the messenger is set
    // only while there is a complete host behind it.
    HostExecutable() { TessalyPlatformChannel::setMessenger(&host); }
    ~HostExecutable() { TessalyPlatformChannel::setMessenger(nullptr); }

    // The channel is constructed on this host, so the host is declared first; in reverse order,
    // the channel is then destroyed before it.
    EngineHost host;
    HostPlatformChannel channel{host, options()};
};

// Receives what the desktop would open in a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList opened;

public slots:
    // QDesktopServices calls the handler by its name, so this has to be a slot of a class with
    // Q_OBJECT. That is also why the file includes its own moc output at the end.
    void open(const QUrl& url) { opened << url.toString(); }
};

// A personal vault and a professional one as the vault list describes them; none is opened.
PersistableVaultList personalAndProfessionalVaults()
{
    PersistableVaultList list = PersistableVaultList::defaultList();
    list.persoVaultList = {{1, "Personal"}};
    list.proVaultList = {ProVaultPublicDescription(3, "device-3", "ann@acme.example", ProVaultConfig{"Acme", false, std::nullopt},
                                                   "https://pro.acme.example", ProVaultDeviceMetadata{})};
    return list;
}

void describeVaults(const PersistableVaultList& list)
{
    // The raw list has to be set first, as the recomputation derives the list state from it. Tests
    // call this again with a changed list while a page is open.
    vaultListOrchestrator().setRawVaultList(list);
    vaultListOrchestrator().recomputeState();
}

// Adds the steps the settings tests share: creating a vault, going to its settings and password
// pages, defining a password, and locking then reopening. Several helpers use ASSERT, which on
// failure returns from the helper alone; a test that cannot go on without the step wraps the call
// in ASSERT_NO_FATAL_FAILURE. Lookups are often made on the navigator's top page, because a page
// that was popped may still exist for a while under the same widget names.
class SettingsPagesTest : public testing::VaultPagesTest {
protected:
    // A new personal vault without master password, its page shown.
    void createVaultWithoutPassword(const QString& name)
    {
        // Creating a vault brings up a proposal to define a password. It is declined here, and the
        // toasts are cleared so that tests can compare the whole list of toasts with what their
        // own actions produced.
        createVault(name);
        passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
        ToastHost::current()->clearAll();
    }

    void openVaultSettings()
    {
        // Waits for a running synchronisation to end, so the settings are not opened in the middle
        // of one.
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        click(QStringLiteral("vaultSettingsButton"));
        spinUntil([&] { return topPage() == QStringLiteral("vaultSettingsPage"); });
        ASSERT_EQ(topPage(), QStringLiteral("vaultSettingsPage"));
    }

    // Back to the vault page; the settings page is deleted as the event loop would.
    void leaveSettings()
    {
        navigator().pop();
        // Even a wait of zero processes events and deferred deletions, so a later lookup by name
        // does not find the widgets of the page just left.
        QTest::qWait(0);
    }

    // Settings rows are plain widgets, not buttons, so they get a real mouse event. Without a
    // position QTest would click the centre of the row; (8, 8) stays near its top left corner.
    void tap(const QString& name)
    {
        QWidget* row = waitFor(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    }

    void openVaultPassword()
    {
        openVaultSettings();
        tap(QStringLiteral("vaultPasswordRow"));
        spinUntil([&] { return topPage() == QStringLiteral("vaultPasswordPage"); });
        ASSERT_EQ(topPage(), QStringLiteral("vaultPasswordPage"));
    }

    // The vault list and the vault page are the two lowest pages. From the password page, opened
    // through the settings, the depth is 4 and two pops are made; on the vault page itself there
    // are none.
    void backToVaultPage()
    {
        while (navigator().depth() > 2) navigator().pop();
        ASSERT_EQ(topPage(), QStringLiteral("vaultPage"));
    }

    void definePasswordWithBiometricUnlock(const QString& password);
    // Waits for the sheet that offers biometric unlock and answers it with the password only.
    void declineBiometricUnlockOffer();

    // A switch that is missing from the top page counts as off, so this alone does not tell a
    // vault with biometric unlock turned off from one whose page has no biometry row.
    bool biometrySwitchIsOn() const
    {
        auto* shown = navigator().top()->findChild<SettingsSwitch*>(QStringLiteral("biometryRowSwitch"));
        return shown && shown->isOn();
    }

    // Looks at the top page only, so a widget of the same name on a page below does not count. The
    // result is false without a page, without such a widget, and when the widget or one of its
    // parents is hidden.
    bool shownOnTop(const QString& name) const
    {
        QWidget* page = navigator().top();
        QWidget* widget = page ? page->findChild<QWidget*>(name) : nullptr;
        return widget && widget->isVisible();
    }

    // Types the password twice on the definition page and submits it.
    void submitMasterPassword(const QString& password)
    {
        // Reaching this page can take a while when a current password has to be checked first,
        // hence the longer limit.
        spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); }, 60s);
        ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
        // On the page shown: the page of an earlier definition may not be deleted yet.
        QWidget* page = navigator().top();
        for (const char* field : {"masterPasswordField", "repeatPasswordField"}) {
            auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(field));
            ASSERT_NE(edit, nullptr);
            // The password is typed as key events, which the field treats as user editing; setText
            // would not emit textEdited.
            edit->setFocus();
            QTest::keyClicks(edit, password);
        }
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("masterPasswordSubmit")), Qt::LeftButton);
    }

    // The master password page, filled and submitted; waits for the toast.
    void chooseMasterPassword(const QString& password, const QString& toast = QStringLiteral("Password saved"))
    {
        // The helper's assertions return only from the helper; without this wrapper the wait below
        // would go on for a password that was never submitted.
        ASSERT_NO_FATAL_FAILURE(submitMasterPassword(password));
        // Until the story's own toast, which may say the password was not set.
        const auto told = [&] {
            for (const QString& text : toastTexts())
                if (text.startsWith(QStringLiteral("Password saved")) || text.startsWith(QStringLiteral("The password could not be set")))
                    return true;
            return false;
        };
        // Either outcome ends the wait, so a refused password fails at once instead of after two
        // minutes.
        spinUntil(told, 120s);
        // The wait matched the beginning of the text, this matches all of it: "Password saved. The
        // change will be synchronised later…" ends the wait but fails unless the caller passed
        // that very text.
        ASSERT_TRUE(toastTexts().contains(toast)) << toastTexts().join(QLatin1Char('|')).toStdString();
        // Leaves an empty list, so the toasts of the caller's next step can be compared exactly.
        ToastHost::current()->clearAll();
    }

    // Answers an open password dialog and waits until it closes.
    void answerPasswordDialog(const QString& password)
    {
        // Also serves a dialog that is already open, for instance after a wrong attempt. Return
        // submits the field, and since a wrong password leaves the dialog open, its closing is the
        // sign that the password was accepted.
        auto* dialog = waitFor<PasswordDialog>(QStringLiteral("passwordDialog"));
        ASSERT_NE(dialog, nullptr);
        type(QStringLiteral("passwordDialogField"), password);
        QTest::keyClick(find(QStringLiteral("passwordDialogField")), Qt::Key_Return);
        spinUntil([&] { return !find(QStringLiteral("passwordDialog")); }, 120s);
    }

    // From the vault page: locks, starts again and opens the vault with the password.
    void lockAndUnlockWith(std::int64_t index, const QString& password)
    {
        // The index is read by the caller before the restart and still names the same vault
        // afterwards, which is what lets one test follow a vault across several runs.
        lockAndRestart();
        ASSERT_NE(openPasswordDialog(index), nullptr);
        answerPasswordDialog(password);
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); }, 120s);
        ASSERT_EQ(topPage(), QStringLiteral("vaultPage")) << "the password opens the vault";
    }

    // From the vault page: locks, starts again and opens the vault, which asks no password.
    void lockAndOpenWithoutPassword(std::int64_t index)
    {
        lockAndRestart();
        click(QStringLiteral("vaultTile_%1").arg(index));
        // Ends on either outcome, so an unwanted password dialog is reported straight away by the
        // expectations below rather than by a wait that runs out.
        spinUntil([&] { return topPage() == QStringLiteral("vaultPage") || find(QStringLiteral("passwordDialog")); }, 120s);
        EXPECT_EQ(find(QStringLiteral("passwordDialog")), nullptr);
        EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));
    }

    // Searches inside the named dialog, since names such as "cancelButton" and "confirmButton" are
    // used by more than one dialog. Gives null when the dialog does not appear or has no such
    // button.
    QPushButton* dialogButton(const char* dialog, const char* button)
    {
        QWidget* shown = waitFor(QString::fromLatin1(dialog));
        return shown ? shown->findChild<QPushButton*>(QString::fromLatin1(button)) : nullptr;
    }
};

// Follows one vault through its password states: none, first, second, none again. The second
// password and the final state without one are proved by locking, restarting and opening the
// vault, since the buttons on the page tell only what the page believes.
TEST_F(SettingsPagesTest, DefineChangeAndRemoveTheMasterPasswordThenUnlockWithEachState)
{
    createVaultWithoutPassword(QStringLiteral("Home"));
    openVaultPassword();
    // Without a password: the explanation and the definition only.
    EXPECT_TRUE(shownOnTop(QStringLiteral("defineMasterPasswordButton")));
    for (const char* absent : {"editMasterPasswordButton", "removeMasterPasswordButton", "biometryRow", "forgottenPasswordConfig"})
        EXPECT_FALSE(shownOnTop(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(find<QLabel>(QStringLiteral("passwordExplanation"))->text().endsWith(
        QStringLiteral("your data can only be read from your devices.")));
    // The French reassurance says the same, not the opposite.
    Language::install(QStringLiteral("fr"));
    // The label is looked up on each pass rather than kept, so the test does not depend on whether
    // a change of language updates the label or replaces it.
    spinUntil([&] {
        auto* text = navigator().top()->findChild<QLabel*>(QStringLiteral("passwordExplanation"));
        return text && text->text().startsWith(QStringLiteral("Pour renforcer"));
    });
    EXPECT_TRUE(navigator().top()->findChild<QLabel*>(QStringLiteral("passwordExplanation"))->text().endsWith(
        QStringLiteral("vos données ne peuvent être lues que sur vos appareils.")));
    Language::install(QStringLiteral("en"));
    // Waits for the English text, not just for the button, so the click below lands on a page that
    // has finished changing language.
    spinUntil([&] { return shownOnTop(QStringLiteral("defineMasterPasswordButton")) &&
                           navigator().top()->findChild<QPushButton*>(QStringLiteral("defineMasterPasswordButton"))->text() ==
                               QStringLiteral("Define a master password"); });

    click(QStringLiteral("defineMasterPasswordButton"));
    chooseMasterPassword(QStringLiteral("first secret phrase"));
    // Having a password swaps the buttons: "define" goes away, "edit" and "remove" take its place.
    // The later steps read the vault's state from these buttons.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPasswordPage") && shownOnTop(QStringLiteral("removeMasterPasswordButton")); });
    EXPECT_TRUE(shownOnTop(QStringLiteral("editMasterPasswordButton")));
    EXPECT_FALSE(shownOnTop(QStringLiteral("defineMasterPasswordButton")));

    // A change asks the current password first; the wrong one keeps the dialog open.
    click(QStringLiteral("editMasterPasswordButton"));
    auto* dialog = waitFor<PasswordDialog>(QStringLiteral("passwordDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("passwordDialogTitle"))->text(),
              QStringLiteral("Type your master password to continue"));
    type(QStringLiteral("passwordDialogField"), QStringLiteral("not the phrase"));
    click(QStringLiteral("passwordDialogContinue"));
    // The error text is the sign that the attempt was checked. The dialog stays open, and the call
    // below answers that same dialog with the right password.
    spinUntil([&] { return find<QLabel>(QStringLiteral("passwordDialogError"))->text() == QStringLiteral("Wrong password"); }, 120s);
    EXPECT_EQ(find<QLabel>(QStringLiteral("passwordDialogError"))->text(), QStringLiteral("Wrong password"));
    answerPasswordDialog(QStringLiteral("first secret phrase"));
    chooseMasterPassword(QStringLiteral("second secret phrase"));

    spinUntil([&] { return topPage() == QStringLiteral("vaultPasswordPage"); });
    backToVaultPage();
    // Read while the vault page is shown, because the helper needs the index after it has locked
    // the vault and restarted.
    const std::int64_t index = onlyVault();
    ASSERT_NO_FATAL_FAILURE(lockAndUnlockWith(index, QStringLiteral("second secret phrase")));

    // Removal: cancelling the warning does nothing; confirming asks the password.
    openVaultPassword();
    click(QStringLiteral("removeMasterPasswordButton"));
    auto* warning = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Warning"));
    EXPECT_EQ(warning->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("CONTINUE"));
    warning->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("confirmationDialog")); });
    // Gives the cancelled action one more turn of the event loop, in which a password dialog or a
    // toast would appear if cancelling did not stop it.
    QTest::qWait(0);
    EXPECT_EQ(find(QStringLiteral("passwordDialog")), nullptr);
    EXPECT_TRUE(toastTexts().isEmpty());

    click(QStringLiteral("removeMasterPasswordButton"));
    dialogButton("confirmationDialog", "confirmButton")->click();
    answerPasswordDialog(QStringLiteral("second secret phrase"));
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Password removed")); }, 120s);
    // The whole list is compared, so a second toast, such as one about a failed synchronisation,
    // would fail here.
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Password removed")});
    spinUntil([&] { return shownOnTop(QStringLiteral("defineMasterPasswordButton")); });
    EXPECT_FALSE(shownOnTop(QStringLiteral("removeMasterPasswordButton")));

    // Without a password the vault opens without asking one.
    backToVaultPage();
    lockAndOpenWithoutPassword(index);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(reporter->reports.empty()) << reporter->reports.front().context;
    // Both passwords that were set, "first secret phrase" and "second secret phrase", contain this
    // fragment, so one search through the recorded logs covers the two of them.
    for (const std::string& line : reporter->logs) EXPECT_EQ(line.find("secret phrase"), std::string::npos) << line;
}

TEST_F(SettingsPagesTest, WithTheServerUnreachableAPasswordChangeIsSavedAndTheToastSaysSo)
{
    createVaultWithoutPassword(QStringLiteral("Cabin"));
    const std::int64_t index = onlyVault();
    // Set after the vault is created, so the creation still reaches the server. Nothing in the
    // test lifts the fault, and the removal further down expects the same "no internet connection"
    // ending as the definition.
    server->control("POST", "faults", {{"action", "drop"}, {"times", 0}});

    openVaultPassword();
    click(QStringLiteral("defineMasterPasswordButton"));
    chooseMasterPassword(QStringLiteral("offline secret phrase"),
                         QStringLiteral("Password saved. The change will be synchronised later: You have no internet connection."));
    spinUntil([&] { return shownOnTop(QStringLiteral("removeMasterPasswordButton")); });
    EXPECT_TRUE(shownOnTop(QStringLiteral("editMasterPasswordButton")));
    // The password the toast told of opens the vault.
    backToVaultPage();
    // The toast promised a saved password although the server was not reached; reopening the vault
    // after a restart shows that the local copy is the one that counts.
    ASSERT_NO_FATAL_FAILURE(lockAndUnlockWith(index, QStringLiteral("offline secret phrase")));

    openVaultPassword();
    click(QStringLiteral("removeMasterPasswordButton"));
    dialogButton("confirmationDialog", "confirmButton")->click();
    answerPasswordDialog(QStringLiteral("offline secret phrase"));
    // Keeps only the toasts that contain "remove", so an unrelated toast shown meanwhile neither
    // ends the wait nor enters the comparison below.
    spinUntil([&] { return !toastTexts().filter(QStringLiteral("remove")).isEmpty(); }, 120s);
    EXPECT_EQ(toastTexts().filter(QStringLiteral("remove")),
              QStringList{QStringLiteral("Password removed. The change will be synchronised later: You have no internet connection.")});
    spinUntil([&] { return shownOnTop(QStringLiteral("defineMasterPasswordButton")); });
    backToVaultPage();
    lockAndOpenWithoutPassword(index);
    for (const std::string& line : reporter->logs) EXPECT_EQ(line.find("secret phrase"), std::string::npos) << line;
}

TEST_F(SettingsPagesTest, AutolockChoicesAboveTheAllowedMaximumAreGreyedAndAChoiceIsStored)
{
    createVaultWithoutPassword(QStringLiteral("Desk"));
    openVaultSettings();
    // What a professional vault's organisation publishes: at most one hour.
    _initAutolockDelayState(std::nullopt, 3600, std::nullopt);
    // The maximum is applied to the list when the page reacts to the new state. The last entry is
    // the longest delay, so once it is disabled the limit has reached the choices.
    spinUntil([&] {
        auto* choice = find<QComboBox>(QStringLiteral("autolockDelayChoice"));
        return choice && !static_cast<QStandardItemModel*>(choice->model())->item(choice->count() - 1)->isEnabled();
    });
    auto* choice = find<QComboBox>(QStringLiteral("autolockDelayChoice"));
    ASSERT_NE(choice, nullptr);
    // A QComboBox uses a QStandardItemModel unless it is given another model; the cast is what
    // gives access to the enabled flag of each item.
    auto* model = static_cast<QStandardItemModel*>(choice->model());
    // The maximum itself is allowed: 1h is exactly 3600 seconds and stays enabled, while 3h, at
    // 10800, is the first entry above it.
    const std::vector<std::pair<QString, bool>> expected{
        {"0s", true}, {"30s", true}, {"45s", true}, {"1min", true}, {"3min", true}, {"5min", true},
        {"15min", true}, {"30min", true}, {"1h", true}, {"3h", false}, {"6h", false}, {"12h", false}};
    ASSERT_EQ(choice->count(), static_cast<int>(expected.size()));
    for (int row = 0; row < choice->count(); ++row) {
        EXPECT_EQ(choice->itemText(row), expected[row].first);
        EXPECT_EQ(model->item(row)->isEnabled(), expected[row].second) << expected[row].first.toStdString();
        // Row 7, counted from 0, is "30min", the delay that is also expected as the current choice
        // below.
        EXPECT_EQ(model->item(row)->data(Qt::FontRole).value<QFont>().weight() == QFont::DemiBold, row == 7)
            << "only the default delay is semi-bold";
    }
    EXPECT_EQ(choice->currentText(), QStringLiteral("30min"));

    // Choosing 5 minutes stores it for the vault: the next reading gives it back.
    choice->activated(5);
    // Row 5 is "5min", so the stored value is 5 × 60 = 300 seconds. The signal is emitted by hand
    // because QComboBox sends activated for a user's choice and not for a change made by code.
    spinUntil([] { return autolockDelayNotifier().value() == 300; });
    EXPECT_EQ(autolockDelayNotifier().value(), 300);
    // Another opening of the settings shows what was stored.
    autolockDelayNotifier().setValue(platformDefaultDuration);
    // The notifier was just put back to the default, so the "5min" expected on the reopened page
    // can come only from what was stored. The earlier choice pointer must not be used from here
    // on, as its page is deleted.
    leaveSettings();
    openVaultSettings();
    spinUntil([&] {
        auto* shown = find<QComboBox>(QStringLiteral("autolockDelayChoice"));
        return shown && shown->isVisible() && shown->currentText() == QStringLiteral("5min");
    });
    EXPECT_EQ(autolockDelayNotifier().value(), 300);

    // The session switch is stored the same way.
    click(QStringLiteral("autolockWithSessionRowSwitch"));
    spinUntil([] { return shouldAutolockWithSessionState().value(); });
    // Same method as for the delay: the state in memory is reset, and reopening the settings has
    // to bring the stored value back.
    shouldAutolockWithSessionState().setValue(false);
    leaveSettings();
    openVaultSettings();
    spinUntil([] { return shouldAutolockWithSessionState().value(); });
    spinUntil([&] { return find<SettingsSwitch>(QStringLiteral("autolockWithSessionRowSwitch"))->isOn(); });
    EXPECT_TRUE(find<SettingsSwitch>(QStringLiteral("autolockWithSessionRowSwitch"))->isOn());
}

// What the export asks of a vault: a professional one whose organisation forbids export, or a
// personal one with its rows, and maybe payment methods.
class ExportingVault : public ImportExportVault {
public:
    // The rows decide what kind of vault this is. Without a value it is a professional vault that
    // refuses export; with a vector, even an empty one, it is a personal vault that allows it.
    explicit ExportingVault(std::optional<std::vector<ExportStructure>> rows, bool paymentMethods = false)
        : m_rows(std::move(rows)), m_paymentMethods(paymentMethods)
    {
    }
    bool isPro() const override { return !m_rows; }
    bool allowedToExport() const override { return m_rows.has_value(); }
    // The export tests import nothing. These overrides complete the interface and finish at once
    // without touching data.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper) override { co_return 0; }
    QCoro::Task<> syncAfterImport() override { co_return; }
    bool hasUnsentEvents() const override { return false; }
    // A refusing vault gives an empty list rather than throwing, although the refusal is expected
    // before any rows are asked for.
    std::vector<ExportStructure> generateExport() const override { return m_rows.value_or(std::vector<ExportStructure>{}); }
    bool hasPaymentMethods() const override { return m_paymentMethods; }

private:
    std::optional<std::vector<ExportStructure>> m_rows;
    bool m_paymentMethods;
};

TEST_F(SettingsPagesTest, TheExportRefusalComesBeforeTheFormatQuestionAndCancellingStopsTheExport)
{
    createVaultWithoutPassword(QStringLiteral("Papers"));
    // The hooks are global, so a copy is kept: one member is put back midway and the whole set at
    // the end.
    const ImportExportHooks saved = importExportHooks();
    int saveDialogs = 0;
    // A coroutine lambda reads its captures from the lambda object, so that object has to outlive
    // the tasks it starts. It stays in the hooks until the end of the test, and the counter it
    // refers to lives as long as the test body.
    importExportHooks().saveFile = [&saveDialogs](std::string, std::string, std::string) -> QCoro::Task<std::optional<std::string>> {
        ++saveDialogs;
        co_return std::nullopt;
    };
    openVaultSettings();

    // The organisation forbids it: the refusal, and no format question.
    importExportHooks().currentVault = [] { return std::make_shared<ExportingVault>(std::nullopt); };
    tap(QStringLiteral("exportDataRow"));
    auto* refusal = waitFor(QStringLiteral("informationDialog"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("You are not allowed to export data. Contact your administrator."));
    // With the refusal on screen, the question about the format must not have been asked as well.
    EXPECT_EQ(find(QStringLiteral("exportFormatDialog")), nullptr);
    refusal->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("informationDialog")); });
    // From here the export works on the real vault created at the top, which is personal and may
    // be exported.
    importExportHooks().currentVault = saved.currentVault;

    // A personal vault: cancelling the format stops everything; a cancelled save says so.
    tap(QStringLiteral("exportDataRow"));
    dialogButton("exportFormatDialog", "cancelButton")->click();
    spinUntil([&] { return !find(QStringLiteral("exportFormatDialog")); });
    // Lets a save dialog or a toast appear if the cancelled export went on regardless; both checks
    // below would then fail.
    QTest::qWait(0);
    EXPECT_EQ(saveDialogs, 0);
    EXPECT_TRUE(toastTexts().isEmpty());

    tap(QStringLiteral("exportDataRow"));
    QWidget* formats = waitFor(QStringLiteral("exportFormatDialog"));
    ASSERT_NE(formats, nullptr);
    // The note is looked up inside the CSV row, as other settings rows carry a label with the same
    // object name.
    EXPECT_EQ(formats->findChild<QWidget*>(QStringLiteral("exportFormatCsv"))->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text(),
              QStringLiteral("(incompatible with Excel)"));
    QTest::mouseClick(formats->findChild<QWidget*>(QStringLiteral("exportFormatCsv")), Qt::LeftButton, {}, QPoint(8, 8));
    spinUntil([&] { return toastTexts().contains(QStringLiteral("No file selected")); });
    // One call in total: the refused export and the one cancelled at the format question never
    // reached the save dialog.
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("No file selected")});
    importExportHooks() = saved;
}

// After the export, a toast names the file written, then a dialog names the elements an import
// of the file would not give back as they are and says why, and says that payment methods are
// not exported when the vault holds any, in both languages.
TEST_F(SettingsPagesTest, TheExportNamesItsFileAndWhatItsImportWouldNotGiveBack)
{
    createVaultWithoutPassword(QStringLiteral("Papers"));
    const ImportExportHooks saved = importExportHooks();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("export.csv")).toStdString();
    // The path is captured by value and the lambda stays in the hooks, so the answer is the same
    // file in each case of the table.
    importExportHooks().saveFile = [path](std::string, std::string, std::string) -> QCoro::Task<std::optional<std::string>> {
        co_return std::optional<std::string>(path);
    };
    // Accounts whose columns are those of a secure code, among elements that come back.
    const std::vector<ExportStructure> mixed{{.name = "Mail", .username = "ann", .password = "pw"}, {.name = "Coffre", .password = "pw"},
                                             {.name = "Vide"}, {.name = "Pin", .password = "1234", .isSecureCode = true}};
    // The counterpart of the mixed list: an account with a name and a login comes back as an
    // account, so this list gives no warning about elements.
    const std::vector<ExportStructure> whole{{.name = "Mail", .username = "ann", .password = "pw"}};
    openVaultSettings();
    // Of the four mixed rows, two are named. "Coffre" has a name and a password but no login, and
    // "Vide" has just a name, so neither reads back as an account. "Mail" has a name and a login,
    // and "Pin" is a secure code with a name and a code.
    const QString english = QStringLiteral("The file is saved, but an import of it would not give back these 2 elements as they are: Coffre, Vide.\n\n"
                                           "An import reads an account back as an account only when it has a URL, a TOTP key, or a name and a login, "
                                           "and a secure code only when it has a name and a code.");
    const QString french = QStringLiteral("Le fichier est enregistr\u00e9, mais son import ne redonnerait pas ces 2 \u00e9l\u00e9ments tels quels\u00a0: Coffre, Vide.\n\n"
                                          "Un import ne relit un compte comme un compte que s'il a une URL, une cl\u00e9 TOTP, ou un nom et un pseudo, "
                                          "et un code s\u00e9curis\u00e9 que s'il a un nom et un code.");
    const QString englishPayments = QStringLiteral("Payment methods (cards, IBANs) are not exported: an import of the file would not give them back.");
    const QString frenchPayments =
        QStringLiteral("Les moyens de paiement (cartes, IBAN) ne sont pas export\u00e9s\u00a0: un import du fichier ne les redonnerait pas.");
    // The toast shows the path with the separators of the platform, so the expected text is
    // converted in the same way.
    const QString shownPath = QDir::toNativeSeparators(QString::fromStdString(path));
    // An empty message means that no dialog may follow the toast; the title is then not looked at.
    const struct {
        const char* language;
        const char* format;
        std::vector<ExportStructure> rows;
        bool paymentMethods;
        QString toast;
        QString title;
        QString message;
    } cases[] = {
        {"en", "exportFormatCsv", mixed, false, QStringLiteral("Export saved to ") + shownPath,
         QStringLiteral("Some elements will not come back as they are"), english},
        {"fr", "exportFormatJson", mixed, false, QStringLiteral("Export enregistr\u00e9 dans ") + shownPath,
         QStringLiteral("Certains \u00e9l\u00e9ments ne reviendront pas tels quels"), french},
        {"en", "exportFormatCsv", mixed, true, QStringLiteral("Export saved to ") + shownPath,
         QStringLiteral("Some elements will not come back as they are"), english + QStringLiteral("\n\n") + englishPayments},
        {"en", "exportFormatCsv", whole, true, QStringLiteral("Export saved to ") + shownPath,
         QStringLiteral("Some elements will not come back as they are"), QStringLiteral("The file is saved. ") + englishPayments},
        {"fr", "exportFormatCsv", whole, true, QStringLiteral("Export enregistr\u00e9 dans ") + shownPath,
         QStringLiteral("Certains \u00e9l\u00e9ments ne reviendront pas tels quels"),
         QStringLiteral("Le fichier est enregistr\u00e9. ") + frenchPayments},
        // Nothing left out: the toast alone.
        {"en", "exportFormatCsv", whole, false, QStringLiteral("Export saved to ") + shownPath, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.format + (c.paymentMethods ? " with payment methods" : ""));
        // Installed before the row is tapped, so that the toast and the dialog are both made in
        // the language of the case.
        Language::install(QString::fromLatin1(c.language));
        // The reference stays valid because the cases outlive the loop, and the saved hooks are
        // put back before they go. Each call makes a new vault with its own copy of the rows.
        importExportHooks().currentVault = [&c] { return std::make_shared<ExportingVault>(c.rows, c.paymentMethods); };
        ToastHost::current()->clearAll();
        tap(QStringLiteral("exportDataRow"));
        QWidget* formats = waitFor(QStringLiteral("exportFormatDialog"));
        ASSERT_NE(formats, nullptr);
        QTest::mouseClick(formats->findChild<QWidget*>(QString::fromLatin1(c.format)), Qt::LeftButton, {}, QPoint(8, 8));
        spinUntil([&] { return toastTexts().contains(c.toast); });
        EXPECT_EQ(toastTexts(), QStringList{c.toast});
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path))) << "told once the file is written";
        if (c.message.isEmpty()) {
            // An absence can be checked only when nothing is left to run; before that, a dialog
            // could still be on its way.
            waitIdle();
            EXPECT_EQ(find(QStringLiteral("informationDialog")), nullptr);
        } else {
            QWidget* told = waitFor(QStringLiteral("informationDialog"));
            ASSERT_NE(told, nullptr);
            EXPECT_EQ(told->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), c.title);
            EXPECT_EQ(told->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), c.message);
            told->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            // The next case waits for a dialog of the same name and would otherwise find this one.
            spinUntil([&] { return !find(QStringLiteral("informationDialog")); });
        }
        // All cases write to the same path. Without the removal, the check that the file exists
        // would pass on a file left by the case before.
        QFile::remove(QString::fromStdString(path));
    }
    Language::install(QStringLiteral("en"));
    importExportHooks() = saved;
}

TEST_F(SettingsPagesTest, TheRenameDialogTakesTheKeyboardEnterSavesAndEscapeCancels)
{
    createVaultWithoutPassword(QStringLiteral("Beta"));
    openVaultSettings();
    // The order matters. Escape comes first and leaves the vault as "Beta", which the second pass
    // expects to find selected in the field; after Return the name is "Gamma".
    const struct {
        Qt::Key key;
        QString heading;
    } cases[] = {
        {Qt::Key_Escape, QStringLiteral("Settings for vault Beta")},
        {Qt::Key_Return, QStringLiteral("Settings for vault Gamma")},
    };
    for (const auto& test : cases) {
        tap(QStringLiteral("renameVaultRow"));
        QWidget* dialog = waitFor(QStringLiteral("textEditionDialog"));
        ASSERT_NE(dialog, nullptr);
        // The caret in the name, which is selected: what the user types replaces it.
        auto* field = dialog->findChild<QLineEdit*>();
        // The dialog has to give the focus to the field by itself, as the test never clicks into
        // it. The keys below go to whatever widget has the focus, as a user's would.
        ASSERT_EQ(dialog->focusWidget(), field);
        EXPECT_EQ(field->selectedText(), QStringLiteral("Beta"));
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Gamma"));
        EXPECT_EQ(field->text(), QStringLiteral("Gamma"));
        QTest::keyClick(dialog->focusWidget(), test.key);
        spinUntil([&] { return !find(QStringLiteral("textEditionDialog")); });
        ASSERT_EQ(find(QStringLiteral("textEditionDialog")), nullptr);
        // The heading is updated after the dialog has closed, so it is waited for. In the Escape
        // case it already shows the expected text.
        spinUntil([&] { return find<QLabel>(QStringLiteral("vaultSettingsHeading"))->text() == test.heading; });
        EXPECT_EQ(find<QLabel>(QStringLiteral("vaultSettingsHeading"))->text(), test.heading);
    }
}

TEST_F(SettingsPagesTest, RenamingRefusesAnotherVaultsNameAndKeepsTheDialogSilentForTheSameName)
{
    createVaultWithoutPassword(QStringLiteral("Alpha"));
    // The second vault is created from a fresh start, which leaves "Alpha" in the list as the name
    // that is already taken.
    lockAndRestart();
    createVaultWithoutPassword(QStringLiteral("Beta"));
    openVaultSettings();
    EXPECT_EQ(find<QLabel>(QStringLiteral("vaultSettingsHeading"))->text(), QStringLiteral("Settings for vault Beta"));

    // A case with a field error is refused and keeps the dialog; one without is accepted and
    // closes it, with or without a toast.
    struct Case {
        QString typed;
        QString fieldError;  // empty: accepted
        QString toast;       // empty: none
        QString heading;
    };
    // "Gamma" comes last because it really renames the vault, while the two cases before it expect
    // the heading to stay on "Beta". Typing the vault's own name is accepted, but nothing changes
    // and no toast is shown.
    const std::vector<Case> cases{
        {QStringLiteral("Alpha"), QStringLiteral("Name \"Alpha\" is already used."), {}, QStringLiteral("Settings for vault Beta")},
        {QStringLiteral("Beta"), {}, {}, QStringLiteral("Settings for vault Beta")},
        {QStringLiteral("Gamma"), {}, QStringLiteral("Vault edited"), QStringLiteral("Settings for vault Gamma")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed.toStdString());
        tap(QStringLiteral("renameVaultRow"));
        QWidget* dialog = waitFor(QStringLiteral("textEditionDialog"));
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, test.typed);
        dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        if (!test.fieldError.isEmpty()) {
            // One turn of the event loop, in which the dialog would close if the name had been
            // accepted.
            QTest::qWait(0);
            ASSERT_NE(find(QStringLiteral("textEditionDialog")), nullptr) << "refused, the dialog stays";
            EXPECT_EQ(dialog->findChild<FreezeSafeTextFormField*>()->errorText(), test.fieldError);
            // A refused name leaves the dialog open, so it has to be cancelled before the common
            // wait for its closing below.
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        }
        spinUntil([&] { return !find(QStringLiteral("textEditionDialog")); });
        if (!test.toast.isEmpty()) spinUntil([&] { return toastTexts().contains(test.toast); });
        // When no toast is expected there is nothing to wait for, so this gives a stray one the
        // chance to show before the lists are compared.
        QTest::qWait(0);
        EXPECT_EQ(toastTexts(), test.toast.isEmpty() ? QStringList() : QStringList{test.toast});
        spinUntil([&] { return find<QLabel>(QStringLiteral("vaultSettingsHeading"))->text() == test.heading; });
        EXPECT_EQ(find<QLabel>(QStringLiteral("vaultSettingsHeading"))->text(), test.heading);
        ToastHost::current()->clearAll();
    }
}

TEST_F(SettingsPagesTest, DeletingFromTheSettingsReturnsToTheVaultListWithoutTheVault)
{
    // The vault has no password and exists only on this device, so the confirmation alone is
    // enough to delete it.
    createVaultWithoutPassword(QStringLiteral("Old"));
    openVaultSettings();
    tap(QStringLiteral("deleteVaultRow"));
    QWidget* confirmation = waitFor(QStringLiteral("confirmationDialog"));
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Remove this vault?"));
    EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever."));
    confirmation->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Vault and associated data deleted")); }, 60s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Vault and associated data deleted")});
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    // The list page may drop the tile a little later than the toast appears, so the tiles are
    // waited for separately.
    spinUntil([&] { return tileNames().isEmpty(); });
    EXPECT_TRUE(tileNames().isEmpty());
    EXPECT_FALSE(find(QStringLiteral("loadingOverlay"))->isVisible());
    // Nothing the vault screen showed looked for the vault once it was gone.
    std::vector<std::string> reported;
    // Collected as text and compared with an empty list, so that a failure prints each report with
    // its context instead of just a count.
    for (const auto& report : reporter->reports) reported.push_back(report.context + ": " + report.message);
    EXPECT_EQ(reported, std::vector<std::string>{});
}

TEST_F(SettingsPagesTest, OnThisDesktopTheCaptureSwitchSaysProtectionIsNotAvailable)
{
    createVaultWithoutPassword(QStringLiteral("Screens"));
    openVaultSettings();
    auto* row = find<SettingsRow>(QStringLiteral("screenCaptureRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title(), QStringLiteral("Prevent screenshots of Tessaly"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text(),
              QStringLiteral("Screen capture protection is not available on this system."));
    auto* control = find<SettingsSwitch>(QStringLiteral("screenCaptureRowSwitch"));
    // The switch is disabled as well as off. The row stays in place and its note gives the reason.
    EXPECT_FALSE(control->isEnabled());
    EXPECT_FALSE(control->isOn()) << "it never shows a protection that does nothing";
    // The row itself still receives the click; it must not open the question about the duration,
    // which would offer something that this system cannot do.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::qWait(0);
    EXPECT_EQ(find(QStringLiteral("screenCaptureDurationPicker")), nullptr);
}

TEST_F(SettingsPagesTest, WhereCapturesCanBeBlockedAllowingThemAsksForHowLong)
{
    // Overrides what the system reports and has to come before the settings page is opened, as the
    // page shows a disabled switch when there is no protection.
    setScreenCaptureProtectionAvailableForTesting(true);
    // The host executable of this build answers the protection requests.
    HostExecutable hostExecutable;
    createVaultWithoutPassword(QStringLiteral("Screens"));
    openVaultSettings();
    // Looked up at each call, so the test always reads the switch that is there now. On means that
    // captures are blocked, so allowing them turns it off.
    auto isOn = [&] { return find<SettingsSwitch>(QStringLiteral("screenCaptureRowSwitch"))->isOn(); };
    ASSERT_TRUE(isOn());

    // Cancelled: still protected, no toast.
    click(QStringLiteral("screenCaptureRowSwitch"));
    auto* picker = waitFor(QStringLiteral("screenCaptureDurationPicker"));
    ASSERT_NE(picker, nullptr);
    auto* durations = picker->findChild<QComboBox*>(QStringLiteral("screenCaptureDurationChoice"));
    EXPECT_EQ(durations->count(), 26);
    EXPECT_EQ(durations->currentText(), QStringLiteral("1 hour"));
    EXPECT_EQ(durations->itemText(0), QStringLiteral("5 minutes"));
    EXPECT_EQ(durations->itemText(25), QStringLiteral("24 hours"));
    picker->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return !find(QStringLiteral("screenCaptureDurationPicker")); });
    QTest::qWait(0);
    // Opening the picker and cancelling it must leave the switch on: the click asks a question and
    // does not yet change the protection.
    EXPECT_TRUE(isOn());
    EXPECT_TRUE(toastTexts().isEmpty());

    // Five minutes: allowed now; switching back ends the allowance at once.
    click(QStringLiteral("screenCaptureRowSwitch"));
    picker = waitFor(QStringLiteral("screenCaptureDurationPicker"));
    durations = picker->findChild<QComboBox*>(QStringLiteral("screenCaptureDurationChoice"));
    // Row 0 is "5 minutes". Setting the index by code is enough here, as the test then confirms
    // with the picker's own button.
    durations->setCurrentIndex(0);
    picker->findChild<QPushButton*>(QStringLiteral("validateButton"))->click();
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Screen capture temporarily allowed.")); });
    spinUntil([&] { return !isOn(); });
    EXPECT_FALSE(isOn());
    EXPECT_TRUE(ScreenCaptureStories::isAllowanceRunning());
    // Blocking captures again asks nothing: the same click that opened the picker before now ends
    // the allowance, without waiting for the five minutes to pass.
    click(QStringLiteral("screenCaptureRowSwitch"));
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Screen capture deactivated.")); });
    spinUntil([&] { return isOn(); });
    EXPECT_TRUE(isOn());
    EXPECT_FALSE(ScreenCaptureStories::isAllowanceRunning());
    EXPECT_TRUE(reporter->reports.empty()) << reporter->reports.front().context;
    // Withdraws the override. It is set through a free function and would otherwise decide what
    // later tests in this process see.
    setScreenCaptureProtectionAvailableForTesting(std::nullopt);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using namespace std::chrono_literals;

// Adds a view of what the local server received, so that the support tests can check the request
// itself and not just the toast.
class SupportPageTest : public SettingsPagesTest {
protected:
    // Sends a new request to the server at each call, so a test that looks at several fields keeps
    // the returned array. A base URL that does not parse throws from value().
    boost::json::array received() const
    {
        const TessalyApiResponse reply = runTask(
            ProxiedRequest::getForJSON(Uri::parse(server->baseUrl() + "/__test__/support-requests").value()));
        return json::read<json::Array>(json::parseObject(reply.body), "requests");
    }
};

TEST_F(SupportPageTest, TheFormValidatesThenSendsTheRequestWithTheNewestLogsWithinSixMebibytes)
{
    // Three days of big logs: together more than the request may carry.
    const std::string bigLog(2'500'000, 'x');
    // Three files of 2,500,000 bytes make 7,500,000, more than the limit of 6 × 1024 × 1024 =
    // 6,291,456. Two make 5,000,000 and fit, which is what the expectations at the end of the test
    // rest on.
    for (const char* day : {"v6-local-2026-01-01.log", "v6-local-2026-01-02.log", "v6-local-2026-01-03.log"}) {
        std::ofstream(stored(day), std::ios::binary) << bigLog;
    }
    createVaultWithoutPassword(QStringLiteral("Support"));
    openVaultSettings();
    tap(QStringLiteral("contactSupportRow"));
    spinUntil([&] { return topPage() == QStringLiteral("contactSupportPage"); });
    ASSERT_EQ(topPage(), QStringLiteral("contactSupportPage"));
    auto* page = find<ContactSupportPage>(QStringLiteral("contactSupportPage"));
    EXPECT_FALSE(find(QStringLiteral("supportVaultChoice"))->isVisible()) << "the current vault is the one concerned";
    // isHidden asks whether the widget itself was hidden, while isVisible would also depend on its
    // parents being shown.
    EXPECT_FALSE(find(QStringLiteral("supportSentContent"))->isHidden()) << "the form says what it sends";
    // The form changes its layout with the width: two columns at 1000 pixels, one at 800. Each
    // resize is followed by a wait, as the layout is not updated at once.
    window->resize(1000, 700);
    spinUntil([&] { return page->isTwoColumns(); });
    EXPECT_TRUE(page->isTwoColumns());
    window->resize(800, 700);
    spinUntil([&] { return !page->isTwoColumns(); });
    EXPECT_FALSE(page->isTwoColumns());

    auto* email = find<FreezeSafeTextFormField>(QStringLiteral("supportEmailField"));
    auto* message = find<QPlainTextEdit>(QStringLiteral("supportMessageField"));
    auto* messageError = find<QLabel>(QStringLiteral("supportMessageError"));
    EXPECT_EQ(email->text(), QString()) << "a personal vault gives no reply address";
    // An empty error means that the field must show none.
    struct Case {
        QString email;
        QString message;
        QString emailError;
        QString messageError;
    };
    // Both fields empty, then an address without a domain, then a valid address without a message.
    // The last two show that each field is judged on its own.
    const std::vector<Case> refused{
        {{}, {}, QStringLiteral("This field is required"), QStringLiteral("This field is required")},
        {QStringLiteral("jane@"), QStringLiteral("It froze"), QStringLiteral("Invalid email"), {}},
        {QStringLiteral("jane@example.org"), {}, {}, QStringLiteral("This field is required")},
    };
    for (const Case& test : refused) {
        SCOPED_TRACE(test.email.toStdString());
        email->setText(test.email);
        message->setPlainText(test.message);
        click(QStringLiteral("supportSubmitButton"));
        // Read right after the click with no wait between: the form has to be checked within the
        // click itself.
        EXPECT_EQ(email->errorText(), test.emailError);
        // A hidden error label counts as no error, whatever text it may still hold from an earlier
        // case.
        EXPECT_EQ(messageError->isVisible() ? messageError->text() : QString(), test.messageError);
    }
    // Gives a request that was started by mistake the chance to leave before the server is asked.
    QTest::qWait(0);
    EXPECT_TRUE(received().empty()) << "nothing leaves before the form is valid";

    email->setText(QStringLiteral("jane@example.org"));
    message->setPlainText(QStringLiteral("The vault does not open"));
    // The subject at row 1 is sent as "feature_request", which is checked in the body below.
    find<QComboBox>(QStringLiteral("supportSubjectChoice"))->setCurrentIndex(1);
    click(QStringLiteral("supportSubmitButton"));
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Email sent.")); }, 60s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Email sent.")});
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage")) << "every page above the vault page closed";

    const boost::json::array bodies = received();
    // One request exactly: the refused attempts sent nothing, and the valid one was not sent
    // twice.
    ASSERT_EQ(bodies.size(), 1u);
    const boost::json::object& body = bodies[0].as_object();
    EXPECT_EQ(body.at("emailObject"), "feature_request");
    EXPECT_EQ(body.at("emailAddress"), "jane@example.org");
    EXPECT_EQ(body.at("emailMessage"), "The vault does not open");
    std::size_t logBytes = 0;
    std::size_t logFiles = 0;
    // The files by name, each with its text.
    for (const auto& file : body.at("logs").as_object()) {
        ++logFiles;
        // Adds up the text of the files after parsing, so the escapes and punctuation of the JSON
        // around them are not part of the total.
        logBytes += file.value().as_string().size();
    }
    EXPECT_GE(logFiles, 2u) << "the newest files that fit";
    EXPECT_LE(logBytes, 6u * 1024 * 1024);
}

TEST_F(SupportPageTest, WithoutACurrentVaultTheFormAsksWhichVaultAndTheReplyAddressFollowsIt)
{
    PersistableVaultList list = personalAndProfessionalVaults();
    // The list has to be known before the page is pushed, as the choice of vaults is filled from
    // it. No vault is opened in this test, so there is no current one to use.
    describeVaults(list);
    navigator().push(new ContactSupportPage);
    auto* vaults = waitFor<QComboBox>(QStringLiteral("supportVaultChoice"));
    ASSERT_NE(vaults, nullptr);
    auto* email = find<FreezeSafeTextFormField>(QStringLiteral("supportEmailField"));
    ASSERT_EQ(vaults->count(), 2);
    EXPECT_EQ(vaults->itemText(0), QStringLiteral("Personal"));
    EXPECT_EQ(vaults->itemText(1), QStringLiteral("Acme - ann@acme.example"));
    // The first vault is selected from the start, so the form has a vault even if the user does
    // not touch the choice.
    EXPECT_EQ(find<ContactSupportForm>(QStringLiteral("contactSupportForm"))->selectedVault(), std::optional<std::int64_t>(1));

    email->setText(QStringLiteral("typed@example.org"));
    // The professional vault comes first and replaces the typed address with its own; going back
    // to the personal one, which has no address, empties the field instead of bringing the typed
    // text back.
    for (const auto& [row, address] : {std::pair{1, QStringLiteral("ann@acme.example")}, std::pair{0, QString()}}) {
        vaults->setCurrentIndex(row);
        // setCurrentIndex does not send activated, the signal for a choice made by the user, so
        // the test emits it.
        vaults->activated(row);
        EXPECT_EQ(email->text(), address);
    }

    // A single vault: nothing to ask.
    list.proVaultList.clear();
    describeVaults(list);
    // The page stays open while the list shrinks to one vault, so this also checks that the form
    // follows the list.
    spinUntil([&] { return !find(QStringLiteral("supportVaultChoice"))->isVisible(); });
    EXPECT_FALSE(find(QStringLiteral("supportVaultChoice"))->isVisible());
}

// A narrow window: the form wraps its texts and narrows its choices, so nothing is cut at the
// right, whatever the language and however long an entry of a choice.
TEST_F(SupportPageTest, OnANarrowWindowTheFormFitsTheWindowInEveryLanguage)
{
    // The professional vault is replaced by one with a very long address, because its title is an
    // entry of the vault choice and would set the width of the form if the choice were not
    // narrowed.
    PersistableVaultList list = personalAndProfessionalVaults();
    list.proVaultList = {ProVaultPublicDescription(3, "device-3", "a.very.long.address.of.someone@acme-corporation-international.example",
                                                   ProVaultConfig{"Acme", false, std::nullopt}, "https://pro.acme.example", ProVaultDeviceMetadata{})};
    describeVaults(list);
    // The tests' font is narrower than the app's: 320 pixels here is as tight as 420 in the app.
    window->resize(320, 700);
    for (const char* language : {"en", "fr"}) {
        Language::install(QString::fromLatin1(language));
        // A new page for each language, so that its first layout is made with the texts of that
        // language; it is popped again at the end of the pass.
        auto* page = new ContactSupportPage;
        navigator().push(page);
        spinUntil([&] { return page->isVisible(); });
        // Carries out the pending layout requests now, so the positions measured below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* scroll = page->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // The right edge of the visible area in window coordinates. Widgets at different depths
        // are mapped to the same coordinates, so their edges can be compared directly.
        const int right = scroll->viewport()->mapTo(window.get(), QPoint(scroll->viewport()->width(), 0)).x();
        QStringList cut;
        for (auto* widget : scroll->widget()->findChildren<QWidget*>()) {
            // One pixel of tolerance: with the edge at 320, a widget may end at 321 but not at
            // 322. Hidden widgets are left out, and those that are cut are listed by class and
            // name for the failure message.
            if (widget->isVisible() && widget->mapTo(window.get(), QPoint(widget->width(), 0)).x() > right + 1)
                cut << QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
        }
        EXPECT_EQ(cut, QStringList()) << language;
        navigator().pop();
    }
    Language::install(QStringLiteral("en"));
}

TEST_F(SettingsPagesTest, AProfessionalVaultCannotBeRenamedAndItsPasswordCanOnlyBeChanged)
{
    // The pages under test need only the description of the vaults and the current index, so the
    // professional vault does not have to exist or be opened.
    describeVaults(personalAndProfessionalVaults());

    struct Case {
        CurrentVault vault;
        QString heading;
        bool renamable;
    };
    // The personal case shows that the rename row does appear when allowed, so its absence in the
    // professional case means something.
    const Case cases[] = {
        {{1, false}, QStringLiteral("Settings for vault Personal"), true},
        {{3, true}, QStringLiteral("Settings for vault Acme - ann@acme.example"), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.heading.toStdString());
        setCurrentVault(test.vault.index, test.vault.isPro);
        navigator().push(new VaultSettingsScreen);
        spinUntil([&] { return shownOnTop(QStringLiteral("vaultSettingsHeading")); });
        EXPECT_EQ(find<QLabel>(QStringLiteral("vaultSettingsHeading"))->text(), test.heading);
        EXPECT_EQ(shownOnTop(QStringLiteral("renameVaultRow")), test.renamable);
        // These rows belong to both kinds of vault; the rename row is the one difference checked
        // here.
        for (const char* row : {"vaultPasswordRow", "autolockDelayRow", "autolockWithSessionRow", "secureClipboardRow",
                                "exportDataRow", "deleteVaultRow", "screenCaptureRow", "contactSupportRow", "releaseNotesRow"})
            EXPECT_TRUE(shownOnTop(QString::fromLatin1(row))) << row;
        EXPECT_FALSE(shownOnTop(QStringLiteral("shamirRequestsRow"))) << "not a holder of the fallback protocol";
        // Pops the page and lets it be deleted, so the next case does not find the heading of this
        // one.
        leaveSettings();
    }

    setCurrentVault(3, true);
    // Pushed directly, without going through the settings, with the vault set above as the current
    // one.
    navigator().push(new VaultPassword);
    spinUntil([&] { return shownOnTop(QStringLiteral("editMasterPasswordButton")); });
    EXPECT_TRUE(find<QLabel>(QStringLiteral("passwordExplanation"))->text().startsWith(QStringLiteral("Your master password is used")));
    for (const char* absent : {"removeMasterPasswordButton", "defineMasterPasswordButton", "differentPasswordWarning",
                               "forgottenPasswordConfig"})
        EXPECT_FALSE(shownOnTop(QString::fromLatin1(absent))) << absent;

    // Without a current vault the page shows nothing, not even its bar.
    currentVault().setValue(std::nullopt);
    // The page is still the top one when the current vault goes away; it has to react to the
    // change and empty itself.
    spinUntil([&] { return !shownOnTop(QStringLiteral("pageTitle")); });
    EXPECT_FALSE(shownOnTop(QStringLiteral("pageTitle")));
    EXPECT_FALSE(shownOnTop(QStringLiteral("editMasterPasswordButton")));
}

TEST_F(SettingsPagesTest, AnInstallerInstallOffersTheUpdateSearchWhoseFailureIsTold)
{
    // The rows differ between store and installer installs, so the test holds only for the latter.
    ASSERT_FALSE(TessalyPlatform::isStoreApp());
    navigator().push(new SettingsScreen);
    spinUntil([&] { return shownOnTop(QStringLiteral("checkForUpdatesRow")); });
    EXPECT_TRUE(shownOnTop(QStringLiteral("checkForUpdatesRow")));
    EXPECT_FALSE(shownOnTop(QStringLiteral("rateAppRow"))) << "rating is for store installs";
    EXPECT_EQ(find<QLabel>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Global settings"));

    // This system has no installer check to run: the row says where updates come from, with or
    // without the host executable.
    const std::size_t reportsBefore = reporter->reports.size();
    // The optional ends with each pass, so the host executable exists during the second pass alone
    // and its destructor takes the messenger away afterwards.
    for (const bool withHost : {false, true}) {
        std::optional<HostExecutable> hostExecutable;
        if (withHost) hostExecutable.emplace();
        tap(QStringLiteral("checkForUpdatesRow"));
        spinUntil([&] { return !toastTexts().isEmpty(); });
        EXPECT_EQ(toastTexts(),
                  QStringList{QStringLiteral("Tessaly is updated by the package manager or the installer it was installed with.")})
            << withHost;
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        ToastHost::current()->clearAll();
    }
    // Having no installer check is a normal answer for the user, not an error, so nothing may be
    // added to the reports in either pass.
    EXPECT_EQ(reporter->reports.size(), reportsBefore);

    // Where the installer has a check of its own (Windows): without the host executable it cannot
    // run and the user is told; with it, the installer's check runs and speaks for itself.
    setInstallerUpdateCheckAvailableForTesting(true);
    // The installer check is now said to exist, but no host executable is there to run it, so the
    // same tap gives the failure toast.
    tap(QStringLiteral("checkForUpdatesRow"));
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("The app update has failed.")});
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    ToastHost::current()->clearAll();
    {
        HostExecutable hostExecutable;
        // Counted again here, because the failed attempt above may have added a report of its own.
        const std::size_t reportsWithHost = reporter->reports.size();
        tap(QStringLiteral("checkForUpdatesRow"));
        spinUntil([] { return !loadingStateNotifier().value().isLoading; });
        // Success has no toast to wait for, so a short extra time is given in which a late one
        // would show.
        QTest::qWait(50);
        EXPECT_TRUE(toastTexts().isEmpty());
        EXPECT_EQ(reporter->reports.size(), reportsWithHost);
    }
    // Ends the override, which would otherwise stay in force for later tests in the process.
    setInstallerUpdateCheckAvailableForTesting(std::nullopt);
}

TEST_F(SettingsPagesTest, ReleaseNotesWithoutABrowserSaySoAndWithOneOpenTheProductPage)
{
    navigator().push(new SettingsScreen);
    spinUntil([&] { return shownOnTop(QStringLiteral("releaseNotesRow")); });
    // Offscreen, as on a system without a browser, the desktop opens nothing.
    tap(QStringLiteral("releaseNotesRow"));
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("No web browser could be opened to show the release notes.")});
    ToastHost::current()->clearAll();

    UrlCatcher browser;
    // Sends https addresses to the catcher's slot instead of a browser, from here until the
    // handler is unset.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    tap(QStringLiteral("releaseNotesRow"));
    // The address is opened during the tap itself, so the handler can go right after it. It has to
    // go before the catcher, a local object, is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(browser.opened, QStringList{QString::fromStdString(productWebsiteBaseUrl() + "resources/release-notes/app")});
    EXPECT_TRUE(toastTexts().isEmpty());
}

// This desktop's stand-in for the biometric device, for one test.
struct SoftwareBiometry {
    // Declared at the top of a test, so that the biometry is there before the vault and its pages
    // are created and stays until the test ends, also when an assertion stops it early.
    SoftwareBiometry()
    {
        qputenv("TESSALY_SOFTWARE_BIOMETRY", "1");
        isBiometryAvailable = true;
    }
    ~SoftwareBiometry()
    {
        // The flag gets its earlier value back, while the variable is removed altogether, also
        // when the test has changed its value meanwhile.
        isBiometryAvailable = before;
        qunsetenv("TESSALY_SOFTWARE_BIOMETRY");
    }
    // Initialised before the constructor's body sets the flag to true, so it holds the value from
    // before.
    bool before = isBiometryAvailable;
};

void SettingsPagesTest::declineBiometricUnlockOffer()
{
    const auto offered = [this] {
        // More than one sheet with this name can exist, as a closed one may still wait to be
        // deleted, so the visible one is picked.
        for (QWidget* sheet : window->findChildren<QWidget*>(QStringLiteral("biometrySheet")))
            if (sheet->isVisible()) return sheet;
        return static_cast<QWidget*>(nullptr);
    };
    spinUntil([&] { return offered() != nullptr; });
    QWidget* sheet = offered();
    ASSERT_NE(sheet, nullptr);
    // Declining takes two steps: the option for the password alone is selected, then confirmed
    // with the continue button.
    sheet->findChild<QAbstractButton*>(QStringLiteral("passwordOnlyOption"))->click();
    sheet->findChild<QAbstractButton*>(QStringLiteral("biometryContinueButton"))->click();
    spinUntil([&] { return offered() == nullptr; });
}

// Defines the password of a vault without one, then turns its biometric unlock on by the switch.
void SettingsPagesTest::definePasswordWithBiometricUnlock(const QString& password)
{
    openVaultPassword();
    EXPECT_FALSE(shownOnTop(QStringLiteral("biometryRow"))) << "no biometry without a password";
    click(QStringLiteral("defineMasterPasswordButton"));
    ASSERT_NO_FATAL_FAILURE(chooseMasterPassword(password));
    // The definition offers biometric unlock in a sheet: declined, the switch turns it on.
    ASSERT_NO_FATAL_FAILURE(declineBiometricUnlockOffer());
    spinUntil([&] { return topPage() == QStringLiteral("vaultPasswordPage") && shownOnTop(QStringLiteral("biometryRow")); });
    auto* control = navigator().top()->findChild<SettingsSwitch*>(QStringLiteral("biometryRowSwitch"));
    ASSERT_NE(control, nullptr);
    // Declining the sheet must leave biometric unlock off, which also makes sure that the click
    // below turns it on rather than off.
    EXPECT_FALSE(control->isOn());

    click(QStringLiteral("biometryRowSwitch"));
    // The first toast of either kind ends the wait, so a failed activation shows up in the
    // comparison below with its own text.
    spinUntil([&] { return !toastTexts().isEmpty(); }, 60s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Biometry activated")});
    spinUntil([&] { return biometrySwitchIsOn(); });
    ToastHost::current()->clearAll();
}

TEST_F(SettingsPagesTest, WithBiometricUnlockTheRemovalAsksNoPasswordAndTakesTheBiometryAway)
{
    SoftwareBiometry biometry;
    createVaultWithoutPassword(QStringLiteral("Finger"));
    ASSERT_NO_FATAL_FAILURE(definePasswordWithBiometricUnlock(QStringLiteral("finger secret phrase")));

    click(QStringLiteral("removeMasterPasswordButton"));
    dialogButton("confirmationDialog", "confirmButton")->click();
    // Waits for the toast or for a password dialog, so a password asked for by mistake fails at
    // once instead of after the limit.
    spinUntil([&] { return !toastTexts().isEmpty() || find(QStringLiteral("passwordDialog")); }, 120s);
    EXPECT_EQ(find(QStringLiteral("passwordDialog")), nullptr) << "the biometric check is enough";
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Password removed")});
    spinUntil([&] { return shownOnTop(QStringLiteral("defineMasterPasswordButton")); });
    // The biometric item protects the password, so with the password gone its row has to leave the
    // page too.
    EXPECT_FALSE(shownOnTop(QStringLiteral("biometryRow")));
}

TEST_F(SettingsPagesTest, APasswordChangeTheBiometricDeviceCannotTakeIsSavedAndBiometricUnlockIsTurnedOff)
{
    SoftwareBiometry biometry;
    createVaultWithoutPassword(QStringLiteral("Finger"));
    const std::int64_t index = onlyVault();
    ASSERT_NO_FATAL_FAILURE(definePasswordWithBiometricUnlock(QStringLiteral("finger secret phrase")));

    // The biometric device goes away: the change asks the password, then its item cannot follow.
    qputenv("TESSALY_SOFTWARE_BIOMETRY", "0");
    // The environment variable alone was changed, to "0"; isBiometryAvailable stays true as it was
    // set by the object above.
    click(QStringLiteral("editMasterPasswordButton"));
    answerPasswordDialog(QStringLiteral("finger secret phrase"));
    // chooseMasterPassword is not used here: it waits for "Password saved" and clears the toasts,
    // while this test is about the warning that takes the place of that toast.
    ASSERT_NO_FATAL_FAILURE(submitMasterPassword(QStringLiteral("second finger phrase")));
    const QString turnedOff = QStringLiteral("Biometry could not be updated with the new password and has been disabled");
    // One toast at a time: the warning follows "Password saved" in its place.
    spinUntil([&] { return toastTexts().contains(turnedOff); }, 120s);
    EXPECT_EQ(toastTexts(), QStringList{turnedOff});
    // The switch is read on the top page, so the password page has to be back first; a missing
    // switch would count as off.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPasswordPage") && !biometrySwitchIsOn(); });
    EXPECT_FALSE(biometrySwitchIsOn());
    // Biometric unlock is offered again, for the new password.
    ASSERT_NO_FATAL_FAILURE(declineBiometricUnlockOffer());

    backToVaultPage();
    // Losing biometric unlock must not cost the user the change: the new password opens the vault
    // after a restart.
    ASSERT_NO_FATAL_FAILURE(lockAndUnlockWith(index, QStringLiteral("second finger phrase")));
    for (const std::string& line : reporter->logs) EXPECT_EQ(line.find("finger phrase"), std::string::npos) << line;
}

TEST_F(SettingsPagesTest, TheForgottenPasswordSectionNeedsAPasswordAndAnAcceptedContact)
{
    // The procedure's stories as installed by the layer that holds them; none runs here.
    int calls = 0;
    // Both actions only count their calls, and the counter stays at 0 to the end: showing the
    // section must not start the procedure.
    ForgottenPasswordProcedureStories stories;
    stories.activate = [&calls](ForgottenPasswordProcedureStories::OnError, std::function<void()>,
                                std::function<QCoro::Task<std::optional<std::string>>()>) -> QCoro::Task<> {
        ++calls;
        co_return;
    };
    stories.deactivate = [&calls](std::string, ForgottenPasswordProcedureStories::OnError, std::function<void()>,
                                  std::function<QCoro::Task<bool>()>,
                                  ForgottenPasswordProcedureStories::OnError) -> QCoro::Task<> {
        ++calls;
        co_return;
    };
    // Installed before the password page is opened, so that the page finds the stories when it
    // decides whether to show the section.
    setForgottenPasswordProcedureStories(stories);
    createVaultWithoutPassword(QStringLiteral("Contacts"));
    openVaultPassword();
    EXPECT_FALSE(shownOnTop(QStringLiteral("forgottenPasswordConfig"))) << "nothing to back up without a password";

    click(QStringLiteral("defineMasterPasswordButton"));
    chooseMasterPassword(QStringLiteral("contact secret phrase"));
    // Defining a password is what brings the section up: the same vault had none of it a few lines
    // above.
    spinUntil([&] { return topPage() == QStringLiteral("vaultPasswordPage") && shownOnTop(QStringLiteral("forgottenPasswordConfig")); });
    ASSERT_TRUE(shownOnTop(QStringLiteral("forgottenPasswordConfig")));
    auto* heading = navigator().top()->findChild<QLabel*>(QStringLiteral("forgottenPasswordHeading"));
    auto* pageTitle = navigator().top()->findChild<QLabel*>(QStringLiteral("pageTitle"));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(pageTitle, nullptr);
    EXPECT_LE(heading->font().pixelSize(), pageTitle->font().pixelSize()) << "a section heading stays below the page title";
    EXPECT_EQ(navigator().top()->findChild<QLabel*>(QStringLiteral("forgottenPasswordState"))->text(),
              QStringLiteral("You cannot activate the password forgotten procedure because you don't have any trusted contact yet."));
    EXPECT_FALSE(shownOnTop(QStringLiteral("activateForgottenPasswordButton"))) << "no contact to give the backup to";
    EXPECT_EQ(calls, 0);
    // The stories refer to the local counter, so they are replaced by empty ones before it goes
    // out of scope.
    setForgottenPasswordProcedureStories({});
}

}  // namespace
}  // namespace tessaly

#include "settings_pages_test.moc"
