/*
 * Shows a tree of folders and credentials as a flat list in one QListView, where closed rows are
 * painted by a delegate and open credentials get a real widget laid over their row. A rebuild
 * listens to the shared state, flattens the filtered tree into model rows, makes the open tiles
 * again, and then puts back focus and scroll position. Clicks and keys reach the view, which turns
 * them into row actions; those change shared state or the expanded id, and so lead to the next
 * rebuild. The area around the list swaps it for a text when the tree has nothing to show.
 * Painting and hit testing share the same geometry functions and must keep doing so.
 */
#include "app/pages/vault/credentials/credential_list_folded.h"

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/folders/folder_tile.h"
#include "app/pages/vault/credentials/credential_actions.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "app/pages/vault/credentials/credential_routes.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "state/credentials/credential_filter.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folded_folders.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "state/vaults/current_vault.h"
#include "ui/l10n/display_formatters.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/tab_order.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {
namespace {

using Kind = CredentialListRow::Kind;

// The card is 8 less than this, 4 above and 4 below. The resulting 48 is repeated as a literal in
// headerControlRect, the painting code and the open tile's header, so change them together.
constexpr int kCredentialRowHeight = 56;
constexpr int kFolderRowHeight = 40;
constexpr int kEmptyRowHeight = 20;
// Two less than the row's own height, so the guides beside an empty folder's line stop just short
// of the next row.
constexpr int kEmptyLineHeight = 18;
constexpr int kDetailsHeight = 22;
// One step of depth. A guide is 2 wide and starts 11 into its step, so it ends exactly where the
// next step begins.
constexpr int kLevelWidth = 13;
constexpr int kStrengthWidth = 30;
constexpr int kMenuWidth = 40;
constexpr QRgb kClosedCard = 0xFFEEEEEE;
constexpr QRgb kClosedBorder = 0xFFEAEBEF;
// The top byte is the alpha, 0x26 or 38 of 255: the open card tints what lies behind it, while the
// two closed colours are opaque.
constexpr QRgb kOpenCard = 0x264E549F;

// The glyphs every row draws, rendered once: rendering a glyph costs more than drawing a row.
// At the painter's pixel ratio, so that glyphs stay sharp on HiDPI screens.
const QPixmap& glyph(QPainter& painter, MaterialGlyph which, int size, QRgb color)
{
    // Lives as long as the program and is never emptied. The returned reference points into this
    // hash, and a later insertion may move the entries, so draw with it before asking for another
    // glyph.
    static QHash<quint64, QPixmap> cache;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Four fields in 64 bits: glyph from bit 48, size from 40, pixel ratio in steps of 1/32 from
    // 32, colour below. A ratio of 1.5 is stored as 48. The fields hold sizes under 256 and ratios
    // under 8; beyond that two different glyphs could share a key.
    const quint64 key = (quint64(static_cast<char16_t>(which)) << 48) | (quint64(size & 0xff) << 40) |
                        (quint64(qRound(ratio * 32) & 0xff) << 32) | color;
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.insert(key, materialIcon(which, size, QColor::fromRgba(color), ratio));
    return *found;
}

// Read at the moment of use and stored nowhere. Painting, hit testing and the open tile each ask
// again, and the selection listener set up in the list's constructor triggers the repaint when the
// answer changes.
bool inSelectionMode()
{
    return static_cast<bool>(SelectedCredentials::notifier().value());
}

bool isSelected(const CredentialElementState& element)
{
    return SelectedCredentials::isCredentialSelected(element, SelectedCredentials::notifier().value());
}

// Where the credential's card starts: after the guides and their gap, none for an open tile.
int credentialIndent(const CredentialListRow& row)
{
    // The condition groups as "depth is 0, or the row is open". A closed credential at depth 2
    // starts at 2 * 13 + 8 = 34.
    return row.depth == 0 || row.isOpen ? 0 : row.depth * kLevelWidth + 8;
}

// The height of a closed row. With trash details a folder takes 40 + 22 = 62 and a credential 56 +
// 22 + 6 = 84; of those 84 the card gets 76, which is its 48 header, the 22 of details and 6 of
// space below them.
int rowHeight(const CredentialListRow& row)
{
    const int details = row.trashDetails.isEmpty() ? 0 : kDetailsHeight;
    switch (row.kind) {
    case Kind::folder: return kFolderRowHeight + details;
    case Kind::credential: return kCredentialRowHeight + (details ? details + 6 : 0);
    case Kind::empty: return kEmptyRowHeight;
    }
    return 0;
}

// Decides both what is painted and where a click counts as a control. Selection mode replaces a
// credential's menu with a checkbox, but a folder keeps its menu in either mode, and an empty row
// has no control.
bool hasHeaderControl(const CredentialListRow& row)
{
    if (row.kind == Kind::credential && inSelectionMode()) return row.canSelect;
    if (row.kind == Kind::credential) return row.credentialMenu != CredentialRowMenu::none;
    return row.kind == Kind::folder && row.folderMenu != FolderRowMenu::none;
}

// The menu button, or in selection mode the checkbox, at the right end of the row's header.
QRect headerControlRect(const CredentialListRow& row, const QRect& rect)
{
    const int top = row.kind == Kind::credential ? rect.top() + 4 : rect.top();
    const int height = row.kind == Kind::credential ? 48 : kFolderRowHeight;
    // Expects a rect already shortened by 8 at the right, as paint() and rowMenuRect() pass it.
    // QRect::right() is the last column inside the rect: for one starting at 0 and 392 wide it is
    // 391, so the control starts at 347.
    return {rect.right() - kMenuWidth - 4, top, kMenuWidth, height};
}

// A credential's card: right of its guides and of the strength mark.
QRect credentialCard(const CredentialListRow& row, const QRect& rect)
{
    const int left = rect.left() + credentialIndent(row);
    // The width is counted from right(), which is one less than left plus width, so the card ends
    // one pixel before the rect does. The height follows the row, taking in the trash details when
    // there are any.
    return {left + kStrengthWidth, rect.top() + 4, rect.right() - left - kStrengthWidth, rect.height() - 8};
}

// The frame of the row the keyboard is on: around a credential's card, around what a folder or an
// empty folder draws right of its guides.
QRect focusFrame(const CredentialListRow& row, const QRect& rect)
{
    if (row.kind == Kind::credential) return credentialCard(row, rect);
    return rect.adjusted(row.depth * kLevelWidth, 0, 0, 0);
}

// Draws one bar per level of depth, the second at 13 + 11 = 24 from the left. The caller gives the
// height instead of the rect, so the bars end with the header part when details make the row
// taller.
void paintGuides(QPainter& painter, const QRect& rect, int depth, int lineHeight)
{
    for (int level = 0; level < depth; ++level)
        painter.fillRect(QRect(rect.left() + level * kLevelWidth + 11, rect.top(), 2, lineHeight),
                         palette::color(palette::kDepthBar));
}

QPixmap kindPicture(const CredentialElementState& element, int size, qreal ratio)
{
    return SvgIcon(elementIconPath(element), QSize(size, size), palette::color(palette::kIconGrey), ratio);
}

void paintHeaderControl(QPainter& painter, const CredentialListRow& row, const QRect& control)
{
    if (!hasHeaderControl(row)) return;
    if (row.kind == Kind::credential && inSelectionMode()) {
        // Just the drawn box, 18 wide around the control's centre. The clickable area is the whole
        // control rect, so changing the box leaves the click target as it was.
        const QRect box(control.center().x() - 9, control.center().y() - 9, 18, 18);
        painter.setPen(QPen(palette::color(palette::kIconGrey), 2));
        painter.setBrush(palette::color(kClosedCard));
        painter.drawRoundedRect(box, 2, 2);
        if (isSelected(*row.element)) {
            painter.drawPixmap(box, glyph(painter, MaterialGlyph::check, 18, palette::kPrimaryPurple));
        }
        return;
    }
    const QPixmap& more = glyph(painter, MaterialGlyph::moreVert, 24, palette::kIconGrey);
    painter.drawPixmap(control.center().x() - 12, control.center().y() - 12, more);
}

// The metrics of each text style, made once: each new QFontMetrics looks its font up again.
const QFontMetrics& metricsOf(const TextStyle& style)
{
    // Keyed by the address of the style, not by its contents: a style passed here has to outlive
    // the cache, and its font must not change afterwards, since the stored metrics are not made
    // again.
    static QHash<const TextStyle*, QFontMetrics> cache;
    auto found = cache.find(&style);
    if (found == cache.end()) found = cache.insert(&style, QFontMetrics(style.font));
    return *found;
}

// Cuts text wider than the rect with an ellipsis at its right end. The font and pen stay set
// afterwards; the save and restore in paint() keep them from leaking into the next row.
void paintText(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style, QRgb color,
               Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignLeft)
{
    painter.setFont(style.font);
    painter.setPen(palette::color(color));
    const QString shown = metricsOf(style).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, static_cast<int>(alignment), shown);
}

