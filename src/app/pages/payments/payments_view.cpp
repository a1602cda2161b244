/*
 * Shows the payments tab: a safety hint, the filtered cards and IBANs or a text in their place,
 * and a search footer with the add menu. PaymentsView listens to the list, the query and the
 * current vault, and picks which content widget to show; PaymentsList listens to the list itself
 * and remakes its tiles at each change. Typing in the footer only sets the query through a story,
 * and the views react to the state that follows. A tile's menu leads to the edition pages or to
 * deletePayment, which asks first and reports the outcome as a notification.
 */
#include "app/pages/payments/payments_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QWidgetAction>
#include <QVBoxLayout>

#include "app/pages/payments/credit_card_pages.h"
#include "app/pages/payments/iban_pages.h"
#include "app/pages/payments/payment_rules.h"
#include "app/pages/vault/vault_tabs.h"
#include "model/views/credit_card_state.h"
#include "model/views/iban_state.h"
#include "state/credentials/payment_search.h"
#include "state/credentials/search_state.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_stories.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/speed_dial.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/inputs/search_footer.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/menus/window_menu.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

constexpr QRgb kDarkGrey = 0xFF323232;

// Whatever is not a card is taken for an IBAN, here and in the helpers below. The static_cast is
// unchecked, so a third kind of PaymentElement would need its own branch in each of them before it
// reaches this list.
QString paymentTitle(const PaymentElement& element)
{
    if (const auto* card = dynamic_cast<const CreditCardState*>(&element)) return QString::fromStdString(card->cardTitle());
    return QString::fromStdString(static_cast<const IbanState&>(element).ibanTitle());
}

bool isCard(const PaymentElement& element)
{
    return dynamic_cast<const CreditCardState*>(&element) != nullptr;
}

QPixmap paymentIcon(const PaymentElement& element, qreal ratio)
{
    if (isCard(element)) return Assets::creditCard.svg(24, 24, QColor::fromRgb(kDarkGrey), ratio);
    return materialIcon(MaterialGlyph::oneTwoThree, 24, QColor::fromRgb(kDarkGrey), ratio);
}

// The pointer casts share ownership with the list's element, so the content can outlive a change
// of the list. The widget has no parent yet; the tile's layout gives it one.
QWidget* paymentTileContent(const std::shared_ptr<const PaymentElement>& element)
{
    if (auto card = std::dynamic_pointer_cast<const CreditCardState>(element)) return new CreditCardTileContent(card);
    return new IbanTileContent(std::static_pointer_cast<const IbanState>(element));
}

// Both parameters are held by value in the coroutine's frame: the element stays alive while the
// question is open, even if its tile is deleted meanwhile, and the QPointer turns null if the
// window goes.
QCoro::Task<> deletePayment(QPointer<QWidget> context, std::shared_ptr<const PaymentElement> element)
{
    // Worked out up front because the success callback needs only the kind, not the element.
    const bool card = isCard(*element);
    DeletePaymentSecretRequest request;
    request.payment = element;
    // The captured context lives in the closure, not in the coroutine's frame, so the closure has
    // to outlive the question it asks. That is why it is stored in the request rather than called
    // as a temporary.
    request.requestConfirmation = [context]() -> QCoro::Task<bool> {
        // Named first: GCC destroys temporaries built inside a co_await expression twice.
        QString message = QCoreApplication::translate("PaymentActionMenu", "Delete this item?");
        auto question = showDeletionConfirmationDialog(context, std::move(message));
        co_return co_await std::move(question);
    };
    request.callbacks.onSuccess = [card] {
        TessalyNotifications::success(card ? QCoreApplication::translate("PaymentActionMenu", "Credit card deleted")
                                           : QCoreApplication::translate("PaymentActionMenu", "IBAN deleted"));
    };
    request.callbacks.onError = [] {
        TessalyNotifications::error(QCoreApplication::translate("PaymentActionMenu", "An error occured."));
    };
    auto run = storyDeletePaymentSecret(std::move(request));
    co_await std::move(run);
}

