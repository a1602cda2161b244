// The status tags and the summary of a password recovery by trusted persons: which state wins,
// and what each mode shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QTime>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/vault_list/recovery_request_summary.h"
#include "app/pages/vault_list/status_tag.h"
#include "model/vault_list/persistable_vault_list.h"
#include "state/sharing/pending_shamir_status.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/pro_vault_without_access.h"
#include "support/run_task.h"
#include "support/scoped_time_zone.h"
#include "ui/l10n/language.h"

namespace tessaly {
namespace {

// The moment handed to recoveryRequestState, which takes the time as an argument, so the table's
// results do not depend on the day of the run. Against 10 May at noon, 20 May is still to come and
// 9 May is past.
const DateTime kNow = DateTime::utc(2026, 5, 10, 12);

// A status created on 1 May at 09:00 UTC. Without a value for the expiry, the request never counts
// as expired.
ShamirRecoveryStatusCommonInfo statusExpiring(std::optional<DateTime> expiry)
{
    ShamirRecoveryStatusCommonInfo status;
    status.createdAt = DateTime::utc(2026, 5, 1, 9);
    status.expiryDate = expiry;
    status.supportEmail = "help@acme.test";
    return status;
}

TEST(RecoveryRequestState, TheFirstRuleThatHoldsDecidesTheTag)
{
    const auto future = statusExpiring(DateTime::utc(2026, 5, 20));
    const auto past = statusExpiring(DateTime::utc(2026, 5, 9));
    const auto noExpiry = statusExpiring(std::nullopt);
    struct Case {
        ShamirRecoveryStatusCommonInfo status;
        bool refused;
        bool ready;
        bool fetchFailed;
        RecoveryRequestState expected;
        const char* tag;
        StatusTagType type;
    };
    // The rules in their order: refused, expired, approved, failed fetch, pending. The first four
    // rows keep later conditions true as well, so they pin the order and not just the conditions.
    // Row 1 is past its expiry and its fetch failed, yet refused wins; row 2 is ready, yet its
    // past expiry wins; row 3 is ready with a failed fetch and counts as approved.
    const std::vector<Case> cases{
        {past, true, false, true, RecoveryRequestState::refused, "Request refused by trusted persons", StatusTagType::red},
        {past, false, true, true, RecoveryRequestState::expired, "Password recovery request expired", StatusTagType::red},
        {future, false, true, true, RecoveryRequestState::approved, "Password recovery approved", StatusTagType::green},
        {future, false, false, true, RecoveryRequestState::fetchFailed, "Unknown error", StatusTagType::red},
        {future, false, false, false, RecoveryRequestState::pending, "Password recovery request pending", StatusTagType::blue},
        {noExpiry, false, false, false, RecoveryRequestState::pending, "Password recovery request pending", StatusTagType::blue},
        {noExpiry, false, true, false, RecoveryRequestState::approved, "Password recovery approved", StatusTagType::green},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const RecoveryRequestState state = recoveryRequestState(c.status, c.refused, c.ready, c.fetchFailed, kNow);
        // The index in the message names the failing row, as the table's rows have no name of
        // their own.
        EXPECT_EQ(state, c.expected) << "case " << i;
        EXPECT_EQ(recoveryRequestStateText(state), QString::fromLatin1(c.tag)) << "case " << i;
        EXPECT_EQ(recoveryRequestStateTag(state), c.type) << "case " << i;
    }
}

TEST(StatusTag, ShowsItsTextInCapitalsInItsKindsColours)
{
    const StatusTag tag(QStringLiteral("Current"), StatusTagType::purple, false);
    // The text was given as "Current": the tag itself makes the capitals, so callers pass ordinary
    // text, and tests that read a tag's label must expect capitals.
    EXPECT_EQ(tag.text(), QStringLiteral("CURRENT"));
    EXPECT_EQ(statusTagColors(StatusTagType::red).background, 0xFFFED7D7u);
    // Green and teal share their text colour, so only the background tells the two kinds apart.
    EXPECT_EQ(statusTagColors(StatusTagType::green).text, statusTagColors(StatusTagType::teal).text);
    EXPECT_NE(statusTagColors(StatusTagType::green).background, statusTagColors(StatusTagType::teal).background);
}

class SummaryBlock : public ::testing::Test {
protected:
    // The request is neither ready nor failed to fetch, and was never fetched. The state thus
    // depends only on the refusal and the expiry date that the test gives, and the time of the
    // last update shows as dashes.
    static RecoveryRequestSummaryBlock::Fields fields(ShamirRecoveryStatusCommonInfo status, bool refused, bool summary)
    {
        return {.reload = [] {}, .vaultIndex = 3, .status = std::move(status), .isRefused = refused, .isReady = false,
                .lastFetch = std::nullopt, .fetchFailed = false,
                .names = {QStringLiteral("Acme"), QStringLiteral("me@acme.test")}, .summaryMode = summary};
    }

