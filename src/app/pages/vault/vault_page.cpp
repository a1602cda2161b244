/*
 * Builds the page of the open vault and keeps it current: an app bar, notices, the tabs and the
 * active tab's content. rebuild() runs at construction and whenever a state it listens to changes;
 * it replaces the bar if that would look different and calls rebuildBody() if the vault is another
 * one. rebuildNav() has its own subscriber, so a badge change leaves the content alone. The page
 * is left through the root navigator, after a logout, an autolock, or when a repeating timer finds
 * no vault. One-time effects wait for the first show event.
 */
#include "app/pages/vault/vault_page.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/accounts/password_generator_sheet.h"
#include "app/pages/browser_setup/browser_setup_dialog.h"
#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/vault/app_rating_prompt.h"
#include "app/pages/vault/biometry_onboarding_sheet.h"
#include "app/pages/vault/credential_search_footer.h"
#include "app/pages/vault/credential_selection_app_bar.h"
#include "app/pages/vault/devices/perso_device_list.h"
#include "app/pages/vault/devices/pro_device_list.h"
#include "app/pages/settings/vault_settings_page.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/shamir_requests_banner.h"
#include "app/pages/vault/unsent_changes_dialogs.h"
#include "app/shell/navigator.h"
#include "state/app/app_flags.h"
#include "state/app/app_visibility.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "state/devices/pro_devices.h"
#include "state/folder_tree/folded_folders.h"
#include "state/folder_tree/selected_credentials.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault_values.h"
#include "stories/preferences/autolock_preferences.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/notices.h"
#include "ui/widgets/buttons/sync_button.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/labels/vault_kind_label.h"
#include "ui/widgets/layout/tab_order.h"
#include "ui/widgets/nav/tab_nav.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/initialize/vault_page_stories.h"

