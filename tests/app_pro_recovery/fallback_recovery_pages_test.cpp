// A forgotten professional password brought back through the pages: the user starts a request,
// two trusted persons approve it on their approval page, and the user unlocks with the new
// password; refused and expired requests only offer to close (or restart).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"
#include "app/pages/shamir/shamir_approval_page.h"
#include "app/pages/vault/shamir_requests_banner.h"
#include "app/pages/vault_list/recovery_request_summary.h"
#include "app/pages/vault_list/status_tag.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "../app/app_test_support.h"
#include "pro_access_fixture.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "ui/l10n/language.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/nav/tab_nav.h"
#include "ui/widgets/toasts/toast_host.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/shamir_backup.h"
#include "vaults/shamir/shamir_hooks.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly::testing {
namespace {

// Drives the recovery pages in a real window against a local organisation server, finding widgets
// by object name and acting on them with clicks and keys. makeTeam leaves a locked vault whose
// password is split among colleagues; startRequest moves a request forward from the user's side
// and answerAs from a holder's, while runningView reads what the user's page shows. The answers
// pass through the server, so the tests press the refresh button before they expect a new state.
// The navigator's stack and the current vault are shared by these steps: answerAs pops its page
// and clears the current vault, which brings the user's page back on top. The last two tests
// measure the layout in a narrow window and feed the page's notifiers by hand.
constexpr const char* kNewPassword = "Brand new horse 2!";

class FallbackRecoveryPagesTest : public ProAccessTest {
protected:
    void SetUp() override
    {
        // An organisation of its own per test: each adds configurations that chain on the last one.
        organisation = std::make_unique<LocalOrganisationServer>();
        // The base set-up runs after the server is replaced, so whatever it does with the
        // organisation meets the new one.
        ProAccessTest::SetUp();
        installShamirHooks();
        window = std::make_unique<MainWindow>();
        window->resize(900, 800);
        window->show();
        // A bare widget serves as the home page, so the pages under test can be pushed without a
        // vault list beneath them.
        auto* home = new QWidget;
        home->setObjectName(QStringLiteral("homePage"));
        window->showApp(home);
        // The tests read toasts well after the action that raised them, so the toasts' clock is
        // scaled here, before the first one can appear.
        ToastHost::current()->setTimeScale(1000);
    }

    void TearDown() override
    {
        // The window goes first, so its pages are destroyed while what the base set up still
        // exists. Left to the fixture's destructor, it would outlive the base's TearDown.
        window.reset();
        ProAccessTest::TearDown();
    }

    // Returns the new vault's index and hands the address back through the second parameter: the
    // tests open vaults by index, but the organisation's configuration and the request's headline
    // name people by address.
    std::int64_t colleague(const std::string& name, std::string& email)
    {
        email = newEmail(name);
        return enrolUnlocked(email);
    }

    // The user, whose password is split among three colleagues (two shares needed), locked.
    struct Team {
        std::int64_t user;
        std::string userEmail;
        // The two arrays run in parallel: holderEmails[i] is the address of the vault holders[i].
        std::int64_t holders[3];
        std::string holderEmails[3];
    };
    // The order of the steps matters. The colleagues are enrolled first because the configuration
    // names them by address, the backup is then set up under that configuration, and the user's
    // vault is locked last, once the backup is reported as present.
    Team makeTeam()
    {
        Team team;
        team.user = colleague("user", team.userEmail);
        for (int i = 0; i < 3; ++i) team.holders[i] = colleague("holder" + std::to_string(i), team.holderEmails[i]);
        // Three shares exist, one per holder, and two are needed: a single approval is not enough,
        // and after two refusals just one share is left, below the minimum.
        addShamirConfig(team, "Recovery", 2);
        const auto user = realVault(team.user);
        runTask(setupShamirBackupSilently(user, false, true), std::chrono::seconds(30));
        // A fatal ASSERT returns without a value, so it cannot be used in a function that returns
        // a Team; a failure here is recorded and the test goes on.
        EXPECT_TRUE(shamirVaultState(user).hasShamirBackupNotifier.value());
        runTask(user->lock(nullptr));
        currentVault().setValue(std::nullopt);
        return team;
    }

