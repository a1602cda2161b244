/*
 * Finds text that does not show whole and controls that cannot be reached in a window, and
 * describes each as a line of text. layoutProblems() walks the window's descendants, keeps those
 * that isChecked() accepts, and puts each to two independent tests: cutText() compares what the
 * text needs with the widget's size, and unreachable() follows its rectangle up to the window.
 * menuProblems() runs the same walk on a menu and adds the menu's own width and place. The sizes
 * are read as they are at the call, so the layout has to be finished before it.
 */
#include "layout_audit.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include "ui/widgets/labels/labels.h"

namespace tessaly::screenshots {

namespace {

QString shownTextOf(const QWidget* widget)
{
    // The first cast that matches wins, so the labels that shorten their text come before plain
    // QLabel and give it in full. A line edit gives its placeholder, not what was typed; other
    // kinds of widget give nothing.
    if (const auto* elided = qobject_cast<const ElidedLabel*>(widget)) return elided->fullText();
    if (const auto* clamped = qobject_cast<const ClampedTextLabel*>(widget)) return clamped->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) return field->placeholderText();
    return {};
}

QString describe(const QWidget* widget)
{
    QString text = shownTextOf(widget).simplified();
    // Keeps the quoted text within 40 characters: 41 become 39 and an ellipsis.
    if (text.size() > 40) text = text.left(39) + QChar(0x2026);
    QString description = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) description += QStringLiteral(" %1").arg(widget->objectName());
    if (!text.isEmpty()) description += QStringLiteral(" \"%1\"").arg(text);
    return description;
}

bool showsNoText(const QAbstractButton* button)
{
    const auto* tool = qobject_cast<const QToolButton*>(button);
    // An icon-only tool button may still carry a text, which is not drawn and so cannot be cut.
    return button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
}

// Why the widget's own text does not show whole at its size, if it does not.
std::optional<QString> cutText(const QWidget* widget)
{
    // Set on labels that are meant to shorten, such as the names on a vault tile; it has to be
    // tested before the rest.
    if (widget->property(kCutByRuleProperty).toBool()) return std::nullopt;
    if (const auto* elided = qobject_cast<const ElidedLabel*>(widget)) {
        // Wrapped is not cut: what matters is whether every character is drawn.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        if (QString(elided->shownText()).remove(blanks) == QString(elided->fullText()).remove(blanks)) return std::nullopt;
        return QStringLiteral("cut with an ellipsis: \"%1\"").arg(elided->shownText().simplified());
    }
    if (const auto* wrapping = qobject_cast<const WrappingLabel*>(widget)) {
        if (wrapping->heightForWidth(wrapping->width()) <= wrapping->height()) return std::nullopt;
        return QStringLiteral("its lines take %1 of height in %2").arg(wrapping->heightForWidth(wrapping->width())).arg(wrapping->height());
    }
    if (const auto* clamped = qobject_cast<const ClampedTextLabel*>(widget)) {
        if (!clamped->isCut()) return std::nullopt;
        return QStringLiteral("cut with an ellipsis: \"%1\"").arg(clamped->shownText().simplified());
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) return std::nullopt;
        const int width = label->width();
        if (label->wordWrap()) {
            // The minimum width of a wrapping label is that of its longest word, which no line
            // break can help. A word of 130 in a label of 100 is reported here, before the height
            // is asked for at that same width.
            if (label->minimumSizeHint().width() > width)
                return QStringLiteral("a word %1 wide in %2").arg(label->minimumSizeHint().width()).arg(width);
            if (label->heightForWidth(width) > label->height())
                return QStringLiteral("its lines take %1 of height in %2").arg(label->heightForWidth(width)).arg(label->height());
            return std::nullopt;
        }
        const QSize needed = label->sizeHint();
        if (needed.width() > width || needed.height() > label->height())
            return QStringLiteral("one line of %1x%2 in %3x%4, not wrapped")
                .arg(needed.width())
                .arg(needed.height())
                .arg(width)
                .arg(label->height());
        return std::nullopt;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (showsNoText(button)) return std::nullopt;
        // A button that wraps its text needs its longest word across and its lines down.
        if (button->hasHeightForWidth()) {
            if (button->minimumSizeHint().width() > button->width() || button->heightForWidth(button->width()) > button->height())
                return QStringLiteral("its text needs %1x%2 in %3x%4")
                    .arg(button->minimumSizeHint().width())
                    .arg(button->heightForWidth(button->width()))
                    .arg(button->width())
                    .arg(button->height());
            return std::nullopt;
        }
        if (button->sizeHint().width() > button->width())
            return QStringLiteral("its text needs %1 in %2").arg(button->sizeHint().width()).arg(button->width());
    }
    return std::nullopt;
}

// Widgets a user reads or works: what the checks look at. The parts of a compound control (the
// buttons of a field, the bars of a scrolling area) are the control's own business.
bool isChecked(const QWidget* widget)
{
    // Climbs through all ancestors, past the audited window if it has a parent. Anything in a
    // scrolling area but not below its viewport is left out, and so is the viewport itself, since
    // isAncestorOf() is false for the widget it is called on.
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QTabBar*>(parent))
            return false;
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent); area && !area->viewport()->isAncestorOf(widget))
            return false;
    }
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const ClampedTextLabel*>(widget)) return !shownTextOf(widget).isEmpty();
    // Beyond the known kinds, a widget that accepts focus counts as something the user works.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || widget->focusPolicy() != Qt::NoFocus;
}