namespace tessaly {
namespace {

// Time between two checks of a page whose vault is gone; a vault that comes back before the first
// tick keeps its page.
constexpr int kVanishedVaultPeriodMs = 500;
// The most lines a vault's name or address wraps on below the bar's buttons.
constexpr int kVaultNameLines = 6;
// Shared by the whole process and read when a page is constructed.
double vanishedVaultScale = 1.0;

// Does nothing unless the page is still mounted, so a late call from a timer or a logout cannot
// pop pages that belong to something else.
void returnToVaultList(const QPointer<VaultScreen>& page)
{
    Navigator* navigator = Navigator::root();
    if (page && navigator && navigator->isMounted(page)) navigator->popToRoot();
}

// Hands the story two callbacks: one that leaves the page and one that asks about unsent changes.
// Both hold the page weakly, because it can be destroyed while the story is still suspended.
QCoro::Task<> logoutToVaultList(QPointer<VaultScreen> page)
{
    // Named first: a temporary built inside a co_await expression is destroyed twice here.
    std::function<void()> beforeLock = [page] { returnToVaultList(page); };
    ConfirmLosingUnsentChanges confirm = [page] {
        return confirmLosingUnsentChanges(QPointer<QWidget>(page.data()), LeavingWithUnsentChanges::lock);
    };
    co_await storyLogout(std::move(beforeLock), std::move(confirm));
}

QCoro::Task<> forceSyncWithToast()
{
    std::function<void(const TessalyException*)> onError = [](const TessalyException* error) {
        // Both a null error and an error with an empty message end in the generic text, so the
        // toast is never blank.
        std::optional<QString> text;
        if (error) text = exceptionMessage(*error);
        TessalyNotifications::error(text && !text->isEmpty()
                                        ? *text
                                        : QCoreApplication::translate("VaultScreen", "An error occured."));
    };
    co_await storyForceSync(std::move(onError));
}

QCoro::Task<> proposePasswordSetup(QPointer<VaultScreen> page)
{
    const DialogLabel later{dialogButtonText(QCoreApplication::translate("VaultScreen", "Later"))};
    const DialogLabel define{dialogButtonText(QCoreApplication::translate("VaultScreen", "Define a master password"))};
    auto asking = showConfirmationDialog(
        page, later,
        QCoreApplication::translate("VaultScreen", "To strengthen the security of your vault, we recommend you restrict its access by setting a password."),
        define, QCoreApplication::translate("VaultScreen", "Password locking"));
    const bool confirmed = co_await std::move(asking);
    Navigator* navigator = Navigator::root();
    // The page may have been closed or its vault locked while the dialog was open; the setup then
    // must not start, even if the user accepted.
    if (!confirmed || !page || !navigator || !navigator->isMounted(page)) co_return;
    auto defining = onDefinePasswordPressed(std::function<void()>());
    co_await std::move(defining);
}

QIcon tabIcon(VaultTab tab)
{
    const QColor grey = palette::color(palette::kIconGrey);
    switch (tab) {
    case VaultTab::credentials: return svgButtonIcon(Assets::keys.path(), 24, grey);
    case VaultTab::payment: return svgButtonIcon(Assets::creditCard.path(), 24, grey);
    case VaultTab::devices: return svgButtonIcon(Assets::devices.path(), 24, grey);
    case VaultTab::contacts: return QIcon(materialIcon(MaterialGlyph::people, 24, grey));
    case VaultTab::trash: return QIcon(materialIcon(MaterialGlyph::delete_, 24, grey));
    }
    return {};
}

// Until the credential list registers itself, the credentials tab holds its search footer.
QWidget* searchOnlyCredentialsTab(bool)
{
    // Made without a parent: rebuildBody() adds it to the body's layout, which takes it over. The
    // stretch pushes the footer to the bottom.
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(credentialSearchFooter());
    return tab;
}

// What this page shows in a tab until that tab's screen registers its own content.
QWidget* builtInTabContent(VaultTab tab, bool isPro)
{
    if (tab == VaultTab::credentials) return searchOnlyCredentialsTab(isPro);
    // The cast gives both branches the common type QWidget*, as the two list classes do not
    // convert to each other.
    if (tab == VaultTab::devices) return isPro ? static_cast<QWidget*>(new ProDeviceListView) : new PersoDeviceListView;
    // Null tells rebuildBody() to turn to makeVaultTabContent() instead.
    return nullptr;
}

}  // namespace

// Sets up the layout, subscribers, autolock, back action and timer before the first rebuild(),
// which already uses the layout and the timer. Work that should wait until the page is on screen
// is left to showEvent().
VaultScreen::VaultScreen(bool shouldPromptPasswordSetup, bool shouldSuggestBiometry, QWidget* parent)
    : QWidget(parent),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_vanishedWatch(new QTimer(this)),
      m_shouldPromptPasswordSetup(shouldPromptPasswordSetup)
{
    // Decided once per page, on its first build; the sheet opens after the first frame.
    if (shouldSuggestBiometry && !m_biometrySuggested && isBiometryAvailable) m_biometrySuggested = true;
    setObjectName(QStringLiteral("vaultPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A change of badge state remakes just the tabs. With no vault shown there is nothing to
    // remake.
    m_navSubscriber = new RebuildSubscriber(this, [this] {
        if (m_shownVault) rebuildNav(*m_shownVault);
    });
    m_autolock = useAutolockWithTimer([] {
        // The vault is locked already: only the navigation is left.
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    });
    // The back action never simply pops this page: it locks the vault, which leaves it.
    if (Navigator* navigator = Navigator::root()) navigator->interceptBack(this, [this] { doLogout(); });
    // The scale divides the period: 1.0 gives 500 ms and 10.0 gives 50 ms.
    m_vanishedWatch->setInterval(static_cast<int>(kVanishedVaultPeriodMs / vanishedVaultScale));
    connect(m_vanishedWatch, &QTimer::timeout, this, [this] {
        // While the window is hidden the page waits; it leaves at the first tick once shown.
        if (!isAppVisibleNotifier().value() && !window()->isVisible()) return;
        // The pop is put off to the next turn of the event loop, so the page is not removed from
        // inside its own timer's handler. If the page is destroyed first, the pending call is
        // dropped with it.
        QTimer::singleShot(0, this, [page = QPointer<VaultScreen>(this)] { returnToVaultList(page); });
    });
    rebuild();
}

VaultScreen::~VaultScreen() = default;

// Takes effect for pages constructed afterwards; a page that already exists keeps the interval it
// was given.
void VaultScreen::setVanishedVaultTimeScale(double scale)
{
    vanishedVaultScale = scale;
}

// Choosing the tab already shown changes nothing, so its content keeps its state. Another tab gets
// newly made content, and the old content is deleted.
void VaultScreen::setActiveTab(VaultTab tab)
{
    if (tab == m_activeTab) return;
    m_activeTab = tab;
    if (m_shownVault) rebuildBody(*m_shownVault);
}

// The bar and the body own the widgets the other pointers lead to, so those are reset along with
// them. Forgetting the shown vault makes the next rebuild() with a vault build everything anew,
// starting on the credentials tab.
void VaultScreen::clearPage()
{
    delete m_appBar;
    delete m_body;
    m_appBar = nullptr;
    m_barRow = nullptr;
    m_vaultNames = nullptr;
    m_body = nullptr;
    m_navHolder = nullptr;
    m_content = nullptr;
    m_shownVault.reset();
}

void VaultScreen::rebuild()
{
    // Listeners are registered afresh on each run. They must be in place before the early returns
    // below, or the page would stop following the state it has just judged empty or unchanged.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    const std::optional<CurrentVault> current = useCurrentVault(&subscriber);
    subscriber.listen(currentVaultNameState());
    subscriber.listen(currentVaultDescriptionState());
    subscriber.listen(SelectedCredentials::notifier());
    // Runs on every rebuild, so the timer starts when the vault goes and stops as soon as there is
    // one again.
    watchVanishedVault(!current);
    const std::string& name = currentVaultNameState().value();
    const std::optional<VaultPublicDescription>& description = currentVaultDescriptionState().value();
    if (!current || name.empty() || !description) {
        // Nothing to show, not even the bar.
        clearPage();
        return;
    }
    QString title = QString::fromStdString(name);
    QString subtitle;
    if (const auto* pro = std::get_if<ProVaultPublicDescription>(&*description)) {
        title = QString::fromStdString(pro->config().bankName);
        subtitle = QString::fromStdString(pro->email());
    }
    // A non-null selection means selection mode.
    const bool selecting = SelectedCredentials::notifier().value() != nullptr;
    // Several states can fire for one change; if vault, texts and bar kind are as shown, the
    // existing widgets stay, and with them focus and scroll position.
    if (m_shownVault == current && title == m_shownTitle && subtitle == m_shownSubtitle && m_appBar &&
        selecting == m_selectionBarShown)
        return;
    // Another vault starts on the credentials tab, since the two kinds of vault need not have the
    // same tabs. A new name or a selection keeps the active tab.
    if (m_shownVault != current) m_activeTab = VaultTab::credentials;
    delete m_appBar;
    // These pointed into the deleted bar. The selection bar does not set them again, which is how
    // placeVaultNames() knows it has nothing to place.
    m_barRow = nullptr;
    m_vaultNames = nullptr;
    m_shownTitle = title;
    m_shownSubtitle = subtitle;
    m_selectionBarShown = selecting;
    if (selecting) {
        // The selection's own bar replaces the whole app bar.
        m_appBar = new CredentialSelectionAppBar(this);
        // Index 0 keeps the bar above the body, which may already be in the layout.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_appBar);
        chainStopsAboveContent();
        // Entering or leaving selection mode replaces the bar alone; the content holding the
        // selected rows is remade just for another vault.
        if (m_shownVault != current || !m_body) {
            m_shownVault = current;
            rebuildBody(*current);
        }
        return;
    }

    auto* bar = new QWidget(this);
    m_appBar = bar;
    bar->setObjectName(QStringLiteral("vaultAppBar"));
    styleAppBar(bar);
    bar->setMinimumHeight(56);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 4, 8, 4);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row);
    m_barRow = row;
    auto* kind = new VaultKindLabel(current->isPro, false, bar);
    kind->setObjectName(QStringLiteral("vaultKindLabel"));
    row->addWidget(kind, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    // The names: beside the kind while the bar has room for them whole, else on a line of their
    // own below it, where they wrap (a long name never widens the window).
    m_vaultNames = new QWidget(bar);
    m_vaultNames->setObjectName(QStringLiteral("vaultNames"));
    auto* titles = new QVBoxLayout(m_vaultNames);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    auto* titleLabel = new ElidedLabel(title, m_vaultNames);
    titleLabel->setObjectName(QStringLiteral("vaultTitle"));
    styleAppBarTitle(titleLabel);
    titleLabel->setMaxLines(kVaultNameLines);
    titles->addWidget(titleLabel);
    if (current->isPro) {
        auto* email = new ElidedLabel(subtitle, m_vaultNames);
        email->setObjectName(QStringLiteral("vaultEmail"));
        email->setFont(QuorvelFont::hintRegular().font);
        email->setMaxLines(kVaultNameLines);
        titles->addWidget(email);
    }
    row->addWidget(m_vaultNames, 1);
    // While the names are in the row, their factor of 1 takes the spare width and this gets none.
    // Once they move below, it fills the row and keeps the buttons at the right edge.
    row->addStretch(0);
    row->addSpacing(8);
    row->addWidget(pageIconButton("passwordGeneratorButton", QCoreApplication::translate("VaultScreen", "Generate password"),
                                  svgButtonIcon(Assets::pwdGenerator.path(), 24, palette::color(palette::kIconGrey)),
                                  [this] { auto generating = showPasswordGeneratorBottomSheet(this); }, bar));
    row->addSpacing(8);
    row->addWidget(new SyncButton([this] { onForceSync(); }, bar));
    row->addSpacing(8);
    row->addWidget(pageIconButton(
        "browserExtensionsButton", QCoreApplication::translate("VaultScreen", "Browser extension setups"),
        QIcon(materialIcon(MaterialGlyph::extension, 24, palette::color(palette::kIconGrey))),
        [this] { auto showing = showBrowserExtensionSetupsDialog(this); }, bar));
    row->addSpacing(8);
    row->addWidget(pageIconButton("vaultSettingsButton", QCoreApplication::translate("VaultScreen", "Access settings"),
                                  QIcon(materialIcon(MaterialGlyph::settings, 24, palette::color(palette::kIconGrey))),
                                  [] { Navigator::root()->push(new VaultSettingsScreen); }, bar));
    // A widget rather than plain spacing, so that updateLockGap() can find it by name and change
    // its width.
    auto* lockGap = new QWidget(bar);
    lockGap->setObjectName(QStringLiteral("lockGap"));
    lockGap->setFixedWidth(8);
    row->addWidget(lockGap);
    row->addWidget(pageIconButton("lockVaultButton", QCoreApplication::translate("VaultScreen", "Lock vault"),
                                  svgButtonIcon(Assets::lock.path(), 24, palette::color(palette::kIconGrey)),
                                  [this] { doLogout(); }, bar));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
    chainStopsAboveContent();
    // The gap is part of the row that placeVaultNames() measures, so its width is settled first.
    updateLockGap();
    placeVaultNames();
    if (m_shownVault != current || !m_body) {
        m_shownVault = current;
        rebuildBody(*current);
    }
}

// The notices and the tab holder are made once and outlive tab and vault changes; the tabs and the
// content are replaced on each call.
void VaultScreen::rebuildBody(const CurrentVault& vault)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (!m_body) {
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("vaultMainContent"));
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(4);
        // The notices above the tabs take no room while they have nothing to say.
        column->addWidget(new OfflineWarning(m_body));
        column->addWidget(new ShamirRequestsToApprove(m_body));
        m_navHolder = new QWidget(m_body);
        auto* navColumn = new QVBoxLayout(m_navHolder);
        navColumn->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_navHolder);
        layout->addWidget(m_body, 1);
    }
    rebuildNav(vault);
    delete m_content;
    // Content registered for the tab wins over the built-in one. A null result here, whether for
    // that reason or because the tab has no built-in content, leads to makeVaultTabContent()
    // below.
    m_content = hasVaultTabContent(m_activeTab) ? nullptr : builtInTabContent(m_activeTab, vault.isPro);
    if (m_content) {
        m_content->setObjectName(vaultTabObjectName(m_activeTab) + QStringLiteral("Content"));
    } else {
        m_content = makeVaultTabContent(m_activeTab, vault.isPro);
    }
    m_body->layout()->addWidget(m_content);
    // The content is the one item with a stretch factor, so it takes the height the notices and
    // tabs leave over.
    static_cast<QVBoxLayout*>(m_body->layout())->setStretchFactor(m_content, 1);
}