void paintDetails(QPainter& painter, const QRect& rect, const QString& details)
{
    paintText(painter, rect, details, QuorvelFont::hintItalic(), palette::kMutedSlate);
}

// Paints closed rows and leaves open ones to their tile. Its parent has to be the list view
// itself, because sizeHint() casts parent() to find the tile of an open row.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(CredentialListModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const CredentialListRow& row = m_model->row(index.row());
        if (row.isOpen) {
            // An open row is as tall as its tile wants to be. Between setRows() and
            // setIndexWidget() there is no tile yet, and the row falls back to its closed height
            // until showOpenTile() lays the list out again.
            auto* view = qobject_cast<QListView*>(parent());
            if (QWidget* tile = view ? view->indexWidget(index) : nullptr) return {0, tile->sizeHint().height()};
        }
        return {0, rowHeight(row)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CredentialListRow& row = m_model->row(index.row());
        if (row.isOpen) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The same 8 that rowMenuRect() takes off and that the open tile has as its right margin.
        // Changed here alone, clicks would miss the painted controls and open cards would end
        // elsewhere than closed ones.
        const QRect rect = option.rect.adjusted(0, 0, -8, 0);
        switch (row.kind) {
        case Kind::empty: paintEmpty(*painter, row, rect); break;
        case Kind::folder: paintFolder(*painter, row, rect); break;
        case Kind::credential: paintCredential(*painter, row, rect); break;
        }
        // The row the keyboard is on, while the list has the focus.
        if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
            painter->setPen(QPen(palette::color(palette::kPrimaryPurple), 1));
            painter->setBrush(Qt::NoBrush);
            // A pen 1 wide is centred on its path. Moving the path in by half a pixel puts the
            // line on whole pixels, from 30 to 31 for an edge at 30, instead of smearing it over
            // two with antialiasing on.
            painter->drawRoundedRect(QRectF(focusFrame(row, rect)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        painter->restore();
    }

private:
    static void paintEmpty(QPainter& painter, const CredentialListRow& row, const QRect& rect)
    {
        paintGuides(painter, rect, row.depth, kEmptyLineHeight);
        const QRect text = rect.adjusted(row.depth * kLevelWidth + 8, 0, 0, 0);
        paintText(painter, text, CredentialList::tr("No element"), QuorvelFont::hintItalic(), palette::kMutedSlate);
    }

    static void paintFolder(QPainter& painter, const CredentialListRow& row, const QRect& rect)
    {
        // Unchecked cast: it relies on the model giving a row the folder kind only when its
        // element is a FolderForDisplay. menuForRow() relies on the same.
        const auto& folder = static_cast<const FolderForDisplay&>(*row.element);
        paintGuides(painter, rect, row.depth, kFolderRowHeight);
        // From here x moves right past each piece. At depth 1 in a rect starting at 0, the fold
        // mark is drawn from 17, the icon from 33 and the name from 65.
        int x = rect.left() + row.depth * kLevelWidth + 4;
        const int middle = rect.top() + kFolderRowHeight / 2;
        // The fold mark: pointing right when folded, down when open.
        QPainterPath mark;
        // Both shapes have three points and no closing line; fillPath() closes them by itself.
        if (row.isFolded) {
            mark.moveTo(x + 3, middle - 5);
            mark.lineTo(x + 9, middle);
            mark.lineTo(x + 3, middle + 5);
        } else {
            mark.moveTo(x + 1, middle - 3);
            mark.lineTo(x + 11, middle - 3);
            mark.lineTo(x + 6, middle + 3);
        }
        // A folder that is forced open has its mark greyed, since tapRow() ignores taps on it.
        painter.fillPath(
            mark, row.isForcedUnfolded ? palette::color(palette::kDisabledGrey) : palette::color(palette::kIconGrey));
        x += 16;
        const QPixmap icon =
            SvgIcon(folder.isSharedVault() ? Assets::folderShared.path() : Assets::folder.path(), QSize(24, 24),
                    palette::color(palette::kIconGrey), painter.device()->devicePixelRatioF());
        painter.drawPixmap(x, middle - 12, icon);
        x += 32;
        const QRect control = headerControlRect(row, rect);
        // The name gives way to the count and the cycle warning that follow it.
        const FolderRowTexts texts = folderRowTexts(folder.elementCount(), folder.hasCycle());
        const QFontMetrics& nameMetrics = metricsOf(QuorvelFont::bodySemiBold());
        const QFontMetrics& cycleMetrics = metricsOf(QuorvelFont::bodyMedium());
        const QString countPart = texts.separator + texts.count;
        const int suffixWidth = nameMetrics.horizontalAdvance(countPart) + cycleMetrics.horizontalAdvance(texts.cycle);
        const QString folderName = QString::fromStdString(folder.name());
        // With x at 65, the control at 347 and a suffix 60 wide, the name gets at most 347 - 4 -
        // 60 - 65 = 218. A name of 100 has its suffix follow at 165; a name of 300 is cut to 218
        // and the suffix runs from 283 to 343. The control's room is kept free even for a folder
        // without a menu.
        const QRect name(x, rect.top(), std::max(0, control.left() - 4 - suffixWidth - x), kFolderRowHeight);
        paintText(painter, name, folderName, QuorvelFont::bodySemiBold(), palette::kNearBlack);
        QRect after(x + std::min(name.width(), nameMetrics.horizontalAdvance(folderName)), rect.top(), 0,
                    kFolderRowHeight);
        // Gives a part the room that is left before the control, then moves on by the part's full
        // width, cut or not. Once past the control the room is 0 and not negative. An empty part,
        // such as the warning of a folder without a cycle, takes no space.
        const auto paintPart = [&](const QString& part, const TextStyle& style, QRgb color) {
            if (part.isEmpty()) return;
            after.setWidth(std::max(0, control.left() - after.left()));
            paintText(painter, after, part, style, color);
            after.moveLeft(after.left() + metricsOf(style).horizontalAdvance(part));
        };
        paintPart(texts.separator, QuorvelFont::bodySemiBold(), palette::kSeparatorGrey);
        paintPart(texts.count, QuorvelFont::bodySemiBold(), palette::kNearBlack);
        paintPart(texts.cycle, QuorvelFont::bodyMedium(), palette::kErrorRed);
        paintHeaderControl(painter, row, control);
        if (!row.trashDetails.isEmpty())
            paintDetails(painter,
                         QRect(rect.left() + 40, rect.top() + kFolderRowHeight, rect.width() - 48, kDetailsHeight),
                         row.trashDetails);
    }

    static void paintCredential(QPainter& painter, const CredentialListRow& row, const QRect& rect)
    {
        paintGuides(painter, rect, row.depth, kCredentialRowHeight);
        const int left = rect.left() + credentialIndent(row);
        // A mark needs an internet account with a password and a strength already rated. For other
        // credentials the column stays blank, so that cards of the same depth line up. openTile()
        // repeats this condition, and the two should agree.
        if (const auto* account = dynamic_cast<const InternetAccountState*>(row.element.get());
            account && account->hasPassword() && account->strength()) {
            const StrengthIcon strength = strengthIconForList(*account->strength());
            // Centres the 24 glyph in its column, 3 on either side of 30, and in the header, 12
            // above and below within 48.
            painter.drawPixmap(left + 3, rect.top() + 4 + 12, glyph(painter, strength.glyph, 24, strength.color));
        }
        const QRect card = credentialCard(row, rect);
        painter.setPen(QPen(palette::color(kClosedBorder), 1));
        painter.setBrush(palette::color(kClosedCard));
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        int x = card.left() + 8;
        // The middle of the 48 header, not of the card: trash details make the card taller, and
        // the icons must not slide down with it.
        const int middle = card.top() + 24;
        painter.drawPixmap(x, middle - 12, kindPicture(*row.element, 24, painter.device()->devicePixelRatioF()));
        x += 32;
        QRect control = headerControlRect(row, rect);
        // The limit for the name, moving left when there is a share mark. With the control at 347
        // it is 343 and the name ends by 339; a shared credential has its mark at 319 and its name
        // ends by 315.
        int right = control.left() - 4;
        if (row.element->isShared()) {
            right -= 24;
            painter.setOpacity(0.5);
            painter.drawPixmap(right, middle - 10, glyph(painter, MaterialGlyph::share, 20, palette::kNearBlack));
            // Opacity applies to whatever the painter draws next, so without this the name and the
            // header control would be faded too.
            painter.setOpacity(1.0);
        }
        paintText(painter, QRect(x, card.top(), std::max(0, right - x - 4), 48),
                  QString::fromStdString(row.element->name()), QuorvelFont::bodySemiBold(), palette::kNearBlack);
        paintHeaderControl(painter, row, control);
        if (!row.trashDetails.isEmpty())
            paintDetails(painter, QRect(card.left() + 40, card.top() + 48, card.width() - 48, kDetailsHeight),
                         row.trashDetails);
    }

    CredentialListModel* m_model;
};

// An open tile covers its row, and the frame the delegate draws round the row the keyboard is on:
// the tile's card takes that frame's colour instead, while the list has the focus.
void markKeyboardRow(QListView* view)
{
    // Must run whenever the focus, the current row or the tile itself changes; a new card has no
    // mark until this has passed over it.
    const QModelIndex current = view->currentIndex();
    for (auto* card : view->viewport()->findChildren<QFrame*>(QStringLiteral("openCredentialCard"))) {
        // A replaced tile can still be a child of the viewport while it waits for deletion. It is
        // no longer the index widget of a row, so the comparison leaves it unmarked.
        const QWidget* tile = card->parentWidget();
        const bool marked = view->hasFocus() && current.isValid() && view->indexWidget(current) == tile;
        // Skips cards already in the right state, sparing them a restyle. A card that never had
        // the property reads as false.
        if (card->property("keyboardRow").toBool() == marked) continue;
        card->setProperty("keyboardRow", marked);
        // A property selector in a style sheet is not looked at again when the property changes.
        // Unpolishing and polishing makes the style read it anew.
        card->style()->unpolish(card);
        card->style()->polish(card);
        card->update();
    }
}

// The tile's controls of that kind and name, in the order they were made.
QList<QWidget*> namesakes(QWidget* tile, const QByteArray& kind, const QString& name)
{
    QList<QWidget*> found;
    for (QWidget* widget : tile->findChildren<QWidget*>()) {
        // Compares the exact class name, not inheritance, so a control is matched just with others
        // of its own class. tileFocus() and restoreTileFocus() both count ranks with this test.
        if (widget->objectName() == name && kind == widget->metaObject()->className()) found << widget;
    }
    return found;
}

// A click on a row's header control opens its menu or ticks it; anywhere else it taps the row.
class RowsView : public QListView {
public:
    explicit RowsView(CredentialListFolded* list) : QListView(list), m_list(list) {}

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QListView::focusInEvent(event);
        // The toolkit puts the keyboard on the first row only the first time: after the rows were
        // made again there would be no row to show the focus on.
        if (!currentIndex().isValid() && model()->rowCount() > 0)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
        markKeyboardRow(this);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QListView::focusOutEvent(event);
        markKeyboardRow(this);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QListView::currentChanged(current, previous);
        markKeyboardRow(this);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QListView::mousePressEvent(event);
        // indexAt() gives an invalid index beside the rows, whose row is -1, so a press there
        // leaves no row waiting for its release.
        if (event->button() == Qt::LeftButton) m_pressedRow = indexAt(event->position().toPoint()).row();
    }

    // Rows are not dragged anywhere: a press carried over other rows neither marks the row under
    // it, as if it would take a drop, nor taps it on release.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() != Qt::NoButton) return;
        QListView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton) return;
        // Taken and cleared in one step, so a release without a press of its own cannot use an old
        // row. Pressed and released on row 3, row 3 is tapped; released on row 4, nothing happens.
        const int pressed = std::exchange(m_pressedRow, -1);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || index.row() != pressed) return;
        const int row = index.row();
        // The event position and rowMenuRect() are both in viewport coordinates. A row without a
        // control has an empty rect, which contains no point, so the click goes on to tapRow().
        if (m_list->rowMenuRect(row).contains(event->position().toPoint())) {
            // A folder's control opens its menu in selection mode too, which is why the kind is
            // checked as well as the mode.
            if (m_list->model()->row(row).kind == Kind::credential && inSelectionMode())
                m_list->toggleRowSelection(row);
            else
                m_list->openRowMenu(row);
            return;
        }
        m_list->tapRow(row);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
            currentIndex().isValid()) {
            m_list->tapRow(currentIndex().row());
            return;
        }
        if (event->key() == Qt::Key_Menu && currentIndex().isValid()) {
            m_list->openRowMenu(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(event);
    }

    // An open tile that grows or shrinks (a one-time code or a revealed password appearing) asks
    // its parent, the viewport, for a new layout: the row follows the tile's new height.
    bool viewportEvent(QEvent* event) override
    {
        // Delayed, so that several requests in a row are met by one layout, which asks sizeHint()
        // for the tile's new height.
        if (event->type() == QEvent::LayoutRequest) scheduleDelayedItemsLayout();
        return QListView::viewportEvent(event);
    }

    // On a wide window the rows keep to a centred column; the scroll bar stays at the edge.
    void resizeEvent(QResizeEvent* event) override
    {
        const int inset = cappedContentInset(width());
        // Setting margins resizes the viewport, and that comes back here as another resize event.
        // The inset is worked out from the view's own width, which the margins do not change, so
        // the second pass finds them equal and stops.
        if (viewportMargins() != QMargins(inset, 0, inset, 0)) setViewportMargins(inset, 0, inset, 0);
        QListView::resizeEvent(event);
    }

    // The wheel scrolls the list from the room beside the rows too.
    bool event(QEvent* event) override
    {
        // Wheel events over the rows arrive through viewportEvent(); the ones over the side
        // margins land on the view itself and are handed to the scroll bar here.
        if (event->type() == QEvent::Wheel) return QCoreApplication::sendEvent(verticalScrollBar(), event);
        return QListView::event(event);
    }

private:
    // Also the view's parent. The view is made while the list is still being constructed, so its
    // constructor may keep this pointer but not call through it.
    CredentialListFolded* m_list;
    // The row under the last left press, or -1 when no press is waiting for its release.
    int m_pressedRow = -1;
};

