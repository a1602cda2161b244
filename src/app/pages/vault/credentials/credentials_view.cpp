/*
 * Builds the body of the vault's credentials tab and connects the credential routes to the screens
 * that answer them. The strength bar and the bulk fold button subscribe to shared state on their
 * own, while the view follows the list area's rebuilt signal to redo the list's top margin, the
 * bar's visibility, the filter badge and the Tab order. The bar and the fold button lie over the
 * list outside any layout, so the view places them by hand on each resize. Add-menu entries either
 * emit a CredentialRoutes signal, which installCredentialPages connects to a page, or start the
 * folder creation directly.
 */
#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/connectors/connector_account_pages.h"
#include "app/pages/import/import_credentials_screen.h"
#include "app/pages/pro_recipients/shared_vault_infos_screen.h"
#include "app/pages/shared_accesses/perso_shared_vault_infos_screen.h"
#include "app/pages/vault/credentials/credentials_view.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/pages/vault/credential_search_footer.h"
#include "app/pages/vault/credentials/credential_actions.h"
#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credential_routes.h"
#include "app/pages/vault/trash/trash_view.h"
#include "app/pages/vault/vault_tabs.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "state/credentials/element_lookups.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folded_folders.h"
#include "state/folder_tree/folder_trees.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/speed_dial.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/tab_order.h"

namespace tessaly {
namespace {

// Weak, medium, strong: the same index picks the colour here, the count in m_counts, the rectangle
// from segments() and the text in shieldTooltip, so the four orders must change together.
constexpr std::array<QRgb, 3> kShieldColours{0xFFE53E3E, 0xFFDD6B20, 0xFF38B2AC};

// None, one and several each have a full sentence of their own, so a translation never has to
// build a plural from parts.
QString shieldTooltip(int segment, std::int64_t count)
{
    const QString n = QString::number(count);
    switch (segment) {
    case 0:
        if (count == 0) return CredentialList::tr("No weak password");
        return count == 1 ? CredentialList::tr("1 weak password") : CredentialList::tr("%1 weak passwords").arg(n);
    case 1:
        if (count == 0) return CredentialList::tr("No medium password");
        return count == 1 ? CredentialList::tr("1 medium password") : CredentialList::tr("%1 medium passwords").arg(n);
    default:
        if (count == 0) return CredentialList::tr("No strong password");
        return count == 1 ? CredentialList::tr("1 strong password") : CredentialList::tr("%1 strong passwords").arg(n);
    }
}

// The badge is painted into the pixmap itself, so the icon has to be made again whenever the
// filters go on or off.
QIcon filterIcon(bool badge)
{
    QPixmap pixmap = materialIcon(MaterialGlyph::filterAlt, 32, palette::color(palette::kIconGrey));
    if (badge && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(palette::kWarningOrange));
        // The painter works in logical units while width() counts device pixels. A 64-pixel pixmap
        // at ratio 2 gives 32, which puts the dot from x 22 to 32 in the top right corner; without
        // the division it would fall outside.
        const qreal size = pixmap.width() / pixmap.devicePixelRatio();
        painter.drawEllipse(QRectF(size - 10, 0, 10, 10));
    }
    return QIcon(pixmap);
}

}  // namespace

// Each share is cut down to a whole number, so the three may add up to less than 100: counts 1, 1,
// 1 give 33, 33, 33. A count under one hundredth of the total gives 0: with 1, 0, 299 the result
// is 0, 0, 99 and the weak segment disappears.
std::array<int, 3> shieldFlexFactors(std::int64_t weak, std::int64_t medium, std::int64_t strong)
{
    const std::int64_t total = weak + medium + strong;
    // Guards the divisions below; segments() takes three zeros as nothing to draw.
    if (total <= 0) return {0, 0, 0};
    return {static_cast<int>(weak * 100 / total), static_cast<int>(medium * 100 / total),
            static_cast<int>(strong * 100 / total)};
}

// The first rebuild() is called by hand, because the subscriptions that trigger the later ones are
// only made inside it.
ShieldStatistics::ShieldStatistics(QWidget* parent)
    : QWidget(parent),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("shieldStatistics"));
    setFixedHeight(4);
    setMouseTracking(true);
    rebuild();
}

void ShieldStatistics::setShown(bool shown)
{
    // The wish is stored, so that a later change of the counts, which goes through rebuild(),
    // cannot bring back a bar its owner has hidden.
    m_shown = shown;
    setVisible(m_shown && m_counts[0] + m_counts[1] + m_counts[2] > 0);
}

