/*
 * Lists the Tab stops under a widget in the order its layouts show them, and links them in the
 * window's focus chain. collectLayout and collectWidget call each other down the tree, with each
 * layout's items sorted first by itemsOnScreen. TabOrderKeeper repeats this when its root shows or
 * is asked to lay out again, and relinks only when the stops or the anchor changed.
 */
#include "ui/widgets/layout/tab_order.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <QBoxLayout>
#include <QFormLayout>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

namespace tessaly {

namespace {

void collectWidget(QWidget* widget, QList<QWidget*>& stops);

// The layout's items in the order they show: a grid's and a form's by row then column, a box's
// reversed when it runs from the end.
std::vector<QLayoutItem*> itemsOnScreen(QLayout* layout)
{
    std::vector<std::tuple<int, int, QLayoutItem*>> placed;
    for (int i = 0; i < layout->count(); ++i) {
        // In a layout that is neither grid nor form, each item counts as a row of its own and so
        // keeps its index order.
        int row = i;
        int column = 0;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            // An item spanning both columns gets column 1, which changes nothing as it is alone in
            // its row.
            column = role == QFormLayout::LabelRole ? 0 : 1;
        }
        placed.emplace_back(row, column, layout->itemAt(i));
    }
    // Stable, so items that share a grid cell keep the order in which the layout holds them.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<QLayoutItem*> items;
    for (const auto& entry : placed) items.push_back(std::get<2>(entry));
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    return items;
}

void collectLayout(QLayout* layout, QList<QWidget*>& stops)
{
    for (QLayoutItem* item : itemsOnScreen(layout)) {
        // Spacers are neither widget nor layout and fall through.
        if (QWidget* widget = item->widget()) {
            collectWidget(widget, stops);
        } else if (QLayout* inner = item->layout()) {
            collectLayout(inner, stops);
        }
    }
}

void collectWidget(QWidget* widget, QList<QWidget*>& stops)
{
    // A widget comes before the stops inside it. Testing the bit also accepts policies that
    // combine Tab with clicks or the wheel.
    if (widget->focusPolicy() & Qt::TabFocus) stops << widget;
    // A scroll area's content is set as its widget, not placed by a layout, so it has to be
    // entered separately.
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        if (scroll->widget()) collectWidget(scroll->widget(), stops);
    } else if (widget->layout()) {
        collectLayout(widget->layout(), stops);
    }
}

// A child of the root it watches, so it lives as long as the root and the plain pointer to it
// stays valid.
class TabOrderKeeper : public QObject {
public:
    TabOrderKeeper(QWidget* root, QWidget* anchor) : QObject(root), m_root(root), m_anchor(anchor)
    {
        root->installEventFilter(this);
        // A root already on screen may get no Show event soon, so its order is set at once.
        if (root->isVisible()) chain();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_root && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)) chain();
        return QObject::eventFilter(watched, event);
    }

private:
    // A form is laid out again at every step of a resize: the order is set only when its stops
    // changed. Guarded, so that a stop deleted and another made at its address counts as a change.
    void chain()
    {
        const QList<QWidget*> stops = tabStopsInLayoutOrder(m_root);
        // The sizes are compared first because std::equal takes its length from `stops` and would
        // read past a shorter m_chained.
        const bool same = std::ssize(m_chained) == stops.size() &&
                          std::equal(stops.begin(), stops.end(), m_chained.begin(),
                                     [](QWidget* stop, const QPointer<QWidget>& chained) { return stop == chained; });
        if (same && m_chainedAnchor == m_anchor) return;
        chainTabStops(stops, m_anchor);
        m_chained.assign(stops.begin(), stops.end());
        m_chainedAnchor = m_anchor;
    }

    QWidget* m_root;
    QPointer<QWidget> m_anchor;
    std::vector<QPointer<QWidget>> m_chained;
    QPointer<QWidget> m_chainedAnchor;
};

}  // namespace

void chainTabStops(const QList<QWidget*>& stops, QWidget* anchor)
{
    QWidget* previous = anchor;
    for (QWidget* stop : stops) {
        // Qt links only widgets of the same window. With anchor X and stops A, B the links are X
        // to A, then A to B; without an anchor, A gets no link before it.
        if (previous && previous->window() == stop->window()) QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

QList<QWidget*> tabStopsInFocusChain(QWidget* root, QWidget* from)
{
    QList<QWidget*> stops;
    QWidget* widget = from;
    do {
        // isAncestorOf is false for the widget itself, so the root needs its own test.
        if ((widget == root || root->isAncestorOf(widget)) && (widget->focusPolicy() & Qt::TabFocus)) stops << widget;
        // The focus chain is a ring, so the walk comes back to `from`, which the do loop has
        // already examined once.
        widget = widget->nextInFocusChain();
    } while (widget && widget != from);
    return stops;
}

QList<QWidget*> tabStopsInLayoutOrder(QWidget* root)
{
    QList<QWidget*> stops;
    // The root is not listed itself, and without a layout the list is empty.
    if (root->layout()) collectLayout(root->layout(), stops);
    return stops;
}

void chainTabStopsInLayoutOrder(QWidget* root, QWidget* anchor)
{
    chainTabStops(tabStopsInLayoutOrder(root), anchor);
}

void keepTabStopsInLayoutOrder(QWidget* root, QWidget* anchor)
{
    new TabOrderKeeper(root, anchor);
}

}  // namespace tessaly