// Called from queued rebuilds only: no widget removed here is inside one of its own handlers.
// A menu entry drawn in the theme's error red (the menu's own entries take the style sheet's
// colour): a widget row that triggers its action and closes the menu.
QWidgetAction* redMenuEntry(QMenu* menu, const QIcon& icon, const QString& text)
{
    // The menu owns the action and, from setDefaultWidget on, the action owns the row. Clearing
    // the menu therefore frees both, and nothing else may delete them.
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    auto* row = new QPushButton(icon, text);
    row->setObjectName(QStringLiteral("redMenuEntry"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(40);
    row->setFont(menu->font());
    // The rule is tied to the object name and carries its own colour, since a widget row is not
    // drawn as a QMenu::item.
    row->setStyleSheet(QStringLiteral("QPushButton#redMenuEntry { color: %1; text-align: left; padding: 0 16px; border: none; }"
                                      "QPushButton#redMenuEntry:hover, QPushButton#redMenuEntry:focus { background: %2; }")
                           .arg(palette::css(palette::kErrorRed), palette::css(palette::kBubble)));
    // A click on an embedded widget neither triggers the action nor closes the menu by itself.
    // Closing comes first so that the popup is gone before the action opens a dialog.
    QObject::connect(row, &QPushButton::clicked, action, [action, menu] {
        menu->close();
        action->trigger();
    });
    action->setDefaultWidget(row);
    return action;
}

// Deletes at once, not through deleteLater, so it must not run inside a handler of a widget in the
// column. Only direct widgets are freed: for a nested layout, item->widget() is null and the
// widgets inside would stay on screen.
void clearColumn(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

PaymentActionMenu::PaymentActionMenu(std::shared_ptr<const PaymentElement> element, QWidget* parent)
    : QToolButton(parent), m_element(std::move(element))
{
    // The id in the name tells the menus of different tiles apart.
    setObjectName(QStringLiteral("paymentMenu_%1").arg(QString::fromStdString(m_element->id())));
    setAccessibleName(QCoreApplication::translate("PaymentActionMenu", "Actions"));
    setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    setCursor(Qt::PointingHandCursor);
    setIcon(materialButtonIcon(MaterialGlyph::moreVert, 24, QColor::fromRgb(kDarkGrey)));
    setIconSize(QSize(24, 24));
    // A plain click opens the menu, so the button has no action of its own and its arrow is hidden
    // by the style below.
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    QMenu* menu = windowMenu(this);
    menu->setObjectName(QStringLiteral("paymentActionMenu"));
    // Rebuilt at each opening, in the language of the moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // clear() also deletes the previous opening's actions, as the menu owns them. Pointers to
        // them must not be kept from one opening to the next.
        menu->clear();
        QAction* edit = menu->addAction(materialButtonIcon(MaterialGlyph::edit, 24, QColor::fromRgb(kDarkGrey)),
                                        QCoreApplication::translate("PaymentActionMenu", "Edit"));
        edit->setObjectName(QStringLiteral("paymentEditAction"));
        connect(edit, &QAction::triggered, this, [this] { run(PaymentAction::edit); });
        menu->addSeparator();
        QAction* remove = redMenuEntry(menu, materialButtonIcon(MaterialGlyph::delete_, 24, palette::color(palette::kErrorRed)),
                                       QCoreApplication::translate("PaymentActionMenu", "Delete"));
        remove->setObjectName(QStringLiteral("paymentDeleteAction"));
        menu->addAction(remove);
        // The entries only call run(), so the kind of element is looked at when an action is
        // chosen, not when the menu is built.
        connect(remove, &QAction::triggered, this, [this] { run(PaymentAction::delete_); });
    });
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 40px; padding: 0 16px; }"));
    setMenu(menu);
}