// Called with every new body content and, through its own subscriber, when a badge state changes.
void VaultScreen::rebuildNav(const CurrentVault& vault)
{
    // There are no tabs to fill before the first body is built or after clearPage().
    if (!m_navHolder) return;
    m_navSubscriber->clear();
    Subscriber& subscriber = m_navSubscriber->subscriber();
    const bool needsMoreDevices = useNeedsMoreDevices(subscriber);
    subscriber.listen(warningBadgeState());
    std::vector<NavItemDescriptor> items;
    for (VaultTab tab : vaultTabs(vault.isPro)) {
        NavItemDescriptor item;
        item.label = vaultTabLabel(tab);
        item.icon = tabIcon(tab);
        item.isSelected = tab == m_activeTab;
        item.onPressed = [this, tab] { setActiveTab(tab); };
        item.hasBadge = (tab == VaultTab::devices && needsMoreDevices) ||
                        (tab == VaultTab::contacts && warningBadgeState().value());
        item.objectName = vaultTabObjectName(tab);
        items.push_back(std::move(item));
    }
    QLayout* holder = m_navHolder->layout();
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted here; otherwise the old tabs would stay visible under the new ones.
    while (QLayoutItem* item = holder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    holder->addWidget(new TabNav(std::move(items), vaultTabCompactWidth(vault.isPro), m_navHolder));
    // The new tabs have just joined the end of the focus chain, behind the content, and must be
    // moved back in front of it.
    chainStopsAboveContent();
}

void VaultScreen::chainStopsAboveContent()
{
    // Whatever was made last goes last in the window's chain: the bar, the notices and the tabs,
    // above the tab's content on screen, stay together in their order, and so come before it.
    QList<QWidget*> above;
    // Before any content exists, every stop found counts as above it.
    for (QWidget* stop : tabStopsInLayoutOrder(this)) {
        if (!m_content || !m_content->isAncestorOf(stop)) above << stop;
    }
    chainTabStops(above);
}

void VaultScreen::watchVanishedVault(bool vanished)
{
    // Starting a running QTimer resets its countdown, so rebuilds in quick succession would keep
    // delaying the tick without the isActive() test.
    if (vanished && !m_vanishedWatch->isActive()) m_vanishedWatch->start();
    if (!vanished) m_vanishedWatch->stop();
}

void VaultScreen::doLogout()
{
    logoutToVaultList(this);
}

void VaultScreen::onForceSync()
{
    forceSyncWithToast();
}

void VaultScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the page again, for instance after the window was hidden, must not repeat the entry
    // effects.
    if (m_entered) return;
    m_entered = true;
    // Deferred to the event loop, so that dialogs and sheets do not open from inside the show
    // event.
    QTimer::singleShot(0, this, [this] { runEntryEffects(); });
}

