/*
 * Checks that the notices, banners and loading veil follow the app's shared state. The tests
 * change that state (current vault, connectivity, emergency message, socket error, loader) and
 * mostly wait for the widgets, which catch up as the event loop turns; where a check does not
 * wait, the immediacy is what is tested. The state outlives a test, so it has to be put back: by
 * the fixture's TearDown(), or by hideLoader() in the loader tests. Width arithmetic and markup
 * are checked by direct calls.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include "browser/pairing/browser_extension_config_stories.h"
#include "model/pro/pro_vault_state.h"
#include "model/server/emergency_message.h"
#include "state/app/emergency_message_banner_state.h"
#include "state/app/loading_state.h"
#include "state/app/tessaly_connectivity.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/pro_vault_without_access.h"
#include "support/run_task.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/widgets/banners/emergency_message_banner.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/banners/notices.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

class NoticesTest : public test::LanguageTest {
protected:
    // Runs even after a failed ASSERT, so a test cannot leave the next one offline, inside a
    // professional vault or with a banner up. A test that changes another shared state has to
    // restore it itself or add it here.
    void TearDown() override
    {
        currentVault().setValue(std::nullopt);
        connectivity().setValue(true);
        emergencyMessageBannerState().setValue({});
        BrowserExtensionConfigStories::showSocketErrorBannerNotifier().setValue(false);
        test::LanguageTest::TearDown();
    }
};

TEST_F(NoticesTest, TheOfflineWarningShowsOnlyForAProfessionalVaultWhileOffline)
{
    QWidget page;
    auto* warning = new OfflineWarning(&page);
    // isVisible() is true only if the parents are shown too, so without this the warning could
    // never count as visible.
    page.show();
    struct Case {
        std::optional<CurrentVault> vault;
        bool online;
        bool shown;
    };
    // Only the first case has both conditions, a professional vault and no connection. The others
    // lack at least one: online, a vault that is not professional, no vault.
    const Case cases[] = {
        {CurrentVault{3, true}, false, true},  {CurrentVault{3, true}, true, false},
        {CurrentVault{0, false}, false, false}, {std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        currentVault().setValue(c.vault);
        connectivity().setValue(c.online);
        EXPECT_TRUE(test::eventually([&] { return warning->isVisible() == c.shown; }))
            << (c.vault ? c.vault->isPro : -1) << c.online;
    }
    // The last case left no vault and a hidden warning; its label must turn French all the same.
    useFrench();
    const QString french = QString::fromUtf8("!!!\u00a0MODE HORS-LIGNE\u00a0!!!\nVos changements ne seront PAS enregistr\u00e9s si vous "
                                "verrouillez votre coffre ou si vous quittez l'application avant de les avoir "
                                "synchronis\u00e9s.");
    EXPECT_TRUE(test::eventually([&] { return warning->findChild<QLabel*>()->text() == french; }));
}

// A professional vault whose organisation lets it keep an offline copy, or not.
class ProVaultWithOfflineRule final : public testing::ProVaultWithoutAccess {
public:
    explicit ProVaultWithOfflineRule(std::int64_t index)
        : m_description(index, "device-1", "ada@example.test", ProVaultConfig{"Example", false, std::nullopt},
                        "https://pro.example.test", ProVaultDeviceMetadata{})
    {
    }
    ProVaultPublicDescription description() const override { return m_description; }
    bool allowedOffline() const override { return m_allowed; }
    // As an exchange with the server does: the rule comes with it, and a new state.
    void learn(bool allowed)
    {
        // The rule changes before the state is set, so whatever reacts to the new state already
        // reads the new answer from allowedOffline().
        m_allowed = allowed;
        setValue(std::make_shared<const ProVaultStateLocked>());
    }

private:
    ProVaultPublicDescription m_description;
    // Not allowed until learn() says otherwise.
    bool m_allowed = false;
};

TEST_F(NoticesTest, TheOfflineWarningSaysTheChangesAreKeptWhereTheOrganisationAllowsTheOfflineCopy)
{
    // The index 3 ties three things together: this registered vault, the CurrentVault set below
    // and the removal at the end. They have to change together.
    const auto vault = std::make_shared<ProVaultWithOfflineRule>(3);
    vaultListOrchestrator().registerProVault(vault);
    QWidget page;
    auto* warning = new OfflineWarning(&page);
    page.show();
    currentVault().setValue(CurrentVault{3, true});
    connectivity().setValue(false);
    // Looks the text up at each call, so that every try of the wait below sees the label as it is
    // then.
    const auto label = [warning] { return warning->findChild<QLabel*>()->text(); };
    struct Case {
        bool allowed;
        bool french;
        QString text;
    };
    // The cases run in sequence on one warning, and each expects a text different from the one
    // before, so a label that did not follow would fail. French is not switched off again in the
    // loop, so French cases have to come last.
    const Case cases[] = {
        {true, false,
         QString::fromUtf8("!!!\u00a0OFFLINE MODE\u00a0!!!\nYour changes are kept on this device and will be sent when "
                           "the server is back.")},
        {false, false,
         QString::fromUtf8("!!!\u00a0OFFLINE MODE\u00a0!!!\nYour changes will NOT be saved if you lock your vault or "
                           "quit the app before syncing.")},
        {true, true,
         QString::fromUtf8("!!!\u00a0MODE HORS-LIGNE\u00a0!!!\nVos changements sont conserv\u00e9s sur cet appareil et "
                           "seront envoy\u00e9s d\u00e8s que le serveur sera de nouveau joignable.")},
    };
    for (const Case& c : cases) {
        if (c.french) useFrench();
        vault->learn(c.allowed);
        EXPECT_TRUE(test::eventually([&] { return label() == c.text; })) << label().toStdString();
    }
    // The fixture's TearDown() does not unregister vaults, so the test does it.
    vaultListOrchestrator().removeProVault(3);
}

TEST(WarningContainer, WidthFollowsTheWindowAndStripePairsTheWidth)
{
    // The second argument is a percentage of the window's width: 80% of 800 is 640. A pair of
    // stripes covers 10 pixels, so 640 pixels hold 64 pairs.
    EXPECT_EQ(WarningContainer::frameWidth(800, 80), 640);
    EXPECT_EQ(WarningContainer::stripePairs(640), 64);
    // Halves round away from zero: 645 gives 64.5 pairs.
    EXPECT_EQ(WarningContainer::stripePairs(645), 65);

    QWidget window;
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* container = new WarningContainer(80, new QLabel(QStringLiteral("Careful")));
    layout->addWidget(container);
    window.show();
    // The share is taken from the window itself, not from the room left inside the layout's
    // margins. After the resize below, 80% of 500 gives 400.
    EXPECT_TRUE(test::eventually([&] { return container->width() == 640; }));
    window.resize(500, 600);
    EXPECT_TRUE(test::eventually([&] { return container->width() == 400; }));
}

TEST(RoundedColoredBox, OnlyItsTwoTagsAreMarkupAndTheDataIsEscaped)
{
    // Mixes the two known tags with a line break, a foreign tag, a lone "&" and an unclosed
    // "<script>", to show what becomes markup and what stays text.
    const QString html = roundedColoredBoxHtml(
        QStringLiteral("Step <bold>1</bold> of <opacity08>3</opacity08>\n<b>not bold</b> & <script>"),
        RoundedColoredBoxVariant::red);
    EXPECT_TRUE(html.contains(QStringLiteral(">1</span>")));
    // The alpha of 204 out of 255 is the 0.8 of the opacity08 tag.
    EXPECT_TRUE(html.contains(QStringLiteral("rgba(155, 44, 44, 204);\">3</span>")));
    // The line break becomes <br>, and each special character is escaped exactly once: escaping
    // "&" after "<" would turn "&lt;" into "&amp;lt;".
    EXPECT_TRUE(html.contains(QStringLiteral("<br>&lt;b&gt;not bold&lt;/b&gt; &amp; &lt;script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    // This would appear if a <bold> tag were escaped as text instead of being turned into a span.
    EXPECT_FALSE(html.contains(QStringLiteral("bold&gt;")));
}

TEST_F(NoticesTest, SecurityAlertsBeginWithTheirOwnSeparator)
{
    SecurityAlertText alert(SecurityAlertType::shamirConfigChainIntegrityBroken);
    // The title's span closes directly against the next one, with no separator between them: the
    // colon, and in French the no-break space before it, come at the start of the alert's own
    // text.
    EXPECT_TRUE(alert.text().contains(QStringLiteral("Security alert</span><span")));
    EXPECT_TRUE(alert.text().contains(QStringLiteral(">: An abnormal behavior")));
    useFrench();
    EXPECT_TRUE(test::eventually([&] { return alert.text().contains(QString::fromUtf8("Alerte de s\u00e9curit\u00e9</span>")); }));
    EXPECT_TRUE(alert.text().contains(QString::fromUtf8(">\u00a0: Un comportement anormal")));
    EXPECT_EQ(securityAlertTrad(SecurityAlertType::signingPublicKeyChanged).front(), u' ');
}

TEST_F(NoticesTest, BannersTakeRoomOnlyWhileThereIsSomethingToSay)
{
    auto* pages = new QWidget;
    BannerContainer container(pages);
    container.resize(700, 500);
    container.show();
    EXPECT_FALSE(container.banner()->isVisible());
    EXPECT_FALSE(container.socketErrorBar()->isVisible());
    // The top of the pages measures the room taken above them, so 0 means that hidden banners
    // leave no gap.
    EXPECT_EQ(pages->geometry().top(), 0);

    EmergencyMessage message;
    // Only the English text has content, and no link is set, which is why the link label must stay
    // hidden below.
    message.texts = std::make_shared<EmergencyMessage::Texts>(EmergencyMessage::Texts{{"fr", ""}, {"en", "Outage"}});
    emergencyMessageBannerState().setValue({true, message});
    BrowserExtensionConfigStories::showSocketErrorBannerNotifier().setValue(true);
    EXPECT_TRUE(test::eventually([&] { return container.banner()->isVisible() && container.socketErrorBar()->isVisible(); }));
    // At least the banner's height, not exactly, because the socket error bar takes room as well.
    EXPECT_TRUE(test::eventually([&] { return pages->geometry().top() >= EmergencyMessageBanner::kExpandedHeight; }));
    EXPECT_EQ(container.banner()->findChild<QLabel*>(QStringLiteral("emergencyMessageLink"))->isVisible(), false)
        << "no link, no line";

    // A static call: it folds the banner through the shared state, and the container has to
    // follow.
    EmergencyMessageBanner::toggle();
    EXPECT_TRUE(test::eventually([&] { return container.banner()->height() == EmergencyMessageBanner::kCollapsedHeight; }));
    EXPECT_TRUE(emergencyMessageBannerState().value().message.has_value()) << "folding keeps the message";

    // Both have to go, since either one still showing would keep the pages away from the top.
    emergencyMessageBannerState().setValue({});
    BrowserExtensionConfigStories::showSocketErrorBannerNotifier().setValue(false);
    EXPECT_TRUE(test::eventually([&] { return pages->geometry().top() == 0; }));
}

// A work that stops offering its cancel (an import whose events are about to be made) may hold the
// thread right after: the button must be off the screen before the event loop turns again, or it
// would take a click that does nothing.
TEST(LoadingOverlay, AWithdrawnCancelLeavesTheScreenAtOnce)
{
    QWidget window;
    window.resize(400, 300);
    auto* overlay = new LoadingOverlay(&window);
    window.show();
    auto* cancel = overlay->findChild<QAbstractButton*>(QStringLiteral("loadingCancel"));
    ASSERT_NE(cancel, nullptr);
    // Counts runs of the cancel action: withdrawing the button must not trigger it.
    int cancels = 0;
    showCancellableLoader(std::string("12 / 100 rows read"),
                          std::make_shared<const std::function<void()>>([&cancels] { ++cancels; }));
    // Showing the button may take some turns of the event loop; only its withdrawal has to be
    // immediate.
    testing::spinUntil([&] { return cancel->isVisible(); });
    EXPECT_EQ(overlay->text(), QStringLiteral("12 / 100 rows read"));

    showLoader();
    // No waiting between showLoader() and these checks: a turn of the event loop here would let a
    // late withdrawal pass. The text goes with the button, but the loading itself continues.
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(overlay->text(), QString());
    EXPECT_TRUE(overlay->isLoading());
    EXPECT_EQ(cancels, 0);

    hideLoader();
    testing::spinUntil([&] { return !overlay->isLoading(); });
}

// The window may be hidden while a loader starts or ends (hidden in the tray, or by a quit that
// did not end the app): once the window shows again, the veil is there only while loading, and
// it never blocks a window whose work ended meanwhile.
TEST(LoadingOverlay, FollowsTheLoaderWhileTheWindowIsHidden)
{
    struct Case {
        const char* name;
        bool loadingBefore;
        bool loadingAfter;
    };
    const Case cases[] = {
        {"ended while hidden", true, false},
        {"started while hidden", false, true},
        {"still loading", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loader is shared and outlives the window: a case that ends while loading would
        // otherwise carry over into the next.
        hideLoader();
        QWidget window;
        window.resize(400, 300);
        auto* overlay = new LoadingOverlay(&window);
        window.show();
        if (c.loadingBefore) showLoader();
        // The overlay has to settle in the first state before the window hides, so that the change
        // made while hidden is the one being tested.
        testing::spinUntil([&] { return overlay->isLoading() == c.loadingBefore; });
        window.hide();
        if (c.loadingAfter) showLoader();
        else hideLoader();
        // The veil has followed the change while the window was still hidden.
        const auto* rebuild = overlay->findChild<RebuildSubscriber*>();
        ASSERT_NE(rebuild, nullptr);
        // Waits until the rebuild has run with the window still hidden. Otherwise the check below
        // could not tell whether the veil followed then or only on showing.
        testing::spinUntil([&] { return !rebuild->rebuildPending(); });
        window.show();
        // Checked without waiting: the veil has to be right from the moment the window shows.
        EXPECT_EQ(overlay->isLoading(), c.loadingAfter);
    }
    // The last case ends with the loader on, so it is turned off for the tests that follow.
    hideLoader();
}

}  // namespace
}  // namespace tessaly
