// The "Advanced search & filters" dialog over an open personal vault: each box applies at once
// with the consistency rules, "Reset" follows the filter, and the keep switch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/pages/vault/credential_filters.h"
#include "stories/strength/password_strength.h"
#include "state/credentials/search_state.h"
#include "stories/credentials/credential_stories.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using testing::VaultPagesTest;

// The order here is a rule of its own. ticked() lists boxes in this order and the first test sorts
// its expectations by it, so results compare equal whatever order the clicks came in. A box left
// out would never show in ticked(); the keep switch is left out on purpose, since it is no filter.
const QStringList kAllBoxes{
    QStringLiteral("filterHideRootElements"),   QStringLiteral("filterShowUnsharedItems"),
    QStringLiteral("filterShowSharedItems"),    QStringLiteral("filterShowInternetAccounts"),
    QStringLiteral("filterShowAccountsWithTotp"), QStringLiteral("filterShowWeakPasswords"),
    QStringLiteral("filterShowVeryWeakPasswords"), QStringLiteral("filterShowSecureCodes"),
    QStringLiteral("filterSearchInLogins"),     QStringLiteral("filterSearchInNotes"),
    QStringLiteral("filterSearchInFolderNames"), QStringLiteral("filterSearchInCredentialNames"),
    QStringLiteral("filterSearchInUrlOrigins")};
// The names stand in the same relative order as in kAllBoxes, because ticked() is compared with
// this list as it is. The login and notes fields are search fields too, but start unticked.
const QStringList kDefaultSearchFields{QStringLiteral("filterSearchInFolderNames"),
                                       QStringLiteral("filterSearchInCredentialNames"),
                                       QStringLiteral("filterSearchInUrlOrigins")};

class CredentialFiltersTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        openNewVault(QStringLiteral("Family"));
        resetFilter();
        // The sheet's task is kept instead of run to its end here: it ends with the dialog, so
        // waiting for it now would block before a test could click anything.
        opened.emplace(showCredentialFilterBottomSheet(window.get()));
        dialog = waitFor(QStringLiteral("credentialFiltersDialog"));
        ASSERT_NE(dialog, nullptr);
    }

    void TearDown() override
    {
        // The dialog must be told to close before its task is waited for. The guards cover a SetUp
        // that stopped early: the QPointer is null when no dialog came up, or once it has been
        // destroyed.
        if (dialog) dialog->findChild<QPushButton*>(QStringLiteral("filtersOkButton"))->click();
        if (opened) runTask(std::move(*opened));
        resetFilter(false);
        // The counting test installs an estimator that belongs to the whole program; it is removed
        // after each test, whether or not that test set it.
        setPasswordStrengthEstimator(nullptr);
        VaultPagesTest::TearDown();
    }

    QCheckBox* box(const QString& name) { return dialog->findChild<QCheckBox*>(name); }

    void tick(const QString& name)
    {
        // The click lands 6 pixels from the left edge, at mid height, which is on the tick mark.
        // The centre of a wide box can lie beyond its label, where QCheckBox ignores clicks.
        QTest::mouseClick(box(name), Qt::LeftButton, {}, QPoint(6, box(name)->height() / 2));
        QCoreApplication::processEvents();
    }

    // The ticked boxes as shown, after the rebuild the change posts.
    QStringList ticked()
    {
        QCoreApplication::processEvents();
        QStringList names;
        // Walks kAllBoxes, not the dialog's children, so the result has a fixed order that can be
        // compared with a plain list.
        for (const QString& name : kAllBoxes)
            if (box(name)->isChecked()) names << name;
        return names;
    }

    // isVisible() is also false while an ancestor is hidden, so this answers for an open dialog.
    bool resetShown() { return dialog->findChild<QPushButton*>(QStringLiteral("filtersResetButton"))->isVisible(); }

    std::optional<QCoro::Task<>> opened;
    QPointer<QWidget> dialog;
};

