/*
 * Builds the home page and carries a vault from its tile to its unlocked page or to its deletion.
 * VaultListView makes its rows anew from vaultListOrchestrator() on each rebuild, and the tiles
 * only report presses back to it. A press goes through selectVaultToUnlock, whose callback pushes
 * the vault's page on the root Navigator; the Delete entry starts a coroutine that asks for
 * confirmation and shows the outcome as a notification. Neither path edits the rows, which follow
 * the list's state. installVaultPages() hands the same unlock flow and page to the browser's
 * requests, so it has to run before those arrive.
 */
#include "app/pages/vault_list/vault_list_page.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/browser_setup/browser_setup_dialog.h"
#include "app/pages/contacts/contact_list_view.h"
#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/pairing/pairing_pages.h"
#include "app/pages/settings/global_settings.h"
#include "app/pages/unlock/select_vault_to_unlock.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/vault_page.h"
#include "app/pages/vault_list/recovery_request_summary.h"
#include "app/shell/navigator.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/labels/vault_kind_label.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/menus/window_menu.h"
#include "ui/widgets/misc/frosted_panel.h"
#include "ui/widgets/misc/version_label.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/perso/vault_removal.h"

namespace tessaly {

namespace {

// Serves both as the tile's maximum width and in fitTileMargins(), which shares out what the view
// has beyond it; the two uses must agree.
constexpr int kVaultTileMaxWidth = 500;

// The QPointer turns null if the view is destroyed while this coroutine is suspended, where a raw
// pointer would dangle. The bool is the user's answer.
QCoro::Task<bool> confirmPersoVaultDeletion(QPointer<QWidget> context)
{
    co_return co_await showDeletionConfirmationDialog(
        context,
        QCoreApplication::translate("VaultListScreen", "Your data will be erased from this device. If you have not synced your vault on another device, your data will be lost forever."),
        QCoreApplication::translate("VaultListScreen", "Remove this vault?"));
}

QCoro::Task<bool> confirmProVaultDeletion(QPointer<QWidget> context)
{
    co_return co_await showDeletionConfirmationDialog(
        context,
        QCoreApplication::translate("VaultListScreen", "You will loose the ability to use the password forgotten procedure if this is your last authorized device."),
        QCoreApplication::translate("VaultListScreen", "Delete vault on this device"));
}

// Takes its parameters by value because the coroutine's frame keeps copies, while references could
// outlive what they name once it suspends. The kind of vault is not examined here: both
// confirmations go to the story along with the description.
QCoro::Task<> deleteLockedVault(QPointer<QWidget> context, VaultPublicDescription description)
{
    // Named first: temporaries built inside a co_await expression are destroyed twice here.
    std::function<void()> onError = [] {
        TessalyNotifications::error(QCoreApplication::translate("VaultListScreen", "The vault deletion failed"));
    };
    std::function<void()> onDeleted = [] {
        TessalyNotifications::success(QCoreApplication::translate("VaultListScreen", "Vault and associated data deleted"));
    };
    ConfirmDeletion confirmPerso = [context] { return confirmPersoVaultDeletion(context); };
    ConfirmDeletion confirmPro = [context] { return confirmProVaultDeletion(context); };
    // The locals are moved from here and must not be used afterwards. A QCoro task starts running
    // at the call; the co_await below only makes this coroutine last until it ends.
    auto deletion = storyDeleteLockedVault(std::move(onError), std::move(onDeleted), std::move(confirmPerso),
                                           std::move(confirmPro), std::move(description));
    co_await std::move(deletion);
}

// The welcome picture anchored at the bottom centre, with the version panel over its top-right
// corner.
class WelcomeIlustration : public QWidget {
public:
    WelcomeIlustration() : m_picture(Assets::welcomeIllustration.image())
    {
        setObjectName(QStringLiteral("welcomeIllustration"));
        // At least as tall as the picture, so that anchoring it at the bottom does not push its
        // top out of the widget: a 420 px picture gives 420, a 180 px one or a null image gives
        // 300.
        setMinimumHeight(std::max(300, m_picture.height()));
        // Frosted glass: the picture behind it blurred, under a tint dark enough for white text.
        m_panel = new FrostedPanel(15, palette::color(palette::kVersionPanelTint), 8, this);
        m_panel->setObjectName(QStringLiteral("versionPanel"));
        m_panel->setFixedSize(200, 200);
        auto* column = new QVBoxLayout(m_panel);
        column->setContentsMargins(40, 40, 40, 40);
        auto* version = new Version(true);
        column->addWidget(version, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
        auto* logo = new QLabel;
        logo->setPixmap(Assets::welcomeLogo.svg(93, 80, std::nullopt, devicePixelRatioF()));
        column->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignBottom);
    }