    // The organisation's next configuration over the three holders.
    static void addShamirConfig(const Team& team, const char* name, int minShares)
    {
        boost::json::array holders;
        // With one share per holder, minShares is also the number of persons who must approve: 2
        // for "Recovery", 3 for "Stricter".
        for (const auto& email : team.holderEmails) holders.push_back({{"email", email}, {"nbShares", 1}});
        organisation->control("POST", "shamir-config",
                              {{"name", name}, {"minShares", minShares}, {"supportEmail", "help@example.com"},
                               {"creatorEmail", "admin@example.com"}, {"holders", std::move(holders)}});
    }

    Navigator& navigator() const { return *Navigator::root(); }
    // An empty stack gives an empty name, so a spinUntil condition can call this while pages come
    // and go.
    QString topPage() const { return navigator().top() ? navigator().top()->objectName() : QString(); }

    // Returns the first shown match or null, without waiting. The type filters as well as the
    // name, and Qt counts a widget as visible only if its ancestors are shown too, so one inside a
    // hidden page is not found.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        // Only what is shown: a rebuilt page leaves its old widgets behind until they are deleted.
        for (T* widget : window->findChildren<T*>(name)) {
            if (widget->isVisible()) return widget;
        }
        return nullptr;
    }

    // Polls find until it succeeds or the deadline passes. A timeout records a failure with the
    // widget's name but does not end the test: null comes back, which is why many callers assert
    // on the result before using it.
    template <class T = QWidget>
    T* waitFor(const QString& name, std::chrono::milliseconds deadline = std::chrono::seconds(30))
    {
        spinUntil([&] { return find<T>(name) != nullptr; }, deadline);
        T* widget = find<T>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // Waits for the button first, so a click can directly follow an action whose page or dialog is
    // still being built.
    void click(const QString& name) { clickAsUser(waitFor<QAbstractButton>(name), name); }

    void type(const QString& name, const QString& text)
    {
        auto* field = waitFor<QLineEdit>(name);
        // A fatal assertion in a helper leaves that helper alone; the test that called it carries
        // on with its next line. The same holds for startRequest and answerAs.
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->setFocus();
        field->clear();
        // The text goes in as key events, so the field reacts as it does to a user's typing.
        QTest::keyClicks(field, text);
    }

    // A snapshot of what the host holds now, without waiting. A toast that follows a server
    // exchange has to be awaited by polling this, and a toast from an earlier step may still be in
    // the list.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (ToastWidget* toast : ToastHost::current()->toasts()) texts << toast->text();
        return texts;
    }

    // What the running request view says: its state, and its buttons' texts (hidden ones left out).
    struct RunningView {
        QString state;
        QStringList buttons;
    };
    // Waits for the tag to show the expected state, then records what is really there. After a
    // timeout the returned state is the one on screen, or empty without a tag, so the caller's
    // comparison shows the difference. Callers that ignore the result use this purely as a wait.
    RunningView runningView(const QString& state)
    {
        // The tag of the request's block, as drawn (in capitals).
        auto stateText = [this] {
            auto* running = find(QStringLiteral("proVaultPasswordShamirRecovery"));
            // Each link of the chain may be missing while the page is being rebuilt; the condition
            // then sees an empty text and polls again.
            auto* details = running ? running->findChild<RecoveryRequestSummaryBlock*>() : nullptr;
            auto* tag = details ? details->findChild<StatusTag*>() : nullptr;
            return tag ? tag->text() : QString();
        };
        spinUntil([&] { return stateText() == state; });
        RunningView view;
        view.state = stateText();
        // The texts come out in the order of this list, not of the layout: an approved request
        // gives the finish button's text, then the abort button's.
        for (const char* name : {"fallbackRecoveryRestart", "fallbackRecoveryFinish", "fallbackRecoveryAbort"}) {
            if (auto* button = find<QPushButton>(QString::fromLatin1(name))) view.buttons << button->text();
        }
        return view;
    }