// The row's kind is looked at first, then the menu the model chose for it. Null means that the row
// has no menu, and openRowMenu() then does nothing.
QMenu* menuForRow(QWidget* context, const CredentialListRow& row, bool isInTrash)
{
    if (row.kind == Kind::folder) {
        auto folder = std::static_pointer_cast<const FolderForDisplay>(row.element);
        if (row.folderMenu == FolderRowMenu::sharedFolder) return buildSharedFolderMenu(context, folder, isInTrash);
        if (row.folderMenu == FolderRowMenu::folder) return buildFolderMenu(context, folder, isInTrash);
        return nullptr;
    }
    if (row.kind != Kind::credential) return nullptr;
    if (row.credentialMenu == CredentialRowMenu::sharedCredential)
        return buildSharedCredentialMenu(context, row.element, isInTrash);
    if (row.credentialMenu == CredentialRowMenu::credential)
        return buildCredentialMenu(context, row.element, isInTrash);
    return nullptr;
}

// Uses nothing of the row but its element. The open tile's checkbox depends on that: it passes a
// row with no other field filled in.
void toggleSelection(const CredentialListRow& row)
{
    if (isSelected(*row.element))
        SelectedCredentials::unselect(*row.element);
    else
        SelectedCredentials::select(row.element);
}