    QSize sizeHint() const override { return {m_picture.width(), minimumHeight()}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QRect picture = pictureRect();
        // The panel keeps 50 px from the picture's visible right edge, not from a cropped one. A
        // 1000 px picture in a 600 px widget spans -200 to 799, so right is 600 and the panel
        // starts at 600 - 50 - 200 = 350. The floors of zero hold its corner inside a very small
        // widget.
        const int right = std::min(picture.right(), width());
        m_panel->move(std::max(0, right - 50 - m_panel->width()), std::max(0, picture.top() + 50));
        // Converts the panel's place from widget to picture coordinates: x 350 with the picture at
        // -200 becomes 550. It must follow move(), because geometry() is read here.
        m_panel->setBackdrop(m_picture, m_panel->geometry().translated(-picture.topLeft()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_picture);
    }

private:
    // At its own size, anchored at the bottom centre: a narrow window crops its sides.
    QRect pictureRect() const
    {
        const QSize size = m_picture.isNull() ? QSize(0, 0) : m_picture.size();
        return {(width() - size.width()) / 2, height() - size.height(), size.width(), size.height()};
    }

    QImage m_picture;
    FrostedPanel* m_panel;
};

}  // namespace

// Both callbacks are called without a check, so neither may be empty. The description is read only
// during construction: a vault that changes needs a new tile.
VaultTile::VaultTile(const VaultPublicDescription& description, std::function<void()> onSelect,
                     std::function<void()> onDelete, QWidget* parent)
    : QPushButton(parent)
{
    const std::int64_t index = vaultIndex(description);
    const bool isPro = std::holds_alternative<ProVaultPublicDescription>(description);
    setObjectName(QStringLiteral("vaultTile_%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(65);
    setMaximumWidth(kVaultTileMaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid %1; border-radius: 8px; }QPushButton:hover { background: %2; }QPushButton:focus { border: 2px solid %3; }")
                      .arg(palette::css(palette::kOutlinedBorder), palette::css(palette::kBubble),
                           palette::css(palette::kPrimaryPurple)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 8, 0);
    row->setSpacing(16);
    auto* kind = new VaultKindLabel(isPro, false);
    // Mouse events pass through this label and the text labels to the button beneath, so a press
    // on them still selects the vault. The menu button lacks the attribute and takes its own
    // presses.
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(kind);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QString accessible;
    if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&description)) {
        auto* name = new ElidedLabel(QString::fromStdString(perso->name));
        name->setObjectName(QStringLiteral("vaultTileName"));
        name->setFont(QuorvelFont::bodyExtraBold().font);
        // Two lines are what the tile's height holds.
        name->setMaxLines(2);
        // Marks the shortening as intended: the layout audit's cutText() skips a widget with this
        // property and would otherwise report a long name.
        name->setProperty(kCutByRuleProperty, true);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(name);
        // The full text, so that a screen reader also gets what an ellipsis hides.
        accessible = name->fullText();
    } else {
        // Taken for whatever is not a personal vault. std::get throws on any other alternative, so
        // a new kind of vault needs a branch of its own.
        const auto& pro = std::get<ProVaultPublicDescription>(description);
        auto* bank = new ElidedLabel(QString::fromStdString(pro.config().bankName));
        bank->setObjectName(QStringLiteral("vaultTileName"));
        bank->setFont(QuorvelFont::bodyExtraBold().font);
        // The tile's height holds one line of it above the address.
        bank->setProperty(kCutByRuleProperty, true);
        bank->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(bank);
        auto* email = new ElidedLabel(QString::fromStdString(pro.email()));
        email->setObjectName(QStringLiteral("vaultTileEmail"));
        email->setFont(QuorvelFont::bodyNormal().font);
        email->setProperty(kCutByRuleProperty, true);
        email->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(email);
        accessible = bank->fullText() + QLatin1Char(' ') + email->fullText();
    }
    row->addLayout(names, 1);
    setAccessibleName(accessible);

    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("vaultTileMenu_%1").arg(index));
    menuButton->setAccessibleName(QCoreApplication::translate("VaultTile", "Vault actions"));
    menuButton->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setIcon(materialButtonIcon(MaterialGlyph::moreVert, 24, palette::color(palette::kIconGrey)));
    menuButton->setIconSize(QSize(24, 24));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    QMenu* menu = windowMenu(menuButton);
    QAction* remove = menu->addAction(materialButtonIcon(MaterialGlyph::delete_, 24, palette::color(palette::kErrorRed)),
                                      QCoreApplication::translate("VaultTile", "Delete"));
    remove->setObjectName(QStringLiteral("deleteVaultAction_%1").arg(index));
    menu->setStyleSheet(QStringLiteral("QMenu::item { color: %1; min-height: 48px; padding: 0 16px; }")
                            .arg(palette::css(palette::kErrorRed)));
    menu->setCursor(Qt::PointingHandCursor);
    connect(remove, &QAction::triggered, this, [onDelete] { onDelete(); });
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    connect(this, &QPushButton::clicked, this, [onSelect] { onSelect(); });
}

VaultListView::VaultListView(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("vaultListView"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The subscriptions are made inside rebuild(), so without this first run the view would listen
    // to nothing and stay empty.
    rebuild();
}

void VaultListView::rebuild()
{
    // The previous run's subscriptions go first, then the list and the initial vault are
    // subscribed to again; otherwise each rebuild would add to those before it.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(vaultListOrchestrator());
    QPointer<VaultListView> self(this);
    // A vault delivered here is unlocked with the biometry suggestion on, unlike one pressed in
    // the list. The view is the timer's context, so Qt drops the call if the view is destroyed
    // first; the check inside also covers a view already gone when the timer is set.
    m_initialProVault.use(
        [self](const ProVaultPublicDescription& description) {
            // After this frame: the set-up pages are still closing.
            QTimer::singleShot(0, self, [self, description] {
                if (self) self->onSelectVault(description, true);
            });
        },
        m_subscriber->subscriber());
    // takeAt() hands over the layout item, and deleting the item leaves its widget alive, so both
    // are deleted. A row takes its tile with it, as its child.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<VaultPublicDescription>& vaults = vaultListOrchestrator().value();
    if (vaults.empty()) {
        QLabel* welcome = plainLabel(
            QCoreApplication::translate("VaultListScreen", "Welcome to Tessaly, the password vault for teams and families."), QuorvelFont::subTitle());
        welcome->setObjectName(QStringLiteral("welcomeSentence"));
        welcome->setWordWrap(true);
        welcome->setAlignment(Qt::AlignCenter);
        welcome->setContentsMargins(24, 16, 24, 16);
        m_column->addWidget(welcome);
        return;
    }
    for (const VaultPublicDescription& description : vaults) {
        // Each handler holds its own copy of the description, since the press comes long after the
        // loop's reference has ended. The tiles are the view's descendants, so they do not outlive
        // the view they capture.
        auto* tile = new VaultTile(
            description, [this, description] { onSelectVault(description, false); },
            [this, description] { onDeleteVaultPressed(description); });
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("vaultTileRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(60, 10, 60, 10);
        rowLayout->addWidget(tile);
        m_column->addWidget(row);
    }
    // New rows start with 60 px margins and a rebuild need not bring a resize event, so they are
    // fitted here too.
    fitTileMargins();
}

void VaultListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTileMargins();
}

// 60 px on each side while the view has room for them and a whole tile; on a narrower window they
// give way, down to 24 px, before a tile cuts the vault's e-mail address.
void VaultListView::fitTileMargins()
{
    // Half of the width left beside a full tile, within limits: a view of 620 px or more gives 60,
    // 580 gives 40, and 548 or less gives 24, from where the tile itself narrows.
    const int side = std::clamp((width() - kVaultTileMaxWidth) / 2, 24, 60);
    for (int i = 0; i < m_column->count(); ++i) {
        // The welcome sentence shares this column and has no layout to adjust, so rows are
        // recognised by the object name that rebuild() gives them.
        QWidget* row = m_column->itemAt(i)->widget();
        if (row && row->objectName() == QLatin1String("vaultTileRow")) row->layout()->setContentsMargins(side, 10, side, 10);
    }
}

void VaultListView::changeEvent(QEvent* event)
{
    // The texts are translated while the widgets are built, so a new language needs new widgets.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void pushVaultPage(bool shouldPromptPasswordSetup, bool shouldSuggestBiometry)
{
    // The page is created only when there is a root navigator to take it; without one the call
    // does nothing.
    if (Navigator* navigator = Navigator::root()) navigator->push(new VaultScreen(shouldPromptPasswordSetup, shouldSuggestBiometry));
}

void VaultListView::onSelectVault(VaultPublicDescription description, bool shouldSuggestBiometry)
{
    // The page is pushed from the callback, not after this call, because the unlock is
    // asynchronous and may still be going on when this returns.
    selectVaultToUnlock(std::move(description), [shouldSuggestBiometry] { pushVaultPage(false, shouldSuggestBiometry); });
}

void VaultListView::onDeleteVaultPressed(VaultPublicDescription description)
{
    // The returned task is dropped on purpose of the call's form: a QCoro coroutine runs on after
    // its Task object is gone.
    deleteLockedVault(this, std::move(description));
}

VaultListScreen::VaultListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vaultListPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(new QScrollArea);
    scroll->setObjectName(QStringLiteral("vaultListScroll"));
    // With the bar shown even when everything fits, the viewport keeps its width as vaults come
    // and go, and the tiles do not shift sideways.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("vaultListBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(12);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("makerLogo"));
    logo->setPixmap(Assets::logo.svg(250, 50, std::nullopt, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignHCenter);
    column->addWidget(logo);
    column->addWidget(new ProVaultShamirRecoveries);
    column->addWidget(new VaultListView);
    auto* add = m_add = new FilledPurpleButton([] {
        if (Navigator* navigator = Navigator::root()) navigator->push(new CreateVaultScreen);
    }, QCoreApplication::translate("VaultListScreen", "Add a vault"));
    add->setObjectName(QStringLiteral("addVaultButton"));
    add->setAccessibleName(add->text());
    add->setIcon(materialButtonIcon(MaterialGlyph::addCircle, 20, Qt::white));
    column->addWidget(add, 0, Qt::AlignHCenter);
    column->addWidget(new WelcomeIlustration, 1);
    scroll->setWidget(body);
    capContentWidth(scroll);

    // Floats above the scrolling content, 12 px from the top and right edges.
    m_toolRow = new QWidget(this);
    m_toolRow->setObjectName(QStringLiteral("vaultListToolRow"));
    auto* tools = new QHBoxLayout(m_toolRow);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(12);
    const QColor grey = palette::color(palette::kIconGrey);
    tools->addWidget(pageIconButton(
        "browserExtensionsButton", QCoreApplication::translate("VaultListScreen", "Browser extension setups"),
        QIcon(materialIcon(MaterialGlyph::extension, 24, grey)),
        [this] { auto showing = showBrowserExtensionSetupsDialog(this); }, m_toolRow));
    tools->addWidget(pageIconButton("globalSettingsButton",
                                    QCoreApplication::translate("VaultListScreen", "Access global settings"),
                                    QIcon(materialIcon(MaterialGlyph::settings, 24, grey)),
                                    [] {
                                        if (Navigator* navigator = Navigator::root()) navigator->push(new SettingsScreen);
                                    },
                                    m_toolRow));
    placeToolRow();
}

void VaultListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToolRow();
}

void VaultListScreen::placeToolRow()
{
    // No layout holds the row, so it must get its size before its width is used: on an 800 px page
    // a 92 px row lands at 800 - 92 - 12 = 696. raise() puts it above the scroll area, which fills
    // the page.
    m_toolRow->adjustSize();
    m_toolRow->move(width() - m_toolRow->width() - 12, 12);
    m_toolRow->raise();
}

void VaultListScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The page is not rebuilt on a change of language, so the button's text is set again in
        // place. The accessible name comes second because it is read from the new text.
        m_add->setText(QCoreApplication::translate("VaultListScreen", "Add a vault"));
        m_add->setAccessibleName(m_add->text());
    }
    QWidget::changeEvent(event);
}

}  // namespace tessaly