void PaymentActionMenu::run(PaymentAction action)
{
    switch (action) {
    case PaymentAction::edit:
        if (isCard(*m_element)) {
            openCreditCardEdition(m_element->id());
        } else {
            openIbanEdition(m_element->id());
        }
        break;
    // The window, not this button, is given as the dialog's context: a list rebuild deletes the
    // tile with its button while the question may still be open. Nothing here waits for the
    // deletion; its outcome comes through the callbacks.
    case PaymentAction::delete_: deletePayment(window(), m_element); break;
    }
}

// A tile never changes its own state: `expanded` is fixed at construction, and a tap only calls
// onTap. The list then replaces the tile with a new one in the other state.
PaymentTile::PaymentTile(std::shared_ptr<const PaymentElement> element, bool expanded, std::function<void()> onTap,
                         QWidget* parent)
    : QFrame(parent)
{
    const QString id = QString::fromStdString(element->id());
    setObjectName(QStringLiteral("paymentTile_%1").arg(id));
    setProperty("expanded", expanded);
    setAttribute(Qt::WA_StyledBackground);
    // The alpha values count out of 255: 38 is about 15% and 26 about 10%, so an open tile is
    // tinted over the page behind it.
    const QString background = expanded ? QStringLiteral("rgba(78, 84, 159, 38)") : palette::css(palette::kLightGrey);
    const QString border = expanded ? QStringLiteral("rgba(46, 56, 98, 26)") : QStringLiteral("#EAEBEF");
    // The selector needs the object name set above. QLabel is a QFrame too, so a bare QFrame rule
    // would also draw this background and border around the labels inside the tile.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                      .arg(objectName(), background, border));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(48);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(paymentIcon(*element, devicePixelRatioF()));
    row->addWidget(icon);
    auto* title = new ElidedLabel(paymentTitle(*element));
    title->setObjectName(QStringLiteral("paymentTitle"));
    title->setFont(QuorvelFont::bodySemiBold().font);
    row->addWidget(title, 1);
    auto* area = new ClickableArea(std::move(onTap), header, paymentTitle(*element), true);
    area->setObjectName(QStringLiteral("paymentHeader_%1").arg(id));
    area->setAccessibleName(paymentTitle(*element));
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(area, 1);
    // The menu button sits beside the clickable area, not inside it, so opening the menu does not
    // fold or unfold the tile.
    headerRow->addWidget(new PaymentActionMenu(element));
    column->addLayout(headerRow);
    // Details are built for an open tile only. A rebuild makes them anew, so an IBAN shown in full
    // is hidden again afterwards.
    if (expanded) column->addWidget(paymentTileContent(element));
}

PaymentListEmpty::PaymentListEmpty(ValueNotifier<bool>& addMenuOpen, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentListEmpty"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    // The notifier is captured by reference and must stay valid as long as the button can be
    // clicked. PaymentsView passes its own m_addMenuOpen, the one its SpeedDial is built with, so
    // both work on the same open state.
    auto* button = new ElevatedButton([&addMenuOpen] { addMenuOpen.setValue(true); },
                                      QCoreApplication::translate("PaymentListEmpty", "Add your first element"));
    button->setObjectName(QStringLiteral("addFirstPaymentButton"));
    button->setAccessibleName(button->text());
    button->setIcon(materialButtonIcon(MaterialGlyph::addCircle, 20, Qt::white));
    column->addWidget(button, 0, Qt::AlignCenter);
    column->addStretch(1);
}