// The open tile: the header, the trash details and the content of the credential's kind.
QWidget* openTile(CredentialListFolded* list, const CredentialListRow& row, int rowIndex)
{
    // Made without a parent: setIndexWidget() puts it into the viewport and takes ownership of it.
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("openCredentialTile"));
    auto* outer = new QHBoxLayout(tile);
    // The margins repeat the painted row's geometry, 4 above and below the card and 8 at the
    // right. There is no indent for depth at the left, as credentialIndent() gives none for an
    // open row.
    outer->setContentsMargins(0, 4, 8, 4);
    outer->setSpacing(0);
    auto* strength = new QLabel(tile);
    strength->setFixedWidth(kStrengthWidth);
    strength->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    if (const auto* account = dynamic_cast<const InternetAccountState*>(row.element.get());
        account && account->hasPassword() && account->strength()) {
        const StrengthIcon icon = strengthIconForList(*account->strength());
        strength->setPixmap(materialIcon(icon.glyph, 24, QColor::fromRgba(icon.color)));
        strength->setContentsMargins(0, 12, 0, 0);
    }
    outer->addWidget(strength);
    auto* card = new QFrame(tile);
    card->setObjectName(QStringLiteral("openCredentialCard"));
    // The second rule takes effect through the keyboardRow property, which markKeyboardRow() sets;
    // the object name is also what that function searches for.
    card->setStyleSheet(
        QStringLiteral("#openCredentialCard { background: %1; border: 1px solid %2; border-radius: 8px; }\n"
                       "#openCredentialCard[keyboardRow=\"true\"] { border-color: %3; }")
            .arg(palette::css(kOpenCard), palette::css(palette::kFaintNavy), palette::css(palette::kPrimaryPurple)));
    outer->addWidget(card, 1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(card);
    header->setFixedHeight(48);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 8, 0);
    headerRow->setSpacing(8);
    auto* title = new QWidget(header);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    auto* kind = new QLabel(title);
    // The pixel ratio comes from the list, because the tile is not in any window yet.
    kind->setPixmap(kindPicture(*row.element, 24, list->devicePixelRatioF()));
    titleRow->addWidget(kind);
    auto* name = new ElidedLabel(QString::fromStdString(row.element->name()), title);
    name->setObjectName(QStringLiteral("openCredentialName"));
    name->setFont(QuorvelFont::bodySemiBold().font);
    titleRow->addWidget(name, 1);
    // The handlers below keep this guarded pointer and the row's number, not the row. The number
    // holds until the rows change, and rebuild() then makes the tile again with a new one.
    QPointer<CredentialListFolded> owner(list);
    // A tile that is forced open gets no tap handler, in line with tapRow(), which would ignore
    // the tap.
    const std::function<void()> onTap = row.isForcedUnfolded ? std::function<void()>() : [owner, rowIndex] {
        if (owner) owner->tapRow(rowIndex);
    };
    headerRow->addWidget(new ClickableArea(
                             onTap ? onTap : [] {}, title, {}, true, header),
                         1);
    if (row.element->isShared()) {
        auto* mark = new QLabel(header);
        // An alpha of 128 of 255 is about half, like the 0.5 opacity a closed row draws its share
        // mark with.
        QPixmap shared = materialIcon(MaterialGlyph::share, 20, QColor(17, 17, 17, 128));
        mark->setPixmap(shared);
        mark->setToolTip(CredentialList::tr("Shared"));
        headerRow->addWidget(mark);
    }
    // The same choice as in hasHeaderControl(), made here with real widgets. A change of mode
    // needs the tile made again, which the selection listener in the list's constructor does.
    if (inSelectionMode()) {
        if (row.canSelect) {
            auto* box = new QCheckBox(header);
            box->setObjectName(QStringLiteral("credentialSelectBox"));
            box->setAccessibleName(CredentialList::tr("Select"));
            box->setChecked(isSelected(*row.element));
            // A shared pointer of its own for the handler, since row is a reference into the model
            // and a rebuild may replace the rows.
            auto element = row.element;
            // clicked comes from the user and not from setChecked(), so setting the initial state
            // above does not toggle the selection.
            QObject::connect(box, &QCheckBox::clicked, header, [element] {
                CredentialListRow r;
                r.element = element;
                toggleSelection(r);
            });
            headerRow->addWidget(box);
        }
    } else if (row.credentialMenu != CredentialRowMenu::none) {
        auto* more = new QToolButton(header);
        more->setObjectName(QStringLiteral("credentialMenuButton"));
        more->setAccessibleName(CredentialList::tr("More"));
        more->setIcon(materialButtonIcon(MaterialGlyph::moreVert, 24, palette::color(palette::kIconGrey)));
        more->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
        more->setAutoRaise(true);
        QObject::connect(more, &QToolButton::clicked, header, [owner, rowIndex] {
            if (owner) owner->openRowMenu(rowIndex);
        });
        headerRow->addWidget(more);
    }
    column->addWidget(header);
    if (!row.trashDetails.isEmpty()) {
        QLabel* details = plainLabel(row.trashDetails, QuorvelFont::hintItalic(), card);
        details->setObjectName(QStringLiteral("trashDetails"));
        details->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kMutedSlate)));
        details->setContentsMargins(40, 0, 8, 6);
        column->addWidget(details);
    }
    // Both the hook and its result are optional: without a hook, or when it returns null, the tile
    // shows just its header and any trash details.
    if (const auto& content = credentialDialogHooks().expandedTileContent) {
        if (QWidget* body = content(row.element, list->isInTrash())) column->addWidget(body);
    }
    return tile;
}

}  // namespace