    // A label that the block did not build gives "<absent>", which keeps it apart from a label
    // that is there but shows dashes for an unknown date.
    static QString labelText(const QWidget& block, const char* name)
    {
        auto* label = block.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<absent>");
    }
};

TEST_F(SummaryBlock, ARefusedRequestInSummaryShowsTheRequestDateAndNoExpiry)
{
    // The expiry is set on purpose: its label is absent because of the refusal in summary mode,
    // not because there is no date.
    const RecoveryRequestSummaryBlock block(fields(statusExpiring(DateTime::utc(2030, 1, 1)), true, true));
    EXPECT_EQ(labelText(block, "statusTag"), QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS"));
    EXPECT_NE(labelText(block, "requestDate"), QStringLiteral("<absent>"));
    EXPECT_EQ(labelText(block, "expiryDate"), QStringLiteral("<absent>"));
    // A refusal is final, so there is nothing to refresh, while the button that leads to the
    // details remains.
    EXPECT_EQ(block.findChild<QPushButton*>(QStringLiteral("refreshRecoveryStatusButton")), nullptr);
    EXPECT_NE(block.findChild<QPushButton*>(QStringLiteral("viewRecoveryButton")), nullptr);
}

TEST_F(SummaryBlock, ARefusedRequestInDetailShowsBothDatesWithoutTheRemainingTime)
{
    const RecoveryRequestSummaryBlock block(fields(statusExpiring(DateTime::utc(2030, 1, 1)), true, false));
    EXPECT_NE(labelText(block, "requestDate"), QStringLiteral("<absent>"));
    EXPECT_NE(labelText(block, "expiryDate"), QStringLiteral("--"));
    // The expiry date itself is shown in detail mode, but time left means nothing for a refused
    // request.
    EXPECT_EQ(labelText(block, "remainingTime"), QStringLiteral("<absent>"));
    EXPECT_EQ(labelText(block, "supportEmail"), QStringLiteral("help@acme.test"));
    // The button leads from the summary to the details, so the detailed block goes without it.
    EXPECT_EQ(block.findChild<QPushButton*>(QStringLiteral("viewRecoveryButton")), nullptr);
}

TEST_F(SummaryBlock, APendingRequestWithoutDatesShowsDashesAndItsRefreshButton)
{
    // Built with neither a creation nor an expiry date. Nothing can have expired, so with no
    // refusal and no approval the state falls through to pending.
    ShamirRecoveryStatusCommonInfo status;
    const RecoveryRequestSummaryBlock block(fields(status, false, true));
    EXPECT_EQ(labelText(block, "statusTag"), QStringLiteral("PASSWORD RECOVERY REQUEST PENDING"));
    EXPECT_EQ(labelText(block, "lastStatusUpdate"), QStringLiteral("Last status update: --"));
    EXPECT_EQ(labelText(block, "expiryDate"), QStringLiteral("--"));
    EXPECT_EQ(labelText(block, "remainingTime"), QStringLiteral("<absent>"));
    EXPECT_EQ(labelText(block, "requestDate"), QStringLiteral("<absent>")) << "summary mode, not refused";
    EXPECT_NE(block.findChild<QPushButton*>(QStringLiteral("refreshRecoveryStatusButton")), nullptr);
}

// The server's dates are in UTC; the block shows them on the user's clock.
TEST_F(SummaryBlock, ShowsItsDatesInTheLocalZone)
{
    // Set before the block is built, because the block turns its dates into text in its
    // constructor, and declared first so that it outlives the block.
    const testing::ScopedTimeZone zone("Asia/Tokyo");
    ShamirRecoveryStatusCommonInfo status = statusExpiring(DateTime::utc(2030, 1, 1, 22, 30));
    // Detail mode is needed here: for a request that was not refused, the summary leaves out the
    // request date, one of the three labels checked.
    RecoveryRequestSummaryBlock::Fields detailed = fields(status, false, false);
    detailed.lastFetch = DateTime::utc(2026, 5, 10, 23, 45);
    const RecoveryRequestSummaryBlock block(std::move(detailed));
    const QLocale locale(Language::localeName());
    // The expected times are written with the app's own locale and its short format, so the test
    // holds for a 12-hour as well as a 24-hour clock.
    auto at = [&locale](int hour, int minute) { return locale.toString(QTime(hour, minute), QLocale::ShortFormat); };
    struct Case {
        const char* label;
        QString localTime;
        QString utcTime;
    };
    // Tokyo is nine hours ahead of UTC all year. The creation at 09:00 becomes 18:00, the expiry
    // at 22:30 becomes 07:30 on the next day, and the last fetch at 23:45 becomes 08:45, also on
    // the next day.
    const Case cases[] = {
        {"requestDate", at(18, 0), at(9, 0)},
        {"expiryDate", at(7, 30), at(22, 30)},
        {"lastStatusUpdate", at(8, 45), at(23, 45)},
    };
    for (const Case& c : cases) {
        const QString text = labelText(block, c.label);
        EXPECT_TRUE(text.contains(c.localTime)) << c.label << ": " << text.toStdString();
        // The UTC time must be gone, so a block that showed both times would fail too.
        EXPECT_FALSE(text.contains(c.utcTime)) << c.label << ": " << text.toStdString();
    }
}

TEST_F(SummaryBlock, APendingRequestPastItsExpiryTurnsExpiredAndSaysSo)
{
    // The fields carry no current time, so the block compares with the real clock and kNow is of
    // no use. An expiry one second in the past is enough to turn a pending request into an expired
    // one.
    const RecoveryRequestSummaryBlock block(fields(statusExpiring(DateTime::now().subtract(std::chrono::seconds(1))), false, true));
    EXPECT_EQ(labelText(block, "statusTag"), QStringLiteral("PASSWORD RECOVERY REQUEST EXPIRED"));
    EXPECT_EQ(labelText(block, "remainingTime"), QStringLiteral(" (expired)"));
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// A professional vault of the list that only describes itself and holds a recovery status.
class RecoveringProVault final : public testing::ProVaultWithoutAccess {
public:
    explicit RecoveringProVault(ProVaultPublicDescription description) : m_description(std::move(description)) {}
    ProVaultPublicDescription description() const override { return m_description; }

private:
    ProVaultPublicDescription m_description;
};

class RecoveriesBlock : public ::testing::Test {
protected:
    // The vault list is shared by the whole process, so both halves of addProVault are undone: the
    // registered vaults and the raw list. The state is recomputed last, once the two agree again.
    void TearDown() override
    {
        auto& list = vaultListOrchestrator();
        for (const auto& vault : list.proVaults().values()) list.removeProVault(vault->vaultIndex());
        list.setRawVaultList(PersistableVaultList::defaultList());
        list.recomputeState();
    }

    // A professional vault needs two entries under the same index: its description in the raw list
    // and the object itself in the register. The recompute comes after both, so the derived state
    // never sees one without the other. The vault is returned so that the test can change its
    // recovery status later.
    std::shared_ptr<RecoveringProVault> addProVault(std::int64_t index, const char* organisation, const char* email)
    {
        auto vault = std::make_shared<RecoveringProVault>(ProVaultPublicDescription(
            index, "device-1", email, ProVaultConfig{organisation, false, std::nullopt}, "https://pro.example.test",
            ProVaultDeviceMetadata{}));
        auto& list = vaultListOrchestrator();
        // A copy of the current list, extended and handed back, so vaults added earlier stay:
        // after Acme, adding Beta gives two entries.
        auto pro = list.rawVaultList().proVaultList;
        pro.push_back(vault->description());
        list.setRawVaultList(list.rawVaultList().copyWith(std::nullopt, std::nullopt, std::move(pro)));
        list.registerProVault(vault);
        list.recomputeState();
        return vault;
    }

    // Call it after the statuses are set, so that a rebuild started by the counter reads the new
    // ones. Adding one gives a value that differs from the last, which is a change for the
    // listeners.
    static void bumpSummaries()
    {
        auto& counter = shamirRecoveryRequestsSummaryBuildCounterNotifier();
        counter.setValue(counter.value() + 1);
    }
};

TEST_F(RecoveriesBlock, OneSummaryPerVaultInRecoveryAndNoSpaceWithoutAny)
{
    auto acme = addProVault(3, "Acme", "me@acme.test");
    auto beta = addProVault(4, "Beta", "me@beta.test");
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto& block = *new ProVaultShamirRecoveries;
    // The layout is installed on the page, so adding the block makes the page its parent, and the
    // page deletes it at the end of the test.
    column->addWidget(&block);
    page.show();
    // isHidden() speaks of the block itself, even though its page is shown: the block takes no
    // room in the column.
    EXPECT_TRUE(block.isHidden()) << "no recovery yet";

    MissingShares refused;
    refused.isRefused = true;
    acme->shamirRecoveryStatusNotifier.setValue(refused);
    beta->shamirRecoveryStatusNotifier.setValue(RecoveryReady{});
    bumpSummaries();
    // The block rebuilds after the counter changes, so the count is awaited rather than read at
    // once.
    testing::spinUntil([&] { return block.findChildren<RecoveryRequestSummaryBlock*>().size() == 2; });
    QStringList tags;
    for (auto* summary : block.findChildren<RecoveryRequestSummaryBlock*>())
        tags << summary->findChild<QLabel*>(QStringLiteral("statusTag"))->text();
    // The order is that of the list, index 3 before index 4, and each summary shows the status of
    // its own vault.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("REQUEST REFUSED BY TRUSTED PERSONS"), QStringLiteral("PASSWORD RECOVERY APPROVED")}));
    EXPECT_FALSE(block.isHidden());

    // Both recoveries end while their vaults stay in the list: the block must hide for want of a
    // recovery, not for want of vaults.
    acme->shamirRecoveryStatusNotifier.setValue(RecoveryNotStarted{});
    beta->shamirRecoveryStatusNotifier.setValue(RecoveryNotStarted{});
    bumpSummaries();
    testing::spinUntil([&] { return block.isHidden(); });
    EXPECT_TRUE(block.findChildren<RecoveryRequestSummaryBlock*>().empty());
}

}  // namespace
}  // namespace tessaly