    // Starts a request from the page's "Start" (or "Restart") with the new password.
    void startRequest(const char* button)
    {
        click(QString::fromLatin1(button));
        spinUntil([&] { return topPage() == QStringLiteral("createMasterPasswordPage"); });
        ASSERT_EQ(topPage(), QStringLiteral("createMasterPasswordPage"));
        // Searched under the top page rather than the whole window, because the recovery page
        // beneath can carry a heading of the same name with another step number.
        auto* steps = navigator().top()->findChild<QLabel*>(QStringLiteral("recoveryStepsHeading"));
        ASSERT_NE(steps, nullptr) << "the recovery's steps above the new password";
        EXPECT_TRUE(steps->text().endsWith(QStringLiteral(" (1/3)")));
        EXPECT_NE(navigator().top()->findChild<QLabel*>(QStringLiteral("recoveryStepsWarning")), nullptr);
        type(QStringLiteral("masterPasswordField"), QString::fromLatin1(kNewPassword));
        type(QStringLiteral("repeatPasswordField"), QString::fromLatin1(kNewPassword));
        // Return in the second field submits the form, so no button is pressed.
        QTest::keyClick(find(QStringLiteral("repeatPasswordField")), Qt::Key_Return);
        // This waits for the page change alone. The request's state may arrive later, so callers
        // go on to wait for it themselves.
        spinUntil([&] { return topPage() == QStringLiteral("proVaultFallbackRecoveryPage"); });
    }

    // The holder answers the only pending request on the approval page, through its dialog.
    void answerAs(std::int64_t holder, bool approve, const std::string& requesterEmail)
    {
        // The approval page takes no argument: the holder is made the current vault before the
        // page is built, so that it shows this holder's requests.
        setCurrentVault(holder, true);
        navigator().push(new ShamirApprovalPage);
        auto* headline = waitFor<QLabel>(QStringLiteral("shamirRecoveryHeadline"));
        ASSERT_NE(headline, nullptr);
        EXPECT_TRUE(headline->text().contains(QString::fromStdString(requesterEmail)));
        click(approve ? QStringLiteral("shamirRecoveryApprove") : QStringLiteral("shamirRecoveryRefuse"));
        auto* dialog = waitFor<QDialog>(approve ? QStringLiteral("shamirApprovalDialog") : QStringLiteral("shamirDenialDialog"));
        ASSERT_NE(dialog, nullptr);
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("shamirDialogConfirm"));
        if (approve) {
            // The identity check gates the approval, both ways.
            auto* checked = dialog->findChild<QCheckBox*>(QStringLiteral("shamirIdentityChecked"));
            EXPECT_FALSE(confirm->isEnabled());
            checked->click();
            EXPECT_TRUE(confirm->isEnabled());
            checked->click();
            EXPECT_FALSE(confirm->isEnabled());
            // The box went on, then off; this third click leaves it on, so the confirm button is
            // enabled for the click that follows.
            checked->click();
        }
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The empty-list label marks the end of the exchange. It can appear because the holder has
        // a single pending item; with a second one this wait would time out.
        EXPECT_NE(waitFor<QLabel>(QStringLiteral("shamirNoPendingRequest")), nullptr) << "the answered request leaves the list";
        const QString approved = QStringLiteral(
            "You have successfully approved the request. Other trusted persons may still need to approve the request as well.");
        // Checks both directions: the toast must be there after an approval and absent after a
        // refusal. A refusal that follows an approval in the same test would therefore fail while
        // the earlier toast is still held.
        EXPECT_EQ(toastTexts().contains(approved), approve);
        // Uncovers the page that was on top before, which for the user's side is the recovery
        // page.
        navigator().pop();
        currentVault().setValue(std::nullopt);
    }

    std::unique_ptr<MainWindow> window;
};