// Its kind, its name and its rank among the tile's controls of that kind and name.
struct CredentialListFolded::TileFocus {
    QByteArray kind;
    QString name;
    // -1 says that no control of a tile had the focus, and restoreTileFocus() then leaves the
    // focus alone.
    qsizetype rank = -1;
};

CredentialListFolded::TileFocus CredentialListFolded::tileFocus() const
{
    QWidget* focused = QApplication::focusWidget();
    // A widget is not its own ancestor, so a focus on the viewport, on the view or outside the
    // list ends here with nothing to restore.
    if (!focused || !m_view->viewport()->isAncestorOf(focused)) return {};
    // Climbs to the viewport's direct child, which is the tile. The ancestor check above
    // guarantees that the climb ends.
    QWidget* tile = focused;
    while (tile->parentWidget() != m_view->viewport()) tile = tile->parentWidget();
    const QByteArray kind = focused->metaObject()->className();
    // The rank tells apart controls that share class and name: the third of them has rank 2 and is
    // looked for again at position 2 in the new tile.
    return {kind, focused->objectName(), namesakes(tile, kind, focused->objectName()).indexOf(focused)};
}

void CredentialListFolded::restoreTileFocus(const TileFocus& focus)
{
    if (focus.rank < 0) return;
    for (QWidget* tile : m_view->viewport()->findChildren<QWidget*>(QStringLiteral("openCredentialTile"), Qt::FindDirectChildrenOnly)) {
        // The tile it was in went, hidden, to be deleted.
        if (tile->isHidden()) continue;
        const QList<QWidget*> found = namesakes(tile, focus.kind, focus.name);
        // When the new tile has fewer such controls than the rank needs, the focus is not moved.
        if (focus.rank < found.size()) found[focus.rank]->setFocus(Qt::OtherFocusReason);
        return;
    }
}