void VaultScreen::runEntryEffects()
{
    onForceSync();
    // None of these is awaited; each reports its own errors.
    if (const std::optional<CurrentVault> vault = currentVault().value()) {
        // These need a current vault, which may already be gone because this runs after the show
        // event.
        storyInitShouldAutolockWithSession();
        FoldedFolders::initForCurrentVault();
        initCredentialFilterPersistence(vault->index);
        isBiometryEnabledForVault(*vault);
        initWWebsiteList();
        // Skipped for a Pro vault.
        if (!vault->isPro) storyInitAutolockDelay();
    }
    // The password prompt and the rating suggestion exclude each other, so the user meets one of
    // them at most.
    if (m_shouldPromptPasswordSetup) {
        addPasswordPrompt();
    } else {
        suggestAppRatingIfNeeded(this);
    }
    if (m_biometrySuggested) showOnBoardBiometrySheet(this);
}

void VaultScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_shownVault) return;
    // The bar's tooltips and the tab labels follow the language.
    m_shownTitle.clear();
    // The cleared title no longer matches, which gets past the early return in rebuild() and makes
    // a new bar. The body stays for an unchanged vault, so the tabs are remade separately.
    rebuild();
    rebuildNav(*m_shownVault);
}

void VaultScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLockGap();
    placeVaultNames();
}