// A table of click sequences run in one dialog. The expected lists name the type boxes left
// ticked, including those the rules tick by themselves: one click on the TOTP box yields two
// ticked boxes.
TEST_F(CredentialFiltersTest, EachBoxAppliesAtOnceWithTheRulesThatKeepKindsConsistent)
{
    struct Case {
        const char* what;
        QStringList clicks;
        QStringList tickedTypes;
    };
    const QString internet = QStringLiteral("filterShowInternetAccounts");
    const QString totp = QStringLiteral("filterShowAccountsWithTotp");
    const QString weak = QStringLiteral("filterShowWeakPasswords");
    const QString secret = QStringLiteral("filterShowSecureCodes");
    const QString shared = QStringLiteral("filterShowSharedItems");
    const QString unshared = QStringLiteral("filterShowUnsharedItems");
    // In the fourth case the first click ticks weak and, by the rule, internet; the second adds
    // TOTP; the third therefore unticks internet, and both sub-boxes go with it, leaving nothing.
    const Case cases[] = {
        {"secret code after internet and weak", {internet, weak, secret}, {secret}},
        {"TOTP alone also ticks internet account", {totp}, {internet, totp}},
        {"weak alone also ticks internet account", {weak}, {internet, weak}},
        {"unticking internet account unticks its sub-boxes", {weak, totp, internet}, {}},
        {"shared then not shared", {shared, unshared}, {unshared}},
    };
    for (const Case& c : cases) {
        // The dialog is shared by the cases, so each one starts from a reset. The assertion after
        // it stops the test if something is left over, since the later cases would then fail for
        // the wrong reason.
        dialog->findChild<QPushButton*>(QStringLiteral("filtersResetButton"))->click();
        ASSERT_EQ(ticked(), kDefaultSearchFields) << c.what;
        for (const QString& name : c.clicks) tick(name);
        QStringList types = ticked();
        // The search fields stay at their defaults through these clicks. Taking them out leaves
        // the type boxes alone to compare.
        for (const QString& field : kDefaultSearchFields) types.removeAll(field);
        QStringList expected = c.tickedTypes;
        // Expectations are written for reading, ticked() answers in dialog order. Ranking by
        // position in kAllBoxes brings both to the same order.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return kAllBoxes.indexOf(a) < kAllBoxes.indexOf(b);
        });
        EXPECT_EQ(types, expected) << c.what;
        // With the search fields at their defaults, a filter is in force exactly when a type box
        // is ticked, so the state can be checked against the expected list being empty.
        EXPECT_EQ(credentialFilterState().value().hasFilters(), !expected.isEmpty()) << c.what;
    }
}

TEST_F(CredentialFiltersTest, ResetShowsWithAnyFilterAndRestoresTheDefaultSearchFields)
{
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("filtersTitle"))->text(), QStringLiteral("Advanced search & filters"));
    // The vault has no account yet, hence the 0. This label has two spaces before its count, while
    // the weak one in the counting test has one; the comparison is exact.
    EXPECT_EQ(box(QStringLiteral("filterShowVeryWeakPasswords"))->text(), QStringLiteral("... having a very weak password  (0)"));
    EXPECT_FALSE(resetShown());
    EXPECT_EQ(ticked(), kDefaultSearchFields);

    // Unticking a search field alone is a filter.
    tick(QStringLiteral("filterSearchInFolderNames"));
    EXPECT_TRUE(credentialFilterState().value().hasFilters());
    EXPECT_TRUE(resetShown());
    tick(QStringLiteral("filterSearchInNotes"));
    tick(QStringLiteral("filterHideRootElements"));

    dialog->findChild<QPushButton*>(QStringLiteral("filtersResetButton"))->click();
    EXPECT_EQ(ticked(), kDefaultSearchFields);
    EXPECT_FALSE(credentialFilterState().value().hasFilters());
    EXPECT_FALSE(resetShown());
    ASSERT_TRUE(dialog->isVisible()) << "Reset does not close";
}