CredentialListFolded::CredentialListFolded(bool isInTrash, QWidget* parent)
    : QWidget(parent),
      m_isInTrash(isInTrash),
      m_view(new RowsView(this)),
      m_model(new CredentialListModel(this)),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("credentialList"));
    m_view->setObjectName(QStringLiteral("credentialListView"));
    m_view->setModel(m_model);
    // The view is the delegate's parent because sizeHint() reaches the open tile through it.
    m_view->setItemDelegate(new RowDelegate(m_model, m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    // What is selected lives in SelectedCredentials, not in the view. The view's current index
    // still moves and marks the keyboard's row.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Makes the scroll value a number of pixels, which rebuild() saves and restores, and lets a
    // tall open tile scroll smoothly instead of jumping by whole rows.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMouseTracking(true);
    m_view->setAccessibleName(isInTrash ? CredentialList::tr("Trash") : CredentialList::tr("Credentials"));
    m_view->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    // The selection only changes how rows look: repaint them, nothing is rebuilt.
    auto* selection = new RebuildSubscriber(this, [this] {
        // Painted rows read the selection as they paint, but the tile's checkbox and menu button
        // are real widgets and have to be made again.
        showOpenTile();
        m_view->viewport()->update();
    });
    // A subscriber of its own, because rebuild() clears m_subscriber and would end this listening
    // with it.
    selection->subscriber().listen(SelectedCredentials::notifier());
    rebuild();
}

void CredentialListFolded::rebuild()
{
    // Drops the subscriptions of the previous pass before the ones below are made; otherwise each
    // rebuild would add another set on top.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    auto& treeValue = m_isInTrash ? filteredTrash() : filteredCredentials();
    subscriber.listen(treeValue);
    subscriber.listen(rootFolderTreeState());
    subscriber.listen(FoldedFolders::notifier());
    subscriber.listen(searchState());
    subscriber.listen(currentVault());
    const SharedFolderTree tree = treeValue.value();
    // While a search runs every folder shows its content.
    const OrderedIdSet folded = searchState().value().empty() ? FoldedFolders::notifier().value() : OrderedIdSet();
    // Stays empty when there is no tree, which leaves the list without rows.
    std::vector<CredentialElementWithDepthAndFoldState> flat;
    if (tree) flat = tree->getFlatListOfFoldersAndItems(folded);
    // The scroll value, the current row and the tile's focus are read before setRows(), since
    // changing the rows may lose all three.
    const int scroll = m_view->verticalScrollBar()->value();
    // The row the keyboard is on stays so (a folder folded by Enter), the rows around it changing.
    const QModelIndex current = m_view->currentIndex();
    // The open tile is made again (a synchronisation, a strength rated later): the keyboard keeps
    // its place in it.
    const TileFocus focus = tileFocus();
    // The id outlives the change of rows, where an index would not: the row may come back at
    // another place. The line of an empty folder is not followed.
    std::string currentId;
    if (current.isValid() && m_model->row(current.row()).kind != Kind::empty)
        currentId = m_model->row(current.row()).element->id();
    // Also gets the subscriber, so that what the rows depend on can bring a rebuild too.
    m_model->setRows(makeCredentialListRows(flat, m_expandedId, m_isInTrash, &subscriber));
    if (const int row = currentId.empty() ? -1 : m_model->rowOf(currentId); row >= 0)
        m_view->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
    showOpenTile(focus);
    // Comes after showOpenTile(), whose layout gives the scroll bar its new range. A value past
    // the end of a shorter list is cut to the maximum.
    m_view->verticalScrollBar()->setValue(scroll);
}

// For changes that leave the rows as they are: the focus is read from the old tile before the
// other overload replaces it.
void CredentialListFolded::showOpenTile()
{
    showOpenTile(tileFocus());
}

void CredentialListFolded::showOpenTile(const TileFocus& focus)
{
    // Goes on after the first open row, as forced tiles may be open besides the tapped one.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const CredentialListRow& r = m_model->row(row);
        if (!r.isOpen) continue;
        // A forced tile opens without a tap; a tapped one is found by its id.
        const QModelIndex index = m_model->index(row);
        QWidget* tile = openTile(this, r, row);
        // Replaces the tile the row had, if any, and schedules that one for deletion. It does not
        // go at once, so a click handler inside it can still finish.
        m_view->setIndexWidget(index, tile);
        // Its buttons lie within the list on screen: Tab goes to them from the list, then on.
        keepTabStopsInLayoutOrder(tile, m_view);
    }
    // Done at once and not delayed: the rows take the new tiles' heights now, before the focus
    // returns and rebuild() sets the scroll bar.
    m_view->doItemsLayout();
    restoreTileFocus(focus);
    markKeyboardRow(m_view);
}