// Whether a scrolling area lets the user scroll in that direction.
bool scrolls(const QAbstractScrollArea* area, Qt::Orientation orientation)
{
    const Qt::ScrollBarPolicy policy =
        orientation == Qt::Horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    const QScrollBar* bar = orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    // Both conditions are needed: a range without a permitted bar counts as unscrollable, and a
    // bar without a range has nowhere to go.
    return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
}

// Moves [start, start + length) into [0, room) when the area scrolls that way (what shows of it
// when it is longer than the room: the rest is read by scrolling on); false when no scrolling
// shows it.
bool bringIntoView(int& start, int& length, int room, bool scrollable)
{
    if (start >= 0 && start + length <= room) return true;
    if (!scrollable) return false;
    // Shortening first keeps the clamp's upper bound from going below zero. In a room of 600, a
    // start of 700 with length 50 becomes 550, and a length of 900 becomes 600 from 0. When the
    // result is false, both values are left as they were.
    length = std::min(length, room);
    start = std::clamp(start, 0, room - length);
    return true;
}

// Why the widget cannot be seen whole in `top` however its scrolling areas are scrolled, if so.
std::optional<QString> unreachable(const QWidget* widget, const QWidget* top)
{
    QRect rect = widget->rect();
    for (const QWidget* child = widget; child != top; child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        if (!parent) break;
        // The rectangle moves from the child's coordinates to its parent's at each level, so every
        // test compares it with the parent's own size.
        rect.translate(child->pos());
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        // The parent is a viewport, so the rectangle is moved to where scrolling could bring it,
        // and the outer levels judge it from there. A label 20 tall at y 900 in a viewport of 600
        // goes on as y 580.
        if (area && area->viewport() == parent) {
            int x = rect.x();
            int y = rect.y();
            int width = rect.width();
            int height = rect.height();
            const bool acrossFits = bringIntoView(x, width, parent->width(), scrolls(area, Qt::Horizontal));
            const bool downFits = bringIntoView(y, height, parent->height(), scrolls(area, Qt::Vertical));
            // The message gives the place before any scrolling. QRect's right() and bottom() are
            // the last pixels inside, hence the + 1 for the end.
            if (!acrossFits || !downFits)
                return QStringLiteral("%1..%2 x %3..%4 out of reach of %5, %6x%7")
                    .arg(rect.left())
                    .arg(rect.right() + 1)
                    .arg(rect.top())
                    .arg(rect.bottom() + 1)
                    .arg(describe(area))
                    .arg(parent->width())
                    .arg(parent->height());
            rect = QRect(x, y, width, height);
            continue;
        }
        if (!parent->rect().contains(rect))
            return QStringLiteral("%1..%2 x %3..%4 outside %5, %6x%7")
                .arg(rect.left())
                .arg(rect.right() + 1)
                .arg(rect.top())
                .arg(rect.bottom() + 1)
                .arg(parent == top ? QStringLiteral("the window") : describe(parent))
                .arg(parent->width())
                .arg(parent->height());
    }
    return std::nullopt;
}

}  // namespace

QStringList layoutProblems(QWidget* top)
{
    QStringList problems;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0 || widget->height() <= 0 || !isChecked(widget))
            continue;
        // A child dialog or popup is a window of its own, and its contents are found by the same
        // search; they are not laid out in `top`, so they are left out.
        if (widget->window() != top) continue;
        // The two-argument arg() fills both places in one pass, so a percent sign in the widget's
        // text is not taken for a marker. A widget can yield a line from each test.
        if (const auto cut = cutText(widget)) problems << QStringLiteral("%1: %2").arg(describe(widget), *cut);
        if (const auto out = unreachable(widget, top)) problems << QStringLiteral("%1: %2").arg(describe(widget), *out);
    }
    return problems;
}

QStringList menuProblems(QMenu* menu, QWidget* window)
{
    QStringList problems = layoutProblems(menu);
    // Plain entries are actions, not child widgets, so the walk above does not see them; the
    // menu's size hint stands for their needed width.
    if (menu->sizeHint().width() > menu->width())
        problems << QStringLiteral("menu: its entries need %1 in %2").arg(menu->sizeHint().width()).arg(menu->width());
    // An open menu is a window and its geometry is in screen coordinates, so the window's area is
    // mapped to the screen before the two are compared.
    const QRect area(window->mapToGlobal(QPoint()), window->size());
    if (!area.contains(menu->geometry()))
        problems << QStringLiteral("menu: %1..%2 x %3..%4 reaches outside the window %5..%6 x %7..%8")
                        .arg(menu->geometry().left())
                        .arg(menu->geometry().right() + 1)
                        .arg(menu->geometry().top())
                        .arg(menu->geometry().bottom() + 1)
                        .arg(area.left())
                        .arg(area.right() + 1)
                        .arg(area.top())
                        .arg(area.bottom() + 1);
    return problems;
}

}  // namespace tessaly::screenshots
