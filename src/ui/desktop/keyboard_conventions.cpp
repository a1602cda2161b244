#include "ui/desktop/keyboard_conventions.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace tessaly {

namespace {

// Room kept round a widget scrolled into view: its label above it, its focus ring.
constexpr int kScrollMargin = 24;

bool takesFocusInView(Qt::FocusReason reason)
{
    // A click, a window brought back or a menu closed leave the page where the user put it.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

// How far to scroll a viewport of that height so that the rows [top, bottom] of what it shows, in
// its own pixels, come whole into sight with the margin; a range taller than it keeps its top.
int shiftToShow(int top, int bottom, int viewportHeight)
{
    top -= kScrollMargin;
    bottom += kScrollMargin;
    if (top < 0) return top;
    if (bottom > viewportHeight) return std::min(bottom - viewportHeight, top);
    return 0;
}

// The whole widget, not only its text cursor (which is all a scroll area's own focus scrolling
// shows of a field, leaving the field's bottom cut).
void scrollBy(QAbstractScrollArea* area, QWidget* widget)
{
    QWidget* viewport = area->viewport();
    const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    const int shift = shiftToShow(shown.top(), shown.bottom(), viewport->height());
    if (shift != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + shift);
}

class KeyboardConventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) return pressFocusedButton(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
            takesFocusInView(static_cast<QFocusEvent*>(event)->reason()))
            scrollIntoView(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static bool pressFocusedButton(QObject* watched, const QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        // Push and tool buttons only: a check box's Enter is its dialog's, as on every desktop.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
        if (!button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
        // A held key presses once: a save is not sent again and again.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

}  // namespace

void installKeyboardConventions()
{
    static QPointer<KeyboardConventions> installed;
    if (installed) return;
    installed = new KeyboardConventions(qApp);
    qApp->installEventFilter(installed);
}

void scrollIntoView(QWidget* widget)
{
    for (QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(around)) {
            if (scroll->widget() && scroll->widget()->isAncestorOf(widget)) {
                scroll->ensureWidgetVisible(widget, kScrollMargin, kScrollMargin);
                scrollBy(scroll, widget);
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(around)) {
            // An item view that scrolls by pixels shows the widget it holds (an open tile's button).
            if (view->viewport()->isAncestorOf(widget) && view->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
                scrollBy(view, widget);
        }
        if (around->isWindow()) break;
    }
}

}  // namespace tessaly