void CredentialListFolded::tapRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) return;
    const CredentialListRow& r = m_model->row(row);
    if (r.isForcedUnfolded) return;
    if (r.kind == Kind::folder) {
        // No rebuild() call is needed here, since the list listens to the folded folders. The
        // expanded id below has no listeners, so that branch rebuilds by itself.
        FoldedFolders::switchFolderState(r.element->id());
        return;
    }
    if (r.kind != Kind::credential) return;
    // One id is kept, so tapping another credential closes the one tapped before. r points into
    // the model and must not be used after the rebuild() below.
    if (r.isOpen)
        m_expandedId.reset();
    else
        m_expandedId = r.element->id();
    rebuild();
}

void CredentialListFolded::openRowMenu(int row)
{
    if (row < 0 || row >= m_model->rowCount()) return;
    QMenu* menu = menuForRow(this, m_model->row(row), m_isInTrash);
    if (!menu) return;
    const QRect control = rowMenuRect(row);
    // popup() returns at once, without waiting for a choice. The menu opens below the control,
    // whose rect has to be turned from viewport into screen coordinates.
    menu->popup(m_view->viewport()->mapToGlobal(control.bottomLeft()));
}

void CredentialListFolded::toggleRowSelection(int row)
{
    if (row < 0 || row >= m_model->rowCount()) return;
    const CredentialListRow& r = m_model->row(row);
    // Checks again that the row can be selected, so the rule holds whichever way the call came.
    if (r.kind == Kind::credential && r.canSelect) toggleSelection(r);
}