#include "app/pages/payments/payments_view.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/services/browser_ui_events.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/setup/perso_pairing_stories.h"

namespace tessaly {
namespace {

QCoro::Task<> browserUnlockFlow(std::int64_t index, std::function<void()> onUnlocked)
{
    // The index may match no vault; the flow then ends without calling onUnlocked. The optional
    // lives in the coroutine's frame, so the description lasts until the unlock ends.
    const std::optional<VaultPublicDescription> description = vaultDTOWithId(index);
    if (!description) co_return;
    co_await selectVaultToUnlock(*description, std::move(onUnlocked));
}

}  // namespace

void installVaultPages()
{
    installCredentialPages();
    setBrowserUnlockFlow(browserUnlockFlow);
    // The index is ignored: pushVaultPage() opens the page of the current vault, so the unlock has
    // to come first.
    setBrowserUnlockedVaultPage([](std::int64_t) { pushVaultPage(false, false); });
    setPasswordDialogCloser(closePasswordDialogIfShownNow);
    installPaymentsTab();
    installBrowserSetupDialogHook();
    installContactPages();
    PersoPairingStories::goToPairing = [](const std::string& code) {
        if (Navigator* navigator = Navigator::root()) navigator->push(new VaultPairingScreen(QString::fromStdString(code)));
    };
}

}  // namespace tessaly