// Reads the three counts through the subscriber, so that a change in one of them runs this again.
// The old subscriptions are dropped first, otherwise they would pile up with each pass.
void ShieldStatistics::rebuild()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    m_counts = {useAccountCount(AggStrength::red, subscriber), useAccountCount(AggStrength::orange, subscriber),
                useAccountCount(AggStrength::green, subscriber)};
    setVisible(m_shown && m_counts[0] + m_counts[1] + m_counts[2] > 0);
    // When the bar was already visible, setVisible changes nothing, so the new proportions need a
    // repaint of their own.
    update();
}

// Shared by the painting and the tooltips, so that the text under the pointer always belongs to
// the colour drawn there.
std::array<QRect, 3> ShieldStatistics::segments() const
{
    const std::array<int, 3> factors = shieldFlexFactors(m_counts[0], m_counts[1], m_counts[2]);
    const int sum = factors[0] + factors[1] + factors[2];
    std::array<QRect, 3> rects{};
    if (sum == 0) return rects;
    int x = 0;
    int used = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        used += factors[i];
        // Each end comes from the running sum rather than from the segment's own share, so
        // rounding leaves no gap and the last end is the full width. Factors 33, 33, 33 on a width
        // of 301 end at 100, 200 and 301.
        const int end = width() * used / sum;
        rects[i] = QRect(x, 0, end - x, height());
        x = end;
    }
    return rects;
}

// Only the x position counts. QRect::right() is the last column inside the rectangle, so the
// inclusive test never matches two neighbours, and segments without width are passed over.
QString ShieldStatistics::tooltipAt(const QPoint& position) const
{
    const std::array<QRect, 3> rects = segments();
    for (std::size_t i = 0; i < 3; ++i)
        if (rects[i].width() > 0 && position.x() >= rects[i].left() && position.x() <= rects[i].right())
            return shieldTooltip(static_cast<int>(i), m_counts[i]);
    return {};
}

void ShieldStatistics::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // Qt limits the radius to half the side, so on a bar 4 high the ends are half circles of
    // radius 2.
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    const std::array<QRect, 3> rects = segments();
    for (std::size_t i = 0; i < 3; ++i)
        if (rects[i].width() > 0) painter.fillRect(rects[i], QColor::fromRgba(kShieldColours[i]));
}

// The tooltip is worked out at the moment Qt asks for it, since one widget has three texts. A
// point without a segment hides the tooltip that may still be open from its neighbour.
bool ShieldStatistics::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// The trash and the credentials list each have their own button and tree, but both write to the
// one set kept by FoldedFolders.
BulkFoldingStateButton::BulkFoldingStateButton(bool isInTrash, QWidget* parent)
    : QToolButton(parent),
      m_isInTrash(isInTrash),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("bulkFoldingButton"));
    // The theme's icon button: its focus shows with the ring every other button has.
    setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        // The tree is read at the click, not captured, so folders added since the button was made
        // are folded too.
        const SharedFolderTree tree = (m_isInTrash ? filteredTrash() : filteredCredentials()).value();
        // An empty set of folded ids means that every folder is open. m_expands is the value of
        // the last rebuild(), so the click does what the icon and the tooltip announced.
        if (m_expands || !tree) {
            FoldedFolders::bulkSetFoldingState(OrderedIdSet());
            return;
        }
        OrderedIdSet all;
        for (const std::string& id : tree->allSubFolderIds()) all.insert(id);
        FoldedFolders::bulkSetFoldingState(std::move(all));
    });
    rebuild();
}

void BulkFoldingStateButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// Listens to the tree and to the folded ids before the early return below; a hidden button must
// still hear of the second folder that makes it appear.
void BulkFoldingStateButton::rebuild()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    auto& treeValue = m_isInTrash ? filteredTrash() : filteredCredentials();
    subscriber.listen(treeValue);
    subscriber.listen(FoldedFolders::notifier());
    const SharedFolderTree tree = treeValue.value();
    const std::size_t folders = tree ? tree->allSubFolderIds().size() : 0;
    // Without at least two folders there is nothing a bulk fold would do beyond a row's own
    // fold mark; the trash shows it only while it holds a row.
    if (folders < 2 || (m_isInTrash && (!tree || tree->listItemCount() == 0))) {
        hide();
        return;
    }
    // All folders count as folded when there are as many folded ids as folders: with 3 folders, 2
    // folded ids still offer to collapse and 3 offer to expand.
    m_expands = FoldedFolders::notifier().value().size() == folders;
    const QString text = m_expands ? CredentialList::tr("Expand all") : CredentialList::tr("Collapse all");
    setIcon(
        materialButtonIcon(m_expands ? MaterialGlyph::keyboardDoubleArrowRight : MaterialGlyph::keyboardDoubleArrowDown,
                           24, palette::color(palette::kIconGrey)));
    setToolTip(text);
    setAccessibleName(text);
    show();
}