void VaultScreen::updateLockGap()
{
    // The selection bar has no such gap, and then nothing happens. A window 601 pixels wide gets
    // 32, one of 600 gets 8.
    if (auto* gap = findChild<QWidget*>(QStringLiteral("lockGap"))) gap->setFixedWidth(window()->width() > 600 ? 32 : 8);
}

// Moves the names between the bar's button row and a line of their own, by comparing the page
// width with what the row needs. Runs for a new bar and on each resize.
void VaultScreen::placeVaultNames()
{
    if (!m_barRow || !m_vaultNames) return;
    // indexOf() gives -1 while the names are in the column below.
    const bool inRow = m_barRow->indexOf(m_vaultNames) >= 0;
    // The labels' own widths: a layout counts none for labels that let themselves be narrowed.
    int names = 0;
    // Title and address stand one above the other, so the wider of the two counts and not their
    // sum.
    for (const ElidedLabel* label : m_vaultNames->findChildren<ElidedLabel*>()) names = std::max(names, label->sizeHint().width());
    const int others = m_barRow->sizeHint().width();
    const QMargins margins = m_appBar->layout()->contentsMargins();
    // With margins of 16 and 8, a page 800 wide leaves 776: if the other items need 300, names of
    // 400 fit (700), while names of 500 (800) go below.
    const bool fits = width() - margins.left() - margins.right() >= others + names;
    // Already in the right place: returning here spares the layout a needless change on each
    // resize.
    if (fits == inRow) return;
    auto* column = static_cast<QVBoxLayout*>(m_appBar->layout());
    if (fits) {
        column->removeWidget(m_vaultNames);
        // After the kind and its gap.
        m_barRow->insertWidget(2, m_vaultNames, 1);
    } else {
        m_barRow->removeWidget(m_vaultNames);
        column->addWidget(m_vaultNames);
    }
}

void VaultScreen::addPasswordPrompt()
{
    proposePasswordSetup(this);
}

}  // namespace tessaly
