// The fallback banner of the vault page: what it says for each mix of alerts and pending
// decisions, and when it offers "Show".
#include <gtest/gtest.h>

#include <memory>

#include <QPushButton>

#include "app/pages/vault/shamir_requests_banner.h"
#include "app_test_support.h"
#include "ui/widgets/banners/notices.h"

namespace tessaly {
namespace {

ShamirRecoveryToApprove request(std::string email, std::string bank)
{
    // Just the two fields that appear in the expected lines, "e-mail - bank", are filled in; the
    // rest keep their defaults.
    ShamirRecoveryToApprove recovery;
    recovery.email = std::move(email);
    recovery.bankName = std::move(bank);
    return recovery;
}

TEST(ShamirBannerTest, SaysTheAlertsThenTheChangesThenTheRequestsAndShowsOnlyWhatAwaitsADecision)
{
    struct Case {
        const char* what;
        ShamirBannerContent content;
        // Alerts are given as a number, and the lines of a case list only what comes after them.
        int alerts;
        QStringList lines;
        bool showButton;
    };
    // The bank name carries markup on purpose of the comparison: the expected lines contain the
    // same characters, neither escaped nor stripped.
    const auto ann = request("ann@bank.example", "Bank <b>A</b>");
    const auto bob = request("bob@bank.example", "Bank B");
    const Case cases[] = {
        {"one request: a single line", {.recoveries = {ann}}, 0,
         {QStringLiteral("Fallback unlocking requests: ann@bank.example - Bank <b>A</b>")}, true},
        {"two requests: a heading and a bullet each", {.recoveries = {ann, bob}}, 0,
         {QStringLiteral("Fallback unlocking requests:"), QStringLiteral("\u00a0\u2022\u00a0ann@bank.example - Bank <b>A</b>"),
          QStringLiteral("\u00a0\u2022\u00a0bob@bank.example - Bank B")},
         true},
        {"a configuration change", {.configChangesPending = true}, 0,
         {QStringLiteral("Pending fallback procedure config changes")}, true},
        {"a signing key alert alone: no button", {.signingPublicKeyChanged = true}, 1, {}, false},
        {"every alert above a change", {.chainIntegrityBroken = true, .sharingPublicKeyChanged = true,
                                        .signingPublicKeyChanged = true, .configChangesPending = true}, 3,
         {QStringLiteral("Pending fallback procedure config changes")}, true},
    };
    // The button needs a page to open, so the factory is set before any box is built. It is shared
    // state that stays in force until replaced.
    setShamirApprovalPageFactory([] { return testing::namedPage("shamirApprovalPage"); });
    for (const Case& c : cases) {
        // Empty content has no banner to examine, so the test stops here.
        ASSERT_FALSE(c.content.isEmpty()) << c.what;
        std::unique_ptr<QWidget> box(shamirBannerBox(c.content));
        EXPECT_EQ(box->findChildren<SecurityAlertText*>().size(), c.alerts) << c.what;
        QStringList lines = shamirBannerLines(box.get());
        // Cutting as many leading lines as there are alerts also checks their place. With three
        // alerts and a change, four lines minus three leave the change alone; an alert further
        // down would remain and break the comparison.
        lines.erase(lines.begin(), lines.begin() + c.alerts);
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("shamirBannerShowButton")) != nullptr, c.showButton) << c.what;
    }
    // Without the approval page there is nothing to show.
    setShamirApprovalPageFactory({});
    // The same content as in the first case, which did get a button, so the factory alone makes
    // the difference.
    std::unique_ptr<QWidget> box(shamirBannerBox({.recoveries = {ann}}));
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("shamirBannerShowButton")), nullptr);
    // The counterpart of the check in the loop: content with no alert, change or request counts as
    // empty.
    EXPECT_TRUE(ShamirBannerContent{}.isEmpty());
}

}  // namespace
}  // namespace tessaly