SafetyHintTile::SafetyHintTile(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("safetyHintTile"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QFrame#safetyHintTile { background: #E3ECFF; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* row = new QHBoxLayout;
    auto* lock = new QLabel;
    lock->setPixmap(Assets::lock.svg(16, 16, palette::color(palette::kNavy), devicePixelRatioF()));
    row->addWidget(lock);
    QLabel* question = plainLabel(
        QCoreApplication::translate("SafetyHintTile", "Is it safe to keep my bank information here?"), QuorvelFont::bodyMedium());
    question->setObjectName(QStringLiteral("safetyHintQuestion"));
    question->setWordWrap(true);
    row->addWidget(question, 1);
    column->addLayout(row);
    m_answer = plainLabel(QCoreApplication::translate(
                              "SafetyHintTile",
                              "As with the rest of your data, your bank card data can be accessed by you only.\nTo be able to read it, one must first have access to your device, unlock it, then type your Tessaly password (it would be easier to steal your bank card 😅)."),
                          QuorvelFont::bodyNormal());
    m_answer->setObjectName(QStringLiteral("safetyHintAnswer"));
    m_answer->setWordWrap(true);
    // Starts hidden, to match the folded state that the first click turns over.
    m_answer->hide();
    column->addWidget(m_answer);
}

void SafetyHintTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only inside the tile: pressing, dragging the pointer out and letting go
    // leaves the answer as it was.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_expanded = !m_expanded;
        m_answer->setVisible(m_expanded);
    }
    QFrame::mouseReleaseEvent(event);
}