// One request goes from start to unlock. The third holder opens a refusal and cancels it, so the
// two shares needed come from the first two holders.
TEST_F(FallbackRecoveryPagesTest, TwoTrustedPersonsApproveAndTheUserUnlocksWithTheNewPassword)
{
    const Team team = makeTeam();
    navigator().push(new ProVaultFallbackRecoveryPage(team.user));
    EXPECT_NE(waitFor(QStringLiteral("fallbackRecoveryStart")), nullptr);
    startRequest("fallbackRecoveryStart");
    RunningView pending = runningView(QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"));
    EXPECT_EQ(pending.state, QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"));
    EXPECT_EQ(pending.buttons, QStringList{QStringLiteral("Cancel the password recovery request")});
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("A new request has been initiated"))) << "no toast on the first start";
    // The heading counts along with the request: 1/3 while the new password is typed, 2/3 while
    // approvals are awaited, 3/3 once they suffice.
    EXPECT_TRUE(find<QLabel>(QStringLiteral("recoveryStepsHeading"))->text().contains(QStringLiteral("(2/3)")));

    // A refusal dialog cancelled sends nothing: the request is still there for the approvals.
    setCurrentVault(team.holders[2], true);
    navigator().push(new ShamirApprovalPage);
    click(QStringLiteral("shamirRecoveryRefuse"));
    auto* denial = waitFor<QDialog>(QStringLiteral("shamirDenialDialog"));
    ASSERT_NE(denial, nullptr);
    QTest::mouseClick(denial->findChild<QPushButton*>(QStringLiteral("shamirDialogCancel")), Qt::LeftButton);
    spinUntil([&] { return find(QStringLiteral("shamirDenialDialog")) == nullptr; });
    // One more turn of the event loop, so that a removal or toast already queued by the cancelled
    // dialog would show up in the two checks below.
    QCoreApplication::processEvents();
    EXPECT_NE(find(QStringLiteral("shamirRecoveryItem")), nullptr);
    EXPECT_TRUE(toastTexts().isEmpty());
    navigator().pop();
    currentVault().setValue(std::nullopt);

    answerAs(team.holders[0], true, team.userEmail);
    answerAs(team.holders[1], true, team.userEmail);
    // Both approval pages have been popped; were one still on top, the refresh click below would
    // not be aimed at the user's page.
    ASSERT_EQ(topPage(), QStringLiteral("proVaultFallbackRecoveryPage"));

    click(QStringLiteral("refreshRecoveryStatusButton"));
    const RunningView ready = runningView(QStringLiteral("PASSWORD RECOVERY APPROVED"));
    EXPECT_EQ(ready.buttons, (QStringList{QStringLiteral("Unlock my vault"), QStringLiteral("Cancel the password recovery request")}));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("recoveryStepsHeading"))->text().contains(QStringLiteral("(3/3)")));

    click(QStringLiteral("fallbackRecoveryFinish"));
    auto* dialog = waitFor(QStringLiteral("passwordDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("passwordDialogTitle"))->text(),
              QStringLiteral("Master password used to initiate the recovery request"));
    // The dialog wants the password typed in startRequest, not the forgotten one, so both places
    // use the same constant.
    type(QStringLiteral("passwordDialogField"), QString::fromLatin1(kNewPassword));
    click(QStringLiteral("passwordDialogContinue"));
    const auto user = realVault(team.user);
    // The unlock and its toast may come at different moments, so both are awaited together and
    // then checked apart, which shows after a timeout which one is missing.
    spinUntil([&] { return user->unlockedState() != nullptr && toastTexts().contains(QStringLiteral("Password saved")); },
              std::chrono::seconds(60));
    EXPECT_TRUE(user->unlockedState());
    EXPECT_TRUE(user->checkPassword(kNewPassword));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Password saved")));
    // The last answerAs left no current vault, so this value was set by the finish step.
    EXPECT_EQ(currentVault().value(), (CurrentVault{team.user, true}));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultPage"));

    // Neither password reached a log or a report.
    for (const std::string& secret : {std::string(kPassword), std::string(kNewPassword)}) {
        // The logs gathered so far are searched as a whole, so this check belongs at the end,
        // after the last use of the new password.
        for (const std::string& line : (*reporter)->logs) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& report : (*reporter)->reports) EXPECT_EQ(report.message.find(secret), std::string::npos) << report.message;
    }
}