// Where a click counts as being on the row's control, in viewport coordinates; empty for a row out
// of range or without a control. The rect is shortened by 8 and passed to headerControlRect() just
// as paint() does, so the place matches what is drawn.
QRect CredentialListFolded::rowMenuRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount()) return {};
    const CredentialListRow& r = m_model->row(row);
    if (!hasHeaderControl(r)) return {};
    const QRect rect = m_view->visualRect(m_model->index(row)).adjusted(0, 0, -8, 0);
    return headerControlRect(r, rect);
}

// The empty text comes as a function and is asked for at each rebuild that shows it, so a change
// of language brings the new wording.
CredentialListArea::CredentialListArea(bool isInTrash, std::function<QString()> emptyText, QString emptyName,
                                       Qt::Alignment emptyAlignment, QWidget* parent)
    : QWidget(parent),
      m_isInTrash(isInTrash),
      m_emptyText(std::move(emptyText)),
      m_emptyName(std::move(emptyName)),
      m_emptyAlignment(emptyAlignment),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
}

void CredentialListArea::rebuild()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    auto& treeValue = m_isInTrash ? filteredTrash() : filteredCredentials();
    subscriber.listen(treeValue);
    subscriber.listen(searchState());
    subscriber.listen(credentialFilterState());
    const SharedFolderTree tree = treeValue.value();
    // No tree at all counts as an empty one.
    m_hasRows = tree && tree->listItemCount() > 0;
    if (m_hasRows) {
        delete m_text;
        m_text = nullptr;
        // A list already there is kept, and with it the expanded credential and the scroll
        // position; it follows further changes through its own subscriptions.
        if (!m_list) {
            m_list = new CredentialListFolded(m_isInTrash, this);
            m_column->addWidget(m_list, 1);
        }
    } else {
        // The open tile is forgotten with the list.
        delete m_list;
        m_list = nullptr;
        // Tells a search or filter that matches nothing from a place that holds nothing, which get
        // different texts.
        const bool narrowed = !searchState().value().empty() || credentialFilterState().value().hasFilters();
        if (!m_text) {
            m_text = new QLabel(this);
            // Otherwise the label would guess the format and might read a text with tags as rich
            // text.
            m_text->setTextFormat(Qt::PlainText);
            m_text->setWordWrap(true);
            m_text->setMaximumWidth(kMaxContentWidth);
            m_column->addWidget(m_text, 1, Qt::AlignHCenter);
        }
        // The label is reused when one kind of emptiness turns into the other, so its text, font,
        // name and alignment are set each time and not just when it is made.
        m_text->setText(narrowed ? CredentialList::tr("No element matches your search") : m_emptyText());
        m_text->setFont(narrowed ? QuorvelFont::bodyNormal().font : QuorvelFont::bodyItalic().font);
        m_text->setObjectName(narrowed ? QStringLiteral("noMatchText") : m_emptyName);
        m_text->setAlignment(narrowed ? Qt::AlignCenter : m_emptyAlignment);
    }
    // Sent last, when m_hasRows and the child widgets agree again. The constructor's own rebuild
    // sends it too, before anything can be connected, so the owner has to read the first state
    // directly.
    emit rebuilt();
}

void CredentialListArea::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Renews the empty text. With rows on show this leaves the list untouched, and the list renews
    // its own texts in its own changeEvent().
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void CredentialListFolded::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Trash details and the open tile hold texts; the painted rows read theirs as they paint.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace tessaly