PaymentsList::PaymentsList(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("paymentsList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(new QScrollArea);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 8);
    // The tiles have a layout of their own inside the body's. The stretch added after it keeps a
    // short list at the top, and clearColumn can empty m_column without removing that stretch.
    m_column = new QVBoxLayout;
    m_column->setSpacing(4);
    bodyColumn->addLayout(m_column);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    capContentWidth(scroll);
    outer->addWidget(scroll);
    // Last, because rebuild() fills m_column.
    rebuild();
}

// Remakes the tiles from scratch. What has to survive is kept outside them, in m_openId: at most
// one tile is open, and an open item that a search filters out is open again when it comes back.
void PaymentsList::rebuild()
{
    // The old subscriptions are dropped before listening again, otherwise each rebuild would add
    // one more. Listening comes before the early return below, so a list without a value yet is
    // still followed.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(filteredPaymentListState());
    clearColumn(m_column);
    const auto& items = filteredPaymentListState().value();
    if (!items) return;
    for (const auto& item : *items) {
        const bool open = m_openId && *m_openId == item->id();
        const std::string id = item->id();
        m_column->addWidget(new PaymentTile(item, open, [this, id, open] {
            // `open` is the state this tile was built with. With "a" open, a tap on "b" stores
            // "b", which closes "a"; a tap on the open "b" stores nothing and closes it. A second
            // tap before the rebuild stores the same value again.
            m_openId = open ? std::nullopt : std::optional<std::string>(id);
            // Queued because rebuild() deletes the very tile whose tap handler is running. With
            // `this` as the context, the call is dropped if the list is destroyed first.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        }));
    }
}

PaymentsView::PaymentsView(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("paymentsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(16, 8, 16, 0);
    column->addLayout(m_content, 1);
    std::vector<SpeedDialEntry> entries;
    entries.push_back({materialButtonIcon(MaterialGlyph::creditCard, 24, Qt::white),
                       QCoreApplication::translate("PaymentsView", "Add a credit card"), openCreditCardCreation,
                       QStringLiteral("addCreditCardEntry")});
    entries.push_back({materialButtonIcon(MaterialGlyph::oneTwoThree, 24, Qt::white),
                       QCoreApplication::translate("PaymentsView", "Add an IBAN"), openIbanCreation,
                       QStringLiteral("addIbanEntry")});
    // The dial shares m_addMenuOpen with the button of the empty list.
    auto* dial = new SpeedDial(m_addMenuOpen, this, std::move(entries));
    m_footer = new SearchFooter(
        QString::fromStdString(paymentSearchQueryState().value()),
        [](const QString& text) { storySetPaymentSearchQuery(text.toStdString()); },
        [] { storySetPaymentSearchQuery(std::string()); }, {}, dial);
    m_footer->setObjectName(QStringLiteral("paymentSearchFooter"));
    column->addWidget(m_footer);
    // Needs m_content and m_footer, so it comes after both are made.
    rebuild();
}

// Brings the hint, the clear button and the content in line with the state. It runs at each change
// of the three states it listens to, so it changes only what differs and leaves the other widgets
// alone.
void PaymentsView::rebuild()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(filteredPaymentListState());
    m_subscriber->subscriber().listen(paymentSearchQueryState());
    m_subscriber->subscriber().listen(currentVault());
    const std::optional<CurrentVault> vault = currentVault().value();
    // Without a current vault the hint is shown, as for a vault that is not pro.
    const bool showHint = !vault || !vault->isPro;
    // The hint is made only when absent, so an answer the user has unfolded stays open through
    // later rebuilds.
    if (showHint && !m_hint) {
        m_hint = new SafetyHintTile;
        m_hint->setContentsMargins(0, 0, 0, 0);
        // In a row of its own whose margins keep it over the list's column.
        m_hintRow = new QWidget;
        auto* row = new QHBoxLayout(m_hintRow);
        row->addWidget(m_hint);
        m_content->insertWidget(0, m_hintRow);
        // A row added later may come without a resize of the view, so its margins are set right
        // away.
        placeHint();
    } else if (!showHint && m_hint) {
        // Deleting the row also deletes the hint inside it. Both pointers are cleared: m_hint
        // decides whether to make a new one, and placeHint() tests m_hintRow.
        delete m_hintRow;
        m_hintRow = nullptr;
        m_hint = nullptr;
    }
    const auto& items = filteredPaymentListState().value();
    const std::string& query = paymentSearchQueryState().value();
    // A list without a value counts as having no items. With nothing in the list, the query "visa"
    // gives noMatch and an empty query gives the add button.
    const PaymentsContent kind = paymentsContent(items && !items->empty(), query);
    // Must come before the return below: typing a first letter often leaves the same kind of
    // content, yet the clear button has to appear.
    m_footer->setShowClear(!query.empty());
    // The same kind keeps its widget. PaymentsList follows the list by itself, and replacing it at
    // each keystroke would lose its open tile and scroll position. The start value of m_shownKind
    // must match no kind, or the first content would never be made.
    if (static_cast<int>(kind) == m_shownKind) return;
    m_shownKind = static_cast<int>(kind);
    // Deleting the widget also takes it out of m_content, so the new one is the only content below
    // the hint.
    delete m_shown;
    switch (kind) {
    case PaymentsContent::empty: m_shown = new PaymentListEmpty(m_addMenuOpen); break;
    case PaymentsContent::list: m_shown = new PaymentsList; break;
    case PaymentsContent::noMatch: {
        auto* text = new QLabel(QCoreApplication::translate("PaymentsView", "No element matches your search"));
        text->setObjectName(QStringLiteral("paymentNoMatchText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        m_shown = text;
        break;
    }
    }
    m_content->addWidget(m_shown, 1);
}

void PaymentsView::placeHint()
{
    if (!m_hintRow) return;
    const QMargins margins = m_content->contentsMargins();
    // The inset is computed from the width left between m_content's margins: with 16 on each side,
    // a view 1000 wide passes 968. The list caps its width inside the same margins, so passing the
    // full width would put the hint out of line with the tiles.
    const int inset = cappedContentInset(width() - margins.left() - margins.right());
    m_hintRow->layout()->setContentsMargins(inset, 0, inset, 0);
}

void PaymentsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The inset depends on the width, so it is worked out again at each resize; without a hint
    // this does nothing.
    placeHint();
}

void installPaymentsTab()
{
    // Registers a factory, not a view: each call makes a new PaymentsView without a parent, which
    // the caller has to place. The flag it receives is ignored.
    registerVaultTabContent(VaultTab::payment, [](bool) { return new PaymentsView; });
}

}  // namespace tessaly
