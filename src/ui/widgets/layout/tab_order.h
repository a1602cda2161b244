#pragma once

#include <QList>

class QWidget;

namespace tessaly {

// The widgets under `root` that Tab may reach (hidden ones too: they show later where they lie), in
// the order their layouts place them on screen: a box from its start to its end, a grid row by row,
// a scroll area's content in its place. Widgets that no layout places are left out.
QList<QWidget*> tabStopsInLayoutOrder(QWidget* root);

// Chains `stops` in the order given, right after `anchor` when one is given.
void chainTabStops(const QList<QWidget*>& stops, QWidget* anchor = nullptr);

// The stops within `root` (itself included) in the order Tab now visits them, from `from` once
// round the window's chain.
QList<QWidget*> tabStopsInFocusChain(QWidget* root, QWidget* from);

// Chains those stops in that order, right after `anchor` when one is given, so that Tab follows
// what the user sees.
void chainTabStopsInLayoutOrder(QWidget* root, QWidget* anchor = nullptr);

// Chains them so whenever `root` shows or its layout changes: a widget added later (a field that
// comes with a menu entry, a card made again) takes its place on screen, not the end of the chain.
// An anchor is a stop that stands on screen just before `root` without holding it (an item view
// before the open item it shows).
void keepTabStopsInLayoutOrder(QWidget* root, QWidget* anchor = nullptr);

}  // namespace tessaly