// The members declared first are built first: m_addMenuOpen must stay above m_addButton in the
// class, as the speed dial receives it here. The body ends with retranslate() and rebuild(), which
// need the footer and the buttons to exist.
CredentialsView::CredentialsView(bool isPro, QWidget* parent)
    : QWidget(parent),
      m_isPro(isPro),
      m_area(new CredentialListArea(
          false,
          [] {
              // Passed as a function, not as a string, so that the text can be asked for again in
              // the language then in use.
              return CredentialList::tr(
                  "Save your credentials for each website: internet address of the website as well as the "
                  "corresponding identifier and password ; easily access them as many times as you need without "
                  "ever getting it wrong again.");
          },
          QStringLiteral("credentialListEmpty"), Qt::AlignCenter, this)),
      m_shield(new ShieldStatistics(this)),
      m_fold(new BulkFoldingStateButton(false, this)),
      m_addButton(new SpeedDial(m_addMenuOpen, this, {}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_area, 1);
    connect(m_area, &CredentialListArea::rebuilt, this, [this] { rebuild(); });

    QList<QWidget*> trailing;
    // Without a filter dialog installed at this point there is no filter button at all, hence the
    // null checks on m_filterButton in the other methods.
    if (credentialDialogHooks().showFilterDialog) {
        m_filterButton = new QToolButton(this);
        m_filterButton->setObjectName(QStringLiteral("filterButton"));
        m_filterButton->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
        m_filterButton->setAutoRaise(true);
        m_filterButton->setIconSize(QSize(32, 32));
        connect(m_filterButton, &QToolButton::clicked, this,
                [this] { credentialDialogHooks().showFilterDialog(window()); });
        trailing << m_filterButton;
    }
    m_addButton->setObjectName(QStringLiteral("addMenuButton"));
    m_addButton->menu()->setObjectName(QStringLiteral("addMenu"));
    // The filter and add buttons stand inside the footer's band.
    m_footer = credentialSearchFooter(this, trailing, m_addButton);
    column->addWidget(m_footer);
    // The fold button has already shown or hidden itself in its constructor, before this filter
    // could see it; the rebuild() below makes up for that.
    m_fold->installEventFilter(this);
    retranslate();
    rebuild();
}

// The fold button shows and hides itself from its own subscriptions, without the area being
// rebuilt, so the margin above the list has to follow here. The event is only watched and still
// reaches the button.
bool CredentialsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fold && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        keepListTop();
    return QWidget::eventFilter(watched, event);
}

void CredentialsView::keepListTop()
{
    const SharedFolderTree tree = filteredCredentials().value();
    // The bar and its room show while what the list shows holds a password; the list starts under
    // the fold button, which would otherwise lie over its first row.
    const bool hasPassword = tree && tree->hasAtLeastOnePassword();
    // isHidden() tells whether the button itself was hidden, even while the whole view is not on
    // screen yet; isVisible() would then be false and the room would be missing. For a button 32
    // high the margin is 32, without it 12 for the bar alone, and 0 with neither.
    const int foldRoom = m_fold->isHidden() ? 0 : m_fold->sizeHint().height();
    m_area->column()->setContentsMargins(8, std::max(hasPassword ? 12 : 0, foldRoom), 8, 0);
}

// Labels are stored in the entries as finished text, so a change of language replaces the whole
// menu.
void CredentialsView::retranslate()
{
    if (m_filterButton) {
        m_filterButton->setToolTip(CredentialList::tr("Advanced search & filters"));
        m_filterButton->setAccessibleName(m_filterButton->toolTip());
    }
    const QColor white(Qt::white);
    std::vector<SpeedDialEntry> entries;
    // The name becomes the entry's object name and stays the same in every language, unlike the
    // label.
    const auto entry = [&entries](const char* name, const QIcon& icon, const QString& label,
                                  std::function<void()> action) {
        entries.push_back({icon, label, std::move(action), QLatin1String(name)});
    };
    entry("addPasswordEntry", svgButtonIcon(Assets::website.path(), 24, white), CredentialList::tr("Add a password"),
          [] { emit CredentialRoutes::instance().internetAccountCreationRequested(std::nullopt); });
    entry("addSecureCodeEntry", svgButtonIcon(Assets::digicode.path(), 24, white),
          CredentialList::tr("Add a secure code"),
          [] { emit CredentialRoutes::instance().secureCodeCreationRequested(std::nullopt); });
    entry("addFolderEntry", svgButtonIcon(Assets::folder.path(), 24, white), CredentialList::tr("Add a folder"),
          [this] { addFolder(this, std::nullopt); });
    if (canCreateSharedFolder(m_isPro))
        entry("addSharedFolderEntry", svgButtonIcon(Assets::folderShared.path(), 24, white),
              CredentialList::tr("Create a shared folder"), [this] { addSharedFolder(this, std::nullopt); });
    entry("importEntry", QIcon(materialIcon(MaterialGlyph::saveAlt, 24, white)),
          CredentialList::tr("Import a list of credentials (.csv, .xml)"),
          [] { emit CredentialRoutes::instance().importRequested(); });
    m_addButton->setEntries(std::move(entries));
}

void CredentialsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// May be null, as chainTabStopsAsShown() allows for; callers have to check.
CredentialListFolded* CredentialsView::list() const
{
    return m_area->list();
}

// Reads the tree and the filters without subscribing, and so depends on the area's rebuilt signal
// to be called again. The bar needs both a password in the filtered tree and a count above zero.
void CredentialsView::rebuild()
{
    const SharedFolderTree tree = filteredCredentials().value();
    const bool hasPassword = tree && tree->hasAtLeastOnePassword();
    keepListTop();
    m_shield->setShown(hasPassword);
    if (m_filterButton) m_filterButton->setIcon(filterIcon(credentialFilterState().value().hasFilters()));
    place();
    chainTabStopsAsShown();
}

void CredentialsView::chainTabStopsAsShown()
{
    // The list is made after the footer, and the fold button lies over it outside any layout: Tab
    // goes from the fold button to the list (and the open tile it chains after itself), then
    // along the footer.
    QList<QWidget*> stops{m_fold};
    // Without a list, the area itself takes its place in the chain, between the fold button and
    // the footer.
    QWidget* list = m_area->list() ? static_cast<QWidget*>(m_area->list()->view()) : m_area;
    stops << tabStopsInFocusChain(m_area, list) << tabStopsInLayoutOrder(m_footer);
    chainTabStops(stops);
}

// Example with an inset of 16 on a width of 600: the bar starts at 80 and is 440 wide, leaving 80
// free on each side, and the fold button stands at 24, left of it. On a width of 100 the sum would
// be negative, so the bar's width is held at 0.
void CredentialsView::place()
{
    // Over the list's column, which is centred on a wide window.
    const int inset = cappedContentInset(width(), 16);
    m_shield->setGeometry(inset + 64, 6, std::max(0, width() - 2 * inset - 128), 4);
    m_shield->raise();
    m_fold->move(inset + 8, 0);
    m_fold->raise();
}

void CredentialsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// May be called more than once: the tab contents are registered on each call, the routes connected
// on the first only. A second set of connections would open each page twice.
void installCredentialPages()
{
    registerVaultTabContent(VaultTab::credentials,
                            [](bool isPro) { return static_cast<QWidget*>(new CredentialsView(isPro)); });
    registerVaultTabContent(VaultTab::trash, [](bool) { return static_cast<QWidget*>(new TrashView); });

    // Once: every opening of the list shares these routes.
    static bool connected = false;
    if (connected) return;
    connected = true;
    CredentialRoutes& routes = CredentialRoutes::instance();
    QObject::connect(&routes, &CredentialRoutes::internetAccountCreationRequested,
                     [](std::optional<std::string> parentID) { openInternetAccountCreation(std::move(parentID)); });
    QObject::connect(&routes, &CredentialRoutes::secureCodeCreationRequested,
                     [](std::optional<std::string> parentID) { openSecureCodeCreation(std::move(parentID)); });
    QObject::connect(&routes, &CredentialRoutes::editionRequested,
                     [](std::shared_ptr<const CredentialElementState> element) {
                         // The element's real type chooses the page. A null element or one of
                         // another type matches no branch and opens nothing.
                         if (dynamic_cast<const InternetAccountState*>(element.get())) {
                             openInternetAccountEdition(element->id());
                         } else if (dynamic_cast<const SecureCodeState*>(element.get())) {
                             openSecureCodeEdition(element->id());
                         } else if (auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(element)) {
                             // Unlike the two pages above, which get an id, this one is handed the
                             // state itself, with shared ownership.
                             openConnectorAccountEdition(connector);
                         }
                     });
    QObject::connect(&routes, &CredentialRoutes::importRequested, [] { openImportCredentialsScreen(); });
    QObject::connect(&routes, &CredentialRoutes::sharedVaultAccessesRequested,
                     [](bool isPro, std::string elementId, std::string elementName) {
                         if (isPro) {
                             openProSharedVaultInfosScreen(QString::fromStdString(elementId),
                                                           QString::fromStdString(elementName));
                         } else {
                             openPersoSharedVaultInfos(elementId, QString::fromStdString(elementName));
                         }
                     });
}

}  // namespace tessaly