// The accounts are added while the dialog is already open, so the labels have to follow the vault.
// Two passwords used twice give 4 weak accounts, the two common ones give 2 very weak, and Notes,
// strong and used once, is in neither count.
TEST_F(CredentialFiltersTest, ThePasswordBoxesCountTheOrangeAndTheRedAccounts)
{
    setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
    // Strong passwords used twice are orange; a very weak one is red, reused or not.
    const std::pair<const char*, const char*> accounts[] = {
        {"Mail", "Xq7#vLp2!mZr9@Tb4$wK"}, {"Bank", "Xq7#vLp2!mZr9@Tb4$wK"},
        {"Shop", "Gh3%nWq8&zYt6*Lm1^pD"}, {"Forum", "Gh3%nWq8&zYt6*Lm1^pD"},
        {"Game", "123456"},               {"Chat", "password"},
        {"Notes", "Rk5!cVb9#Jd2@Lq7$Hs4"},
    };
    for (const auto& [name, password] : accounts)
        runTask(storyAddInternetAccount({.name = name, .login = "me", .password = password, .parentID = "0_0"}));
    spinUntil([&] {
        return box(QStringLiteral("filterShowWeakPasswords"))->text() == QStringLiteral("... having a weak password (4)");
    });
    // Asked again after the wait, so that a wait that ended without the text is reported with the
    // label's actual content.
    EXPECT_EQ(box(QStringLiteral("filterShowWeakPasswords"))->text(), QStringLiteral("... having a weak password (4)"));
    EXPECT_EQ(box(QStringLiteral("filterShowVeryWeakPasswords"))->text(), QStringLiteral("... having a very weak password  (2)"));
}

TEST_F(CredentialFiltersTest, TurningTheKeepSwitchOffLeavesTheFilterInForce)
{
    auto* keep = box(QStringLiteral("filtersKeepBox"));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->text(), QStringLiteral("Keep my search filters"));
    EXPECT_FALSE(keep->isChecked());
    tick(QStringLiteral("filtersKeepBox"));
    EXPECT_TRUE(persistCredentialFiltersOnDeviceState().value());
    // The filter is set while the switch is on and the switch is turned off afterwards: that order
    // is what shows that turning it off does not clear the filter.
    tick(QStringLiteral("filterShowSecureCodes"));
    tick(QStringLiteral("filtersKeepBox"));
    EXPECT_FALSE(persistCredentialFiltersOnDeviceState().value());
    EXPECT_FALSE(box(QStringLiteral("filtersKeepBox"))->isChecked());
    EXPECT_TRUE(credentialFilterState().value().showSecureCodes()) << "the filter stays until reset or lock";
    EXPECT_TRUE(box(QStringLiteral("filterShowSecureCodes"))->isChecked());
}

TEST_F(CredentialFiltersTest, ResetAndOkStayInSightWhileTheBoxesScroll)
{
    // Again over a low window, where the boxes cannot all show.
    dialog->findChild<QPushButton*>(QStringLiteral("filtersOkButton"))->click();
    // The first sheet's task must have finished before emplace() replaces it, because replacing
    // destroys the task held there.
    runTask(std::move(*opened));
    window->resize(800, 460);
    QCoreApplication::processEvents();
    opened.emplace(showCredentialFilterBottomSheet(window.get()));
    dialog = waitFor(QStringLiteral("credentialFiltersDialog"));
    ASSERT_NE(dialog, nullptr);
    // Any filter brings the Reset button up; without one there would be a single button to look
    // at.
    tick(QStringLiteral("filterHideRootElements"));
    ASSERT_TRUE(resetShown());
    auto* scroll = dialog->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    spinUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; });
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the boxes need more room than the window gives";
    EXPECT_LE(dialog->height(), window->height());
    // The three positions are the top, the middle and the bottom. They are computed once, before
    // the first scroll.
    for (const int position : {0, scroll->verticalScrollBar()->maximum() / 2, scroll->verticalScrollBar()->maximum()}) {
        scroll->verticalScrollBar()->setValue(position);
        QCoreApplication::processEvents();
        for (const char* name : {"filtersResetButton", "filtersOkButton"}) {
            auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(inDialog)) << name << " at " << position;
            // A button can lie inside the dialog's rectangle and still be clipped by a parent or
            // covered. Its visible region reaching its full rectangle rules that out at the edges.
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << name << " wholly drawn at " << position;
        }
    }
}

}  // namespace
}  // namespace tessaly
