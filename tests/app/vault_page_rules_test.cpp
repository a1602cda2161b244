/*
 * Checks the vault pages' widgets and their text and validation rules, mostly by walking tables of
 * cases. The widget tests build real widgets, drive them through the window width or through
 * process-wide notifiers, and read back what the widgets show. The rule tests call plain functions
 * and compare the answers at the edges of each range. Connectivity, synchronisation state,
 * professional devices, language and the vault list are shared by the whole process, so a test
 * that changes one sets it back at its end. Those tests use EXPECT rather than ASSERT, so a failed
 * check doesn't skip that last step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QTest>
#include <QVBoxLayout>

#include "app/pages/creation/vault_name_rules.h"
#include "app/pages/master_password/master_password_rules.h"
#include "app/pages/unlock/unlock_texts.h"
#include "app/pages/vault/vault_tabs.h"
#include "app_test_support.h"
#include "model/vault_list/persistable_vault_list.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "ui/l10n/language.h"
#include "ui/theme/palette.h"
#include "ui/widgets/nav/tab_nav.h"
#include "app/pages/vault/devices/pro_device_list.h"
#include "state/devices/pro_devices.h"
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include "ui/widgets/buttons/sync_button.h"
#include "state/app/sync_state.h"
#include "state/app/tessaly_connectivity.h"

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// The tab bar of a vault of that kind in a window `width` pixels wide.
std::unique_ptr<QWidget> vaultTabBarWindow(bool isPro, int width, TabNav*& nav)
{
    // The caller owns the window. `nav` only borrows the bar, which becomes a child of the window
    // through the layout, so it is valid no longer than the returned pointer.
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    std::vector<NavItemDescriptor> items;
    for (VaultTab tab : vaultTabs(isPro)) {
        NavItemDescriptor item;
        item.label = vaultTabLabel(tab);
        // A non-null icon is all the tests need; the pixels are left unpainted and nobody looks at
        // them.
        item.icon = QIcon(QPixmap(24, 24));
        item.objectName = vaultTabObjectName(tab);
        items.push_back(item);
    }
    nav = new TabNav(std::move(items), vaultTabCompactWidth(isPro));
    column->addWidget(nav);
    // The size is set before showing, so the first layout already has the width under test. The
    // expected results count the window's width, not that of the bar inside the column's margins.
    window->resize(width, 120);
    window->show();
    return window;
}

TEST(VaultTabBar, ProfessionalVaultsShowFourTabsCompactBelow450AndPersonalOnesFiveBelow650)
{
    struct Case {
        bool isPro;
        int width;
        std::size_t tabs;
        bool compact;
    };
    // Each threshold is tried one pixel below and exactly on it: the threshold width itself is no
    // longer compact. Width 450 appears for both kinds, wide for a professional vault and compact
    // for a personal one, so a single shared threshold would fail.
    const Case cases[] = {
        {true, 449, 4, true}, {true, 450, 4, false}, {true, 640, 4, false},
        {false, 450, 5, true}, {false, 649, 5, true}, {false, 650, 5, false},
    };
    for (const Case& c : cases) {
        TabNav* nav = nullptr;
        auto window = vaultTabBarWindow(c.isPro, c.width, nav);
        const QString where = QStringLiteral("%1 at %2").arg(c.isPro ? "pro" : "perso").arg(c.width);
        ASSERT_EQ(nav->tabs().size(), c.tabs) << where.toStdString();
        EXPECT_EQ(nav->isCompact(), c.compact) << where.toStdString();
        for (NavTab* tab : nav->tabs()) {
            // Compact: the icon with the label as tooltip; else the label and no tooltip.
            EXPECT_EQ(tab->showsIcon(), c.compact) << where.toStdString();
            EXPECT_EQ(tab->toolTip().isEmpty(), !c.compact) << where.toStdString();
            EXPECT_EQ(tab->shownText().isEmpty(), c.compact) << where.toStdString();
        }
        // The lookup goes by object name, so it also relies on TabNav passing each descriptor's
        // `objectName` on to its tab.
        const bool hasContacts = nav->findChild<NavTab*>(QStringLiteral("vaultTab_contacts")) != nullptr;
        EXPECT_EQ(hasContacts, !c.isPro) << "trusted contacts are personal only";
    }
}

TEST(SyncButton, PressesOnlyOnlineAfterASuccessOrAFailureAndTellsTheStateInItsTooltip)
{
    struct Case {
        bool online;
        SyncState state;
        QString tooltip;
        bool presses;
        bool turns;
    };
    // Being offline wins over the synchronisation state: offline while syncing gives the network
    // tooltip and no turning. Online, only a running synchronisation blocks the press.
    const Case cases[] = {
        {true, SyncState::success, QStringLiteral("Synchronised"), true, false},
        {true, SyncState::failure, QStringLiteral("Retry synchronization"), true, false},
        {true, SyncState::syncing, QStringLiteral("Synchronising"), false, true},
        {false, SyncState::success, QStringLiteral("No network connection"), false, false},
        {false, SyncState::failure, QStringLiteral("No network connection"), false, false},
        {false, SyncState::syncing, QStringLiteral("No network connection"), false, false},
    };
    for (const Case& c : cases) {
        int pressed = 0;
        SyncButton button([&] { ++pressed; });
        button.show();
        // The state changes after the button is built and shown, so the button has to follow the
        // notifiers and not just read them once in its constructor.
        connectivity().setValue(c.online);
        synchronizationState().setValue(c.state);
        QCoreApplication::processEvents();
        const std::string where = QStringLiteral("%1 %2").arg(c.online).arg(static_cast<int>(c.state)).toStdString();
        EXPECT_EQ(button.toolTip(), c.tooltip) << where;
        EXPECT_EQ(button.isTurning(), c.turns) << where;
        // Clicking where the button stands, enabled or not.
        QTest::mouseClick(&button, Qt::LeftButton);
        button.click();
        // An enabled button may count both the mouse click and `click()`, hence "more than zero"
        // and not an exact number.
        EXPECT_EQ(pressed > 0, c.presses) << where;
    }
    connectivity().setValue(true);
    synchronizationState().setValue(SyncState::success);
}

TEST(ProDeviceList, ShowsASpinnerUntilTheFirstFetchThenTheErrorWithRetryOrTheServersDevices)
{
    ProAuthorizedDevice laptop;
    laptop.deviceName = "Laptop <b>";
    laptop.deviceId = "d-1";
    // This is 14 November 2023, 22:13:20 UTC, which the rows below expect as "11/14/2023".
    laptop.createdAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
    laptop.deviceType = "desktop";
    laptop.osNameAndVersion = "Debian 12";
    laptop.appVersion = "7.5.0";
    struct Case {
        const char* what;
        bool loading;
        bool error;
        QStringList texts;
        bool spinner;
        bool retry;
        // Rows that leave this out still put one device in the notifier, so the loading and error
        // rows also prove that a known device stays hidden in those states.
        int devices = 1;
    };
    const QString kHeader = QStringLiteral("This is the list of smartphones, tablets and computers from which you are allowed to access your vault.");
    const QString kDanger = QStringLiteral("DANGER! you have not synced your vault on any other device. If there is a problem with this device, and if you've also forgotten your master password, your data will be lost forever.");
    // Loading is decided first, then the error, then the list. The danger text belongs to a single
    // device: with two it must be gone while the header stays.
    const Case cases[] = {
        {"loading", true, false, {}, true, false},
        {"loading wins over an error", true, true, {}, true, false},
        {"error", false, true, {QStringLiteral("Unknown error"), QStringLiteral("An error occured.")}, false, true},
        {"the only device", false, false,
         {kHeader, kDanger, QStringLiteral("Laptop <b>"), QStringLiteral("Type: desktop"), QStringLiteral("OS: Debian 12"),
          QStringLiteral("Tessaly version: 7.5.0"), QStringLiteral("Added on: 11/14/2023")},
         false, false, 1},
        {"two devices", false, false, {kHeader, QStringLiteral("Laptop <b>"), QStringLiteral("Type: desktop"), QStringLiteral("OS: Debian 12"),
          QStringLiteral("Tessaly version: 7.5.0"), QStringLiteral("Added on: 11/14/2023"), QStringLiteral("Phone"), QStringLiteral("Type: desktop"), QStringLiteral("OS: Debian 12"),
          QStringLiteral("Tessaly version: 7.5.0"), QStringLiteral("Added on: 11/14/2023")}, false, false, 2},
    };
    for (const Case& c : cases) {
        // Only the name and the id differ from the laptop, which is why the two-device row repeats
        // the type, system, version and date.
        ProAuthorizedDevice phone = laptop;
        phone.deviceName = "Phone";
        phone.deviceId = "d-2";
        std::vector<ProAuthorizedDevice> devices{laptop};
        if (c.devices == 2) devices.push_back(phone);
        proDevicesNotifier().setValue(devices);
        isLoadingProDevicesNotifier().setValue(c.loading);
        proDevicesErrorNotifier().setValue(c.error);
        // Built after the three notifiers are set, so each pass checks what a new view shows for a
        // state that already exists.
        ProDeviceListView list;
        QStringList texts;
        // `findChildren` returns children in the order of the widget tree, so the comparison
        // covers the order of the texts too. Text on buttons isn't collected, as they aren't
        // labels.
        for (QLabel* label : list.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
        EXPECT_EQ(texts, c.texts) << c.what;
        // The list is never shown, so the test asks whether the spinner and the retry button
        // exist, not whether they are visible.
        EXPECT_EQ(list.findChild<QProgressBar*>(QStringLiteral("proDevicesSpinner")) != nullptr, c.spinner) << c.what;
        EXPECT_EQ(list.findChild<QPushButton*>(QStringLiteral("proDevicesRetryButton")) != nullptr, c.retry) << c.what;
    }
    resetProDevices();
}

TEST(VaultTabBar, ACompactTabWithoutIconShowsItsShortLabelOrElseItsLabelAndABadgeOnlyWhenAsked)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // One item for each compact fallback: a short label, a label alone (with the badge and the
    // callback), and an icon.
    std::vector<NavItemDescriptor> items(3);
    items[0].label = QStringLiteral("Payment methods");
    items[0].shortLabel = QStringLiteral("Pay");
    items[1].label = QStringLiteral("Devices");
    items[1].hasBadge = true;
    items[2].label = QStringLiteral("Trash");
    items[2].icon = QIcon(QPixmap(24, 24));
    int pressed = 0;
    items[1].onPressed = [&] { ++pressed; };
    // The limit of 700 lies between the two window widths used below, 500 and 800.
    auto* nav = new TabNav(items, 700);
    column->addWidget(nav);
    window.resize(500, 100);
    window.show();
    ASSERT_TRUE(nav->isCompact());
    EXPECT_EQ(nav->tabs()[0]->shownText(), QStringLiteral("Pay"));
    EXPECT_EQ(nav->tabs()[1]->shownText(), QStringLiteral("Devices"));
    EXPECT_TRUE(nav->tabs()[2]->showsIcon());
    EXPECT_FALSE(nav->tabs()[0]->badgeVisible());
    EXPECT_TRUE(nav->tabs()[1]->badgeVisible());
    QTest::mouseClick(nav->tabs()[1], Qt::LeftButton);
    // Return goes to the tab itself, so the mouse and the keyboard must each press once, making
    // two.
    nav->tabs()[1]->setFocus();
    QTest::keyClick(nav->tabs()[1], Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
    // Widening the visible window past the limit must bring the full label back in place of "Pay",
    // without rebuilding the bar.
    window.resize(800, 100);
    EXPECT_FALSE(nav->isCompact());
    EXPECT_EQ(nav->tabs()[0]->shownText(), QStringLiteral("Payment methods"));
}

TEST(NextRetryText, CountsWholeMinutesThenSecondsAndDisappearsOncePast)
{
    struct Case {
        std::chrono::milliseconds remaining;
        std::optional<QString> text;
    };
    const QString prefix = QStringLiteral("Too many attempts, retry in ");
    // 125 s is 2 × 60 + 5, written 2'5" without zero padding, and under a minute the minutes are
    // left out. Fractions are cut, not rounded: 59999 ms gives 59. Zero still has a text; one
    // millisecond past it has none.
    const Case cases[] = {
        {125s, prefix + QStringLiteral("2'5\"")},
        {42s, prefix + QStringLiteral("42\"")},
        {180s, prefix + QStringLiteral("3'0\"")},
        {59999ms, prefix + QStringLiteral("59\"")},
        {0ms, prefix + QStringLiteral("0\"")},
        {-1ms, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(nextRetryText(c.remaining), c.text) << c.remaining.count();
}

TEST(NextRetryText, IsFrenchOnceFrenchIsLoaded)
{
    Language::install(QStringLiteral("fr"));
    // The text is taken while French is installed and compared after English is back, so a
    // mismatch can't leave French behind for later tests.
    const auto text = nextRetryText(61s);
    Language::install(QStringLiteral("en"));
    // The literal is split after each \xA9 because the "e" that follows is a hex digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(text, QString::fromUtf8("Trop de tentatives erron\xC3\xA9""es, r\xC3\xA9""essayez dans 1'1\""));
}

TEST(StrengthMeter, ThresholdsOfTheRoundedLogarithmPickKindColourAndLabel)
{
    struct Case {
        double guessesLog10;
        AggStrength kind;
        QRgb color;
        const char* label;
        double fill;
    };
    // The kind follows the rounded logarithm: 7.49 rounds to 7 and is red, 7.5 to 8 and is orange,
    // 12.5 to 13 and is green. The fill uses the unrounded value, 0.1 + 0.9 × value / 20, so 7.5
    // gives 0.4375. It reaches 1.0 at 20 and stays there, as 35 shows.
    const Case cases[] = {
        {0, AggStrength::red, palette::kErrorRed, "WEAK", 0.1},
        {7.49, AggStrength::red, palette::kErrorRed, "WEAK", 0.1 + 0.9 * 7.49 / 20},
        {7.5, AggStrength::orange, palette::kWarningOrange, "STRONG", 0.1 + 0.9 * 7.5 / 20},
        {12.49, AggStrength::orange, palette::kWarningOrange, "STRONG", 0.1 + 0.9 * 12.49 / 20},
        {12.5, AggStrength::green, palette::kTeal, "VERY STRONG", 0.1 + 0.9 * 12.5 / 20},
        {20, AggStrength::green, palette::kTeal, "VERY STRONG", 1.0},
        {35, AggStrength::green, palette::kTeal, "VERY STRONG", 1.0},
    };
    for (const Case& c : cases) {
        const StrengthMeter meter = strengthMeter(c.guessesLog10);
        EXPECT_EQ(meter.kind, c.kind) << c.guessesLog10;
        EXPECT_EQ(meter.color, palette::color(c.color)) << c.guessesLog10;
        EXPECT_EQ(meter.label, QString::fromLatin1(c.label)) << c.guessesLog10;
        EXPECT_DOUBLE_EQ(meter.fill, c.fill) << c.guessesLog10;
    }
}

TEST(MasterPasswordRules, MatchNeedsAPasswordAndThePrefixRuleAllowsAnUnfinishedRepetition)
{
    struct Case {
        const char* password;
        const char* repetition;
        bool match;
        bool prefix;
    };
    // The prefix rule asks whether the password starts with the repetition, so an empty repetition
    // passes and "abcd" against "abc" fails. Two empty strings satisfy the prefix rule but are no
    // match.
    const Case cases[] = {
        {"", "", false, true},   {"abc", "", false, true},     {"abc", "ab", false, true},
        {"abc", "abd", false, false}, {"abc", "abc", true, true}, {"abc", "abcd", false, false},
    };
    for (const Case& c : cases) {
        const QString password = QString::fromLatin1(c.password);
        const QString repetition = QString::fromLatin1(c.repetition);
        EXPECT_EQ(checkPasswordMatch(password, repetition), c.match) << c.password << " / " << c.repetition;
        EXPECT_EQ(checkPassword1StartWith2(password, repetition), c.prefix) << c.password << " / " << c.repetition;
    }
}

TEST(VaultNameValidator, RefusesEmptyAndExactPersonalNamesOnly)
{
    PersistableVaultList list = PersistableVaultList::defaultList();
    list.persoVaultList = {{0, "Family"}};
    // The validator receives only the name and finds the used ones through this global list, so
    // the list must be in place before the first call.
    vaultListOrchestrator().setRawVaultList(list);
    EXPECT_EQ(vaultNameValidator({}), QStringLiteral("This field is required"));
    EXPECT_EQ(vaultNameValidator(QStringLiteral("Family")), QStringLiteral("Name \"Family\" is already used."));
    EXPECT_EQ(vaultNameValidator(QStringLiteral("Family ")), std::nullopt) << "names are not trimmed";
    // The comparison is case-sensitive, so a name differing only in case is accepted.
    EXPECT_EQ(vaultNameValidator(QStringLiteral("family")), std::nullopt);
    // Only a truly empty name counts as missing; a single space passes.
    EXPECT_EQ(vaultNameValidator(QStringLiteral(" ")), std::nullopt);
    vaultListOrchestrator().setRawVaultList(PersistableVaultList::defaultList());
}

}  // namespace
}  // namespace tessaly
