// The pieces of the fallback recovery screens that need no server: a configuration compared with
// the one it replaces, the steps of a recovery, the state of a running request, and the approval
// dialog's identity check.
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"
#include "app/pages/shamir/config_change_to_approve.h"
#include "app/pages/shamir/shamir_approval_page.h"
#include "app/pages/vault_list/recovery_request_summary.h"
#include "app_test_support.h"
#include "ui/l10n/language.h"

namespace tessaly {
namespace {

ShamirShareholderFootprint holder(std::int64_t vaultId, const char* bank = "bank-a")
{
    ShamirShareholderFootprint shareholder;
    shareholder.vaultId = vaultId;
    shareholder.vaultBankPublicId = bank;
    // One share per person, so a minimum number of shares can be read as a number of people
    // throughout these tests.
    shareholder.nbShares = 1;
    return shareholder;
}

// The creator's e-mail is not set here; a test that needs it fills it in afterwards. Since the
// support address has a default, two configurations differ in it only when a caller passes
// another.
ShamirConfigFootprint config(const char* name, std::int64_t minShares, std::vector<ShamirShareholderFootprint> holders,
                             const char* support = "help@example.com")
{
    ShamirConfigFootprint footprint;
    footprint.configName = name;
    footprint.createdAt = DateTime::utc(2026, 3, 4, 10, 30);
    footprint.minShares = minShares;
    footprint.supportEmail = support;
    footprint.shareholders = std::move(holders);
    return footprint;
}

QStringList labelTexts(const QWidget* widget, const QString& name = {})
{
    QStringList texts;
    // The search goes through all descendants, not just direct children, and also finds labels
    // that are not shown. Absence from the result therefore means that the label was not created
    // under that name, not that it is hidden.
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        // An empty name takes the text of every label.
        if (name.isEmpty() || label->objectName() == name) texts << label->text();
    }
    return texts;
}

// Bank "bank-z" and holder 9 are missing from these two maps, which is how the last row of the
// next test gets "--" for both the e-mail and the bank.
const ShamirConfigChangeToApprove::BankNames kBanks{{"bank-a", "Bank A"}, {"bank-b", "Bank B"}};
const std::map<std::int64_t, std::string> kEmails{{1, "ann@a.example"}, {2, "bob@a.example"}, {3, "cid@b.example"},
                                                  {4, "dee@b.example"}, {5, "eve@b.example"}};

TEST(ShamirPagesTest, AProposalShowsItsLevelsAndStrikesOnlyWhatItChanges)
{
    struct Case {
        const char* what;
        ShamirConfigFootprint proposal;
        // Without a previous configuration there is nothing to compare with, so the struck list of
        // such a row is empty.
        std::optional<ShamirConfigFootprint> previous;
        QStringList security;
        QStringList resilience;
        // Expected in the order of the screen: the former consensus, then the removed holders,
        // then the former support address.
        QStringList struck;
        QStringList shareholders;
    };
    // Four holders in two banks, used by the first two rows.
    const auto four = std::vector{holder(1), holder(2), holder(3, "bank-b"), holder(4, "bank-b")};
    // Resilience follows the holders left over once the minimum is met. One of four leaves 3, so
    // three may be absent. Two of four leaves 2: one absent person plus the one whose vault is
    // locked. Four of five leaves 1, which covers either of these but not both. Three of three
    // leaves none. The security wording rises with the minimum in these rows, from 1 to 4.
    const Case cases[] = {
        {"one of four: no security, resilience of 3", config("Loose", 1, four), std::nullopt,
         {QStringLiteral("Insufficient security."), QStringLiteral("Every trusted person will be able to unlock any vault on their own!")},
         {QStringLiteral("Very good resilience."), QStringLiteral("The protocol can be used even in the absence of 3 trusted persons.")},
         {},
         {QStringLiteral("\u00a0\u2022\u00a0ann@a.example - Bank A"), QStringLiteral("\u00a0\u2022\u00a0bob@a.example - Bank A"),
          QStringLiteral("\u00a0\u2022\u00a0cid@b.example - Bank B"), QStringLiteral("\u00a0\u2022\u00a0dee@b.example - Bank B")}},
        {"two of four after three of three: consensus, the removed holder and the support struck",
         config("Next", 2, four, "new@example.com"),
         config("Old", 3, {holder(1), holder(2), holder(5, "bank-b")}, "old@example.com"),
         {QStringLiteral("Moderate security.")},
         {QStringLiteral("Good resilience."),
          QStringLiteral("The protocol can be used even in the absence of one trusted person and including to unlock another trusted person's vault.")},
         {QStringLiteral("Minimum 3 trusted person(s) among 3 designated."), QStringLiteral("\u00a0\u2022\u00a0eve@b.example - Bank B"),
          QStringLiteral("old@example.com")},
         {QStringLiteral("\u00a0\u2022\u00a0ann@a.example - Bank A"), QStringLiteral("\u00a0\u2022\u00a0bob@a.example - Bank A"),
          QStringLiteral("\u00a0\u2022\u00a0cid@b.example - Bank B"), QStringLiteral("\u00a0\u2022\u00a0dee@b.example - Bank B")}},
        {"same consensus, one holder swapped: only the holder struck",
         config("Swap", 3, {holder(1), holder(2), holder(3, "bank-b")}),
         config("Old", 3, {holder(1), holder(2), holder(4, "bank-b")}),
         {QStringLiteral("Good security.")},
         {QStringLiteral("No resilience."), QStringLiteral("The absence of a single trusted person prevents from using the fallback protocol."),
          QStringLiteral("The fallback protocol cannot be used to unlock a trusted person's vault.")},
         {QStringLiteral("\u00a0\u2022\u00a0dee@b.example - Bank B")},
         {QStringLiteral("\u00a0\u2022\u00a0ann@a.example - Bank A"), QStringLiteral("\u00a0\u2022\u00a0bob@a.example - Bank A"),
          QStringLiteral("\u00a0\u2022\u00a0cid@b.example - Bank B")}},
        {"unknown e-mail and bank, four of five", config("Unknown", 4, {holder(1), holder(2), holder(3), holder(4), holder(9, "bank-z")}),
         std::nullopt, {QStringLiteral("Very good security.")},
         {QStringLiteral("Low resilience."),
          QStringLiteral("The protocol can be used even in the absence of one trusted person, except if the vault to unlock belongs to another trusted person.")},
         {},
         {QStringLiteral("\u00a0\u2022\u00a0ann@a.example - Bank A"), QStringLiteral("\u00a0\u2022\u00a0bob@a.example - Bank A"),
          QStringLiteral("\u00a0\u2022\u00a0cid@b.example - Bank A"), QStringLiteral("\u00a0\u2022\u00a0dee@b.example - Bank A"), QStringLiteral("\u00a0\u2022\u00a0-- - --")}},
    };
    for (const Case& c : cases) {
        // Built from the proposal and what it replaces. In the swap row the names differ but
        // nothing is struck for that: consensus and support are equal, so only dee, who is gone,
        // is struck, and cid, who is new, appears as an ordinary holder.
        ConfigDescription description(c.proposal, c.previous, false, kBanks, kEmails);
        EXPECT_EQ(labelTexts(&description, QStringLiteral("shamirSecurityText")), c.security) << c.what;
        EXPECT_EQ(labelTexts(&description, QStringLiteral("shamirResilienceText")), c.resilience) << c.what;
        EXPECT_EQ(labelTexts(&description, QStringLiteral("shamirStruckLine")), c.struck) << c.what;
        EXPECT_EQ(labelTexts(&description, QStringLiteral("shamirShareholderLine")), c.shareholders) << c.what;
        // The tag is the same with or without a previous configuration.
        EXPECT_EQ(labelTexts(&description, QStringLiteral("statusTag")), QStringList{QStringLiteral("NEW")}) << c.what;
    }
}

TEST(ShamirPagesTest, AFirstConfigurationHasNothingCurrentToCompareWith)
{
    ShamirConfigChangeToApprove change;
    change.bankName = "Bank <A>";
    // The change shares ownership of a read-only map of bank names, so it gets its own copy of the
    // constant.
    change.allBanksMap = std::make_shared<const ShamirConfigChangeToApprove::BankNames>(kBanks);
    ShamirConfigForChangeApprovers entry;
    // The server's field differs from the signed change: the signed one is shown.
    entry.creatorEmail = "someone-else@a.example";
    entry.createdAt = DateTime::utc(2026, 3, 4, 10, 30);
    entry.shareholderEmails = kEmails;
    // The holders and the consensus come from the parsed change, whereas the e-mails to show for
    // the holders' ids come from the entry around it.
    entry.parsedChange.thisShamirConfig = config("First", 2, {holder(1), holder(2), holder(3)});
    entry.parsedChange.thisShamirConfig.creatorEmail = "admin@a.example";
    // A history of one entry holds only the proposal; there is no earlier one to show as current.
    change.shamirConfigHistory = {entry};
    // The callbacks capture these counters by reference, so they are declared before the item and
    // outlive it.
    int denied = 0, approved = 0;
    ConfigChangeToApprove item(change, [&](const auto&) { ++denied; }, [&](const auto&) { ++approved; });

    auto* current = item.findChild<ConfigDescription*>(QStringLiteral("shamirCurrentConfig"));
    ASSERT_NE(current, nullptr);
    // Read without a name filter, so these are all the labels of the current side: a title, the
    // tag and a dash placeholder.
    EXPECT_EQ(labelTexts(current), (QStringList{QStringLiteral("No fallback protocol"), QStringLiteral("CURRENT"), QStringLiteral("--")}));
    auto* proposal = item.findChild<ConfigDescription*>(QStringLiteral("shamirNewConfig"));
    ASSERT_NE(proposal, nullptr);
    EXPECT_EQ(labelTexts(proposal, QStringLiteral("shamirConfigTitle")), QStringList{QStringLiteral("Fallback protocol First")});
    EXPECT_TRUE(labelTexts(proposal, QStringLiteral("shamirStruckLine")).isEmpty());
    // The bank's name is shown as text, not as markup.
    const QString headline = labelTexts(&item, QStringLiteral("shamirConfigChangeHeadline")).value(0);
    EXPECT_TRUE(headline.contains(QStringLiteral("Bank &lt;A&gt;"))) << headline.toStdString();
    // The name in bold is the creator from the signed change, not the differing address set on the
    // entry.
    EXPECT_TRUE(headline.startsWith(QStringLiteral("<b>admin@a.example</b> wants to change the fallback protocol for the bank ")))
        << headline.toStdString();

    // A click runs its callback before returning, so the counters can be read at once.
    item.findChild<QPushButton*>(QStringLiteral("shamirConfigRefuse"))->click();
    EXPECT_EQ(denied, 1);
    EXPECT_EQ(approved, 0);
    // A click on a disabled button does nothing, so this also shows that a refusal leaves the
    // approve button usable on the same item.
    item.findChild<QPushButton*>(QStringLiteral("shamirConfigApprove"))->click();
    EXPECT_EQ(approved, 1);
}

TEST(ShamirPagesTest, StepLinesDimThePastAndMarkTheCurrentStep)
{
    struct Case {
        int step;
        int current;
        QString expected;
    };
    // With step 2 current, step 1 is past and dimmed, step 2 gets "(now)" and step 3 gets neither.
    // The last row covers the boundary: a step equal to the current one is not past. The line
    // break stays outside the opacity tag.
    const Case cases[] = {
        {1, 2, QStringLiteral("<opacity08><bold>Step 1</bold>: one</opacity08><br/>")},
        {2, 2, QStringLiteral("<bold>Step 2 (now)</bold>: one<br/>")},
        {3, 2, QStringLiteral("<bold>Step 3</bold>: one<br/>")},
        {1, 1, QStringLiteral("<bold>Step 1 (now)</bold>: one<br/>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepStyledText(c.step, c.current, QStringLiteral(": one")), c.expected) << c.step << "/" << c.current;

    RecoveryStepsContext first(RecoverySteps::newMasterPassword);
    // The warning belongs to the first step and is gone by the last one, checked below.
    EXPECT_NE(first.findChild<QLabel*>(QStringLiteral("recoveryStepsWarning")), nullptr);
    EXPECT_TRUE(first.findChild<QLabel*>(QStringLiteral("recoveryStepsHeading"))->text().endsWith(QStringLiteral(" (1/3)")));
    RecoveryStepsContext last(RecoverySteps::ready);
    EXPECT_EQ(last.findChild<QLabel*>(QStringLiteral("recoveryStepsWarning")), nullptr);
}

TEST(ShamirPagesTest, ARunningRequestInDetailSaysTheFirstStateThatHolds)
{
    // Both times are relative to the current one and far enough from it, a minute and an hour,
    // that a slow run does not change which side of the expiry a case falls on.
    const DateTime past = DateTime::now().subtract(std::chrono::minutes(1));
    const DateTime future = DateTime::now().add(std::chrono::hours(1));
    struct Case {
        const char* what;
        std::optional<DateTime> expiry;
        bool refused;
        bool ready;
        bool fetchFailed;
        QString state;
        // The remaining time needs an expiry date and a request that was not refused. It stays on
        // the block when the request has expired or been approved.
        bool remainingTime;
        // Refreshing is offered only while the request is pending; each of the other states goes
        // without the button.
        bool refresh;
    };
    // The states are tried in a fixed order: refused, expired, ready, failed fetch, pending. Most
    // rows make a later state true as well: the second is ready but past its expiry and reads as
    // expired, and the third is ready with a failed fetch and reads as approved. A missing expiry
    // never counts as expired.
    const Case cases[] = {
        {"refused, even expired", past, true, false, false, QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS"), false, false},
        {"expired, even ready", past, false, true, false, QStringLiteral("PASSWORD RECOVERY REQUEST EXPIRED"), true, false},
        {"ready, even after a failed fetch", future, false, true, true, QStringLiteral("PASSWORD RECOVERY APPROVED"), true, false},
        {"a failed fetch", future, false, false, true, QStringLiteral("UNKNOWN ERROR"), true, false},
        {"waiting", future, false, false, false, QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"), true, true},
        {"waiting without expiry", std::nullopt, false, false, false, QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"), false, true},
    };
    for (const Case& c : cases) {
        ShamirRecoveryStatusCommonInfo status;
        status.expiryDate = c.expiry;
        status.supportEmail = "help@bank.example";
        // Designated initializers have to follow the order in which the members are declared, so a
        // new option must be inserted at its own place.
        RecoveryRequestSummaryBlock details({.reload = [] {}, .vaultIndex = 1, .status = status, .isRefused = c.refused,
                                             .isReady = c.ready, .lastFetch = std::nullopt, .fetchFailed = c.fetchFailed,
                                             .names = {QStringLiteral("Bank"), QStringLiteral("me@bank.example")},
                                             .summaryMode = false});
        EXPECT_EQ(labelTexts(&details, QStringLiteral("statusTag")), QStringList{c.state}) << c.what;
        EXPECT_EQ(details.findChild<QLabel*>(QStringLiteral("remainingTime")) != nullptr, c.remainingTime) << c.what;
        EXPECT_EQ(details.findChild<QPushButton*>(QStringLiteral("refreshRecoveryStatusButton")) != nullptr, c.refresh) << c.what;
        if (c.refresh) {
            // No fetch time is given, so the status line shows dashes in place of a time.
            EXPECT_TRUE(labelTexts(&details).contains(QStringLiteral("Last status update: --"))) << c.what;
        }
        // The detailed block always gives the support address and never leads elsewhere.
        EXPECT_EQ(labelTexts(&details, QStringLiteral("supportEmail")), QStringList{QStringLiteral("help@bank.example")}) << c.what;
        EXPECT_EQ(details.findChild<QPushButton*>(QStringLiteral("viewRecoveryButton")), nullptr) << c.what;
    }
}

// Ann's request, made from her laptop, that expires in an hour.
ShamirRecoveryToApprove annsRequest()
{
    ShamirRecoveryToApprove request;
    request.email = "ann@a.example";
    request.bankName = "Bank A";
    request.deviceName = "Ann's laptop";
    request.deviceType = "desktop";
    request.osFamily = "linux";
    request.requestedAt = DateTime::utc(2026, 3, 4, 10, 30);
    // Counted from now, unlike the fixed request date, so that the request is still open whenever
    // the test runs.
    request.expiryDate = DateTime::now().add(std::chrono::hours(1));
    return request;
}

TEST(ShamirPagesTest, TheApprovalWaitsForTheIdentityCheckAndRemindsTheRequest)
{
    ShamirRecoveryToApprove request = annsRequest();
    // Declared before the dialog, which receives its address, and therefore destroyed after it.
    QWidget context;
    ShamirApprovalConfirmationDialog dialog(&context, request);
    // The box starts unticked, so nothing can be confirmed before the identity check.
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    dialog.checkbox()->click();
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    // Unticking has to disable the button again: it follows the box's present state, not the fact
    // that it was ticked once. This also leaves the box clear for the click on the label.
    dialog.checkbox()->click();
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    // Its wrapped text ticks it too.
    QTest::mouseClick(dialog.findChild<QLabel*>(QStringLiteral("shamirIdentityCheckedLabel")), Qt::LeftButton);
    EXPECT_TRUE(dialog.checkbox()->isChecked());
    EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    EXPECT_TRUE(labelTexts(&dialog, QStringLiteral("shamirReminderUser")).contains(QStringLiteral("\u00a0\u2022\u00a0User email: ann@a.example - Bank A")));

    // The item keeps the requester's data as text.
    request.bankName = "<b>Bank</b>";
    int approvals = 0;
    // The item hands an approval straight to its callback. The identity check is the separate
    // dialog's concern, so one click is enough to count here.
    RecoveryProcedureToApprove item(request, [](const auto&) {}, [&](const auto&) { ++approvals; });
    // Each angle bracket must come out as an entity, otherwise the label would render the name in
    // bold instead of showing its characters.
    EXPECT_TRUE(labelTexts(&item, QStringLiteral("shamirRecoveryHeadline")).value(0).contains(QStringLiteral("&lt;b&gt;Bank&lt;/b&gt;")));
    EXPECT_EQ(labelTexts(&item, QStringLiteral("shamirRecoveryDevice")),
              QStringList{QStringLiteral("From: device Ann's laptop (type desktop - linux)")});
    item.findChild<QPushButton*>(QStringLiteral("shamirRecoveryApprove"))->click();
    EXPECT_EQ(approvals, 1);
}

// In a window of 1,100 x 720 the approval's explanations fill more than the window's height: its
// buttons stay in sight, in both languages.
TEST(ShamirPagesTest, TheApprovalButtonsStayInSightInAWindowLowerThanTheDialog)
{
    ShamirRecoveryToApprove request = annsRequest();
    for (const char* language : {"en", "fr"}) {
        SCOPED_TRACE(language);
        // Installed before the dialog is built, so that its texts, and thus its height, belong to
        // the language under test.
        Language::install(QString::fromLatin1(language));
        QWidget context;
        context.resize(1100, 720);
        context.show();
        // Sizes and visible regions mean something only once the window system has exposed the
        // window, so the test waits here and again for the dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&context));
        ShamirApprovalConfirmationDialog dialog(&context, request);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The window's height is the upper limit, whatever the length of the explanations.
        EXPECT_LE(dialog.height(), context.height());
        for (const char* name : {"shamirDialogCancel", "shamirDialogConfirm"}) {
            auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            // The visible region is clipped by the widgets around the button. If the lower half
            // fell outside its container, the bounding rectangle would be half as high as the
            // button's own and the comparison would fail.
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << name << " is wholly in sight";
        }
    }
    Language::install(QStringLiteral("en"));
}

TEST(ShamirPagesTest, TheLastStepLeadsToTheButtonsThatOpenTheVaultWithTheNewPassword)
{
    // The vault's own unlock still takes the former password: the text names the unlock's
    // "Forgotten password?" and this page's finish button, as each of them reads.
    struct English {
        // A destructor puts English back on every way out of the test, including an early return.
        ~English() { Language::install(QStringLiteral("en")); }
    } restore;
    for (const char* language : {"en", "fr"}) {
        Language::install(QString::fromLatin1(language));
        // The step's text is built in the constructor, so a fresh one is made after each change of
        // language.
        RecoveryStepsContext last(RecoverySteps::ready);
        QTextDocument shown;
        // The label holds markup. Passing it through a document leaves the text as a user reads
        // it, so tags inside a sentence cannot hide a match.
        shown.setHtml(last.findChild<QLabel*>(QStringLiteral("recoveryStepsBox"))->text());
        // Raw: the plain text would turn the French no-break spaces into ordinary ones.
        const QString text = shown.toRawText();
        // Looked up under the context and source text of the button itself, so the expectation
        // follows its translation. Rewording the button means changing the key here too.
        const QString forgotten = QCoreApplication::translate("PasswordDialog", "Forgotten password?");
        const QString finish = QCoreApplication::translate("tessaly::ProVaultFallbackRecoveryPage", "Unlock my vault");
        // The straight quotation marks are part of the match: the text must quote the whole
        // caption, not merely contain its words.
        EXPECT_TRUE(text.contains(QLatin1Char('"') + forgotten + QLatin1Char('"'))) << language << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1Char('"') + finish + QLatin1Char('"'))) << language << text.toStdString();
    }
}

}  // namespace
}  // namespace tessaly