// One vault passes through a refused request, its closing, a request that expires and a restart.
// Each stage needs the one before it: the start button is back only once the refused request is
// closed.
TEST_F(FallbackRecoveryPagesTest, ARefusedRequestOnlyClosesAndAnExpiredOneRestarts)
{
    const Team team = makeTeam();
    navigator().push(new ProVaultFallbackRecoveryPage(team.user));
    startRequest("fallbackRecoveryStart");
    runningView(QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"));

    // Two of three refuse: two shares can no longer be reached.
    answerAs(team.holders[0], false, team.userEmail);
    answerAs(team.holders[1], false, team.userEmail);
    click(QStringLiteral("refreshRecoveryStatusButton"));
    const RunningView refused = runningView(QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS"));
    EXPECT_EQ(refused.state, QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS"));
    EXPECT_EQ(refused.buttons, QStringList{QStringLiteral("Close the password recovery request")});
    EXPECT_EQ(find(QStringLiteral("remainingTime")), nullptr) << "no remaining time for a refused request";

    // Closing asks first; "No" keeps the request.
    click(QStringLiteral("fallbackRecoveryAbort"));
    auto* question = waitFor<QDialog>(QStringLiteral("confirmationDialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Do you really wish to close the recovery request?"));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("YES"));
    question->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // The first question must be gone before the next is looked up under the same name, or the old
    // dialog's button could be pressed instead.
    spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
    EXPECT_EQ(runningView(QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS")).state, QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS"));
    click(QStringLiteral("fallbackRecoveryAbort"));
    waitFor<QDialog>(QStringLiteral("confirmationDialog"))->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    EXPECT_NE(waitFor(QStringLiteral("fallbackRecoveryStart")), nullptr) << "the options again";
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Fallback recovery procedure cancelled.")));

    // A request that expires after a second: restart and close, never unlock.
    organisation->control("POST", "config", {{"recoveryLifetimeSeconds", 1}});
    // The one-second lifetime is set before this start, so the new request is created with it.
    startRequest("fallbackRecoveryStart");
    // A reference to the notifier itself, so each poll reads its latest value. The value is empty
    // while no status is known, hence the test for a value before the variant is looked into.
    const auto& status = shamirVaultState(realVault(team.user)).shamirRecoveryStatusNotifier;
    spinUntil([&] { return status.value() && std::holds_alternative<MissingShares>(*status.value()); });
    ASSERT_TRUE(status.value() && std::holds_alternative<MissingShares>(*status.value()));
    // Copied out, because the notifier may receive another status while the wait below spins.
    const std::optional<DateTime> expiry = std::get<MissingShares>(*status.value()).expiryDate;
    ASSERT_TRUE(expiry.has_value());
    // Waits for the request's own expiry rather than for a fixed second; a refresh pressed too
    // early would still find it pending.
    spinUntil([&] { return DateTime::now() > *expiry; });
    click(QStringLiteral("refreshRecoveryStatusButton"));
    const RunningView expired = runningView(QStringLiteral("PASSWORD RECOVERY REQUEST EXPIRED"));
    EXPECT_EQ(expired.state, QStringLiteral("PASSWORD RECOVERY REQUEST EXPIRED"));
    EXPECT_EQ(expired.buttons, (QStringList{QStringLiteral("Restart the password recovery"), QStringLiteral("Close the password recovery request")}));
    // Seven days (7 x 86400 seconds), set before the restart: under the one-second lifetime the
    // new request could expire before the pending state below is seen.
    organisation->control("POST", "config", {{"recoveryLifetimeSeconds", 604800}});
    startRequest("fallbackRecoveryRestart");
    // Restarting announces itself with this toast, whereas the first start of a request raises
    // none.
    spinUntil([&] { return toastTexts().contains(QStringLiteral("A new request has been initiated")); });
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("A new request has been initiated")));
    EXPECT_EQ(runningView(QStringLiteral("PASSWORD RECOVERY REQUEST PENDING")).state, QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"));
}

TEST_F(FallbackRecoveryPagesTest, AProtocolChangeOpensItsTabAndEachDecisionIsConfirmed)
{
    const Team team = makeTeam();
    // The same three holders with the minimum raised from 2 to 3, so the proposal has a single
    // line to strike: the old minimum.
    addShamirConfig(team, "Stricter", 3);
    const QString approved = QStringLiteral(
        "You have successfully approved this config change. Other trusted persons may still need to approve it as well.");
    const QString denied = QStringLiteral(
        "You have successfully denied approval of this config change. However, other trusted persons may still approve it.");

    // The vault page's banner opens the page.
    setCurrentVault(team.holders[0], true);
    registerShamirApprovalPage();
    // The banner has no parent and is not part of the window, so this pointer owns it and its
    // button is fetched directly: the click helper searches the window alone.
    std::unique_ptr<QWidget> banner(shamirBannerBox({.configChangesPending = true}));
    auto* show = banner->findChild<QPushButton*>(QStringLiteral("shamirBannerShowButton"));
    ASSERT_NE(show, nullptr);
    show->click();
    ASSERT_EQ(topPage(), QStringLiteral("shamirApprovalPage"));
    auto* page = qobject_cast<ShamirApprovalPage*>(navigator().top());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(waitFor(QStringLiteral("shamirConfigChangeItem")), nullptr);
    EXPECT_EQ(page->selectedTab(), ShamirApprovalPage::Tab::configChange) << "no recovery request: the change tab first";
    EXPECT_EQ(page->title(), QStringLiteral("Request linked to the fallback procedure"));
    auto* current = find(QStringLiteral("shamirCurrentConfig"));
    auto* proposal = find(QStringLiteral("shamirNewConfig"));
    ASSERT_TRUE(current && proposal);
    EXPECT_EQ(current->findChild<QLabel*>(QStringLiteral("shamirConfigTitle"))->text(), QStringLiteral("Fallback protocol Recovery"));
    EXPECT_EQ(proposal->findChild<QLabel*>(QStringLiteral("shamirConfigTitle"))->text(), QStringLiteral("Fallback protocol Stricter"));
    QStringList struck;
    for (auto* line : proposal->findChildren<QLabel*>(QStringLiteral("shamirStruckLine"))) struck << line->text();
    EXPECT_EQ(struck, QStringList{QStringLiteral("Minimum 2 trusted person(s) among 3 designated.")});
    QStringList holders;
    for (auto* line : proposal->findChildren<QLabel*>(QStringLiteral("shamirShareholderLine"))) holders << line->text();
    // Fatal, because the first element is read on the next line.
    ASSERT_EQ(holders.size(), 3);
    // The first line carries the first address sent by addShamirConfig, between a bullet set in
    // non-breaking spaces and the organisation's name.
    EXPECT_EQ(holders[0], QStringLiteral("\u00a0\u2022\u00a0") + QString::fromStdString(team.holderEmails[0]) + QStringLiteral(" - Tessaly Demo"));

    // A narrow window shows the short labels.
    window->resize(700, 800);
    spinUntil([&] {
        auto* tab = find<NavTab>(QStringLiteral("shamirRecoveryTab"));
        return tab && tab->shownText() == QStringLiteral("Pwd. recovery");
    });
    EXPECT_EQ(find<NavTab>(QStringLiteral("shamirConfigChangeTab"))->shownText(), QStringLiteral("Protocol change"));
    // The title shrinks to stay whole on one line.
    window->resize(360, 800);
    auto* title = page->findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    // The label's shown text equals its full text when nothing is cut off, and the resize takes
    // effect over later events, so this is polled.
    spinUntil([&] { return title->shownText() == title->fullText(); });
    EXPECT_EQ(title->shownText(), QStringLiteral("Request linked to the fallback procedure"));
    // The shrinking has a floor: even in a window 360 wide the title's font stays at 12 pixels or
    // more.
    EXPECT_GE(title->font().pixelSize(), 12);
    window->resize(900, 800);

    // Cancelled: nothing sent, nothing said.
    click(QStringLiteral("shamirConfigApprove"));
    auto* dialog = waitFor<QDialog>(QStringLiteral("shamirConfigApprovalDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("shamirDialogCancel")), Qt::LeftButton);
    // The next click opens a dialog with the same names, so this one has to be gone before its
    // confirm button is looked up.
    spinUntil([&] { return find(QStringLiteral("shamirConfigApprovalDialog")) == nullptr; });
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_NE(find(QStringLiteral("shamirConfigChangeItem")), nullptr);

    click(QStringLiteral("shamirConfigApprove"));
    click(QStringLiteral("shamirDialogConfirm"));
    EXPECT_NE(waitFor(QStringLiteral("shamirNoPendingRequest")), nullptr);
    EXPECT_TRUE(toastTexts().contains(approved));
    // The page stays open with nothing left to decide, and its title changes from the wording for
    // a pending change to the general one.
    EXPECT_EQ(page->title(), QStringLiteral("Fallback unlocking requests"));
    navigator().pop();

    // The first holder's approval settled that holder's item alone: the second still has the
    // change to decide and refuses it.
    setCurrentVault(team.holders[1], true);
    navigator().push(new ShamirApprovalPage);
    click(QStringLiteral("shamirConfigRefuse"));
    EXPECT_NE(waitFor(QStringLiteral("shamirConfigDenialDialog")), nullptr);
    click(QStringLiteral("shamirDialogConfirm"));
    EXPECT_NE(waitFor(QStringLiteral("shamirNoPendingRequest")), nullptr);
    EXPECT_TRUE(toastTexts().contains(denied));
}

// A window 420 wide: the forgotten-password page (its two ways, then a running request) and both
// tabs of the approval page fit it, in both languages; nothing scrolls sideways.
TEST_F(FallbackRecoveryPagesTest, AtFourHundredAndTwentyPixelsNothingScrollsSideways)
{
    // Held until the test ends, so the theme object exists while each page is measured.
    const AppTheme theme;
    const Team team = makeTeam();
    addShamirConfig(team, "Stricter", 3);
    // Measures the top page in both languages, then goes back to English because the tests wait
    // for English texts, such as the state given to runningView. The window is left 420 wide; a
    // caller that needs more room widens it again.
    const auto expectFits = [&](const char* what) {
        spinUntil([&] { return navigator().top() && navigator().top()->isVisible(); });
        for (const char* language : {"en", "fr"}) {
            Language::install(QString::fromLatin1(language));
            window->resize(420, 800);
            QCoreApplication::processEvents();
            // Qt does not make a window narrower than its minimum size, so the width is read back:
            // contents that need 450 pixels would give 450 here, and the scrolling check alone
            // would not reveal it.
            EXPECT_EQ(window->width(), 420) << what << " " << language << ": the window may be that narrow";
            EXPECT_EQ(sidewaysScrolling(navigator().top()), QStringList()) << what << " " << language;
        }
        Language::install(QStringLiteral("en"));
    };

    navigator().push(new ProVaultFallbackRecoveryPage(team.user));
    ASSERT_NE(waitFor(QStringLiteral("fallbackRecoveryStart")), nullptr);
    expectFits("the ways to recover");
    window->resize(900, 800);
    startRequest("fallbackRecoveryStart");
    runningView(QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"));
    expectFits("the running request");
    window->resize(900, 800);

    setCurrentVault(team.holders[0], true);
    auto* approvals = new ShamirApprovalPage;
    navigator().push(approvals);
    ASSERT_NE(waitFor(QStringLiteral("shamirRecoveryItem")), nullptr);
    expectFits("the recovery requests to approve");
    // With a recovery request pending the page opens on the recovery tab, so the change tab has to
    // be selected before it can be measured.
    approvals->selectTab(ShamirApprovalPage::Tab::configChange);
    ASSERT_NE(waitFor(QStringLiteral("shamirConfigChangeItem")), nullptr);
    expectFits("the protocol change to approve");
}

// Here the page is shown states set directly on its notifiers, so each combination of known, empty
// and failed can be checked without making the server produce it.
TEST_F(FallbackRecoveryPagesTest, EachSectionSaysWhatItKnowsAndFailsAlone)
{
    std::string email;
    const std::int64_t index = colleague("alone", email);
    const auto user = realVault(index);
    runTask(user->lock(nullptr));
    currentVault().setValue(std::nullopt);
    navigator().push(new ProVaultFallbackRecoveryPage(index));
    // The page's own fetches first: the organisation has no fallback protocol.
    EXPECT_NE(waitFor(QStringLiteral("protocolNotConfigured")), nullptr);
    // Both sections must have shown their first result before values are set by hand; a fetch that
    // ended later could overwrite them.
    EXPECT_NE(waitFor(QStringLiteral("deviceSectionTitle")), nullptr);

    // The fields are not in the order of the displayed line: {"Laptop", "desktop", "linux"} is
    // shown as "Laptop - linux - desktop".
    DeviceWithBackup laptop{"Laptop", "desktop", "linux"};
    DeviceWithBackup phone{"Phone", "mobile", "android"};
    struct Case {
        const char* what;
        // An empty vector means that the answer is known and there are no devices; no value at all
        // means that nothing is known, which is used with the error flag further down.
        std::optional<std::vector<DeviceWithBackup>> devices;
        bool failed;
        QString title;
        QStringList lines;
        QString explanation;
    };
    const Case cases[] = {
        {"none", std::vector<DeviceWithBackup>{}, false,
         QStringLiteral("Ouch, you have no device completely enrolled. This method is unfortunately unavailable."), {}, {}},
        {"one", std::vector{laptop}, false,
         QStringLiteral("Well done, you have enrolled another device to recover your password 📱"),
         {QStringLiteral("Laptop - linux - desktop")},
         QStringLiteral("The above device contains a recovery key for your vault. If you still can access it, start the password forgotten procedure from that device.")},
        {"two", std::vector{laptop, phone}, false,
         QStringLiteral("Well done, you have enrolled other devices to recover your password 📱"),
         {QStringLiteral("Laptop - linux - desktop"), QStringLiteral("Phone - android - mobile")},
         QStringLiteral("The above devices each contain a recovery key for your vault. If you still can access one of them, start the password forgotten procedure from that device.")},
    };
    for (const Case& c : cases) {
        user->devicesWithBackupNotifier.setValue(c.devices);
        user->devicesWithBackupErrorNotifier.setValue(c.failed);
        // The titles differ from case to case, so from the second case on a match proves that the
        // section was rebuilt with the new devices.
        spinUntil([&] {
            auto* title = find<QLabel>(QStringLiteral("deviceSectionTitle"));
            return title && title->text() == c.title;
        });
        QStringList lines;
        for (auto* line : window->findChildren<QLabel*>(QStringLiteral("deviceWithBackupLine")))
            if (line->isVisible()) lines << line->text();
        EXPECT_EQ(lines, c.lines) << c.what;
        auto* explanation = find<QLabel>(QStringLiteral("deviceSectionExplanation"));
        // A missing label counts as an empty explanation, which is what the case without devices
        // expects.
        EXPECT_EQ(explanation ? explanation->text() : QString(), c.explanation) << c.what;
    }

    // A failed device fetch says so; the protocol section is unaffected, and the other way round.
    user->devicesWithBackupNotifier.setValue(std::nullopt);
    user->devicesWithBackupErrorNotifier.setValue(true);
    spinUntil([&] { return find(QStringLiteral("deviceSectionTitle")) == nullptr; });
    // Failure labels are collected across the whole window, so equality with a one-entry list also
    // proves that the protocol section reports no failure.
    QStringList failures;
    for (auto* label : window->findChildren<QLabel*>(QStringLiteral("fallbackRecoveryFailure")))
        if (label->isVisible()) failures << label->text();
    EXPECT_EQ(failures, QStringList{QStringLiteral(
                            "The application encountered an issue when fetching your other authorized devices (probably an internet connection issue).")});
    EXPECT_NE(find(QStringLiteral("protocolNotConfigured")), nullptr);

    ShamirVaultState& state = shamirVaultState(user);
    state.shamirRecoveryStatusNotifier.setValue(std::nullopt);
    state.shamirRecoveryStatusErrorNotifier.setValue(true);
    // The devices are put back to a good state while the protocol's status fails, so exactly one
    // failure is expected again, this time from the other section.
    user->devicesWithBackupNotifier.setValue(std::vector{laptop});
    user->devicesWithBackupErrorNotifier.setValue(false);
    // Waits for both sections to change over; a list read between the two updates could hold the
    // old failure, both or neither.
    spinUntil([&] { return find(QStringLiteral("protocolNotConfigured")) == nullptr && find(QStringLiteral("deviceSectionTitle")) != nullptr; });
    failures.clear();
    for (auto* label : window->findChildren<QLabel*>(QStringLiteral("fallbackRecoveryFailure")))
        if (label->isVisible()) failures << label->text();
    EXPECT_EQ(failures, QStringList{QStringLiteral(
                            "The application encountered an issue when fetching your fallback recovery configuration (probably an internet connection issue).")});
    // Without a known recovery status the page offers no way to start a request.
    EXPECT_EQ(find(QStringLiteral("fallbackRecoveryStart")), nullptr);
}

}  // namespace
}  // namespace tessaly::testing
