#pragma once

// The keyboard's walk through a window: the stops Tab visits, and whether each one shows that it
// holds the focus.
#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tessaly::testing {

// A stop as a failure message names it: its class and object name.
inline QString stopName(const QWidget* stop)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(stop->metaObject()->className()), stop->objectName());
}

// How many pixels of `stop`, as its window shows it, change when the focus goes from `elsewhere`
// to it.
inline int pixelsTellingTheFocus(QWidget* stop, QWidget* elsewhere)
{
    for (QWidget* parent = stop->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) scroll->ensureWidgetVisible(stop, 0, 0);
    }
    QWidget* window = stop->window();
    elsewhere->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QRect area(stop->mapTo(window, QPoint(0, 0)), stop->size());
    const QImage plain = window->grab(area).toImage();
    stop->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage focused = window->grab(area).toImage();
    if (focused.size() != plain.size()) return focused.width() * focused.height();
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) changed += focused.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
    }
    return changed;
}

// The stops Tab visits in `window`, made the active window, from what holds its focus (its first
// stop when nothing does), once round; for each one that shows nothing of the focus (fewer changed
// pixels than its shorter side: a text caret's blink is no focus frame), its name. `stops`
// receives every stop's name, in order.
inline QStringList stopsShowingNoFocus(QWidget* window, QStringList* stops = nullptr, int limit = 120)
{
    QStringList silent;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return {QStringLiteral("the window is not active")};
    QWidget* first = QApplication::focusWidget();
    if (!first) {
        QTest::keyClick(window, Qt::Key_Tab);
        first = QApplication::focusWidget();
    }
    if (!first) return {QStringLiteral("no stop holds the focus")};
    QList<QPointer<QWidget>> chain;
    for (QWidget* stop = first; stop && !chain.contains(stop) && chain.size() < limit;) {
        chain << stop;
        if (stops) *stops << stopName(stop);
        QTest::keyClick(stop, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == stop) {
            silent << QStringLiteral("%1 keeps Tab").arg(stopName(stop));
            break;
        }
        stop = next;
    }
    // Each stop drawn as the focus comes to it from a stop that neither holds it nor lies in it.
    for (const QPointer<QWidget>& stop : chain) {
        if (!stop) continue;
        QWidget* elsewhere = nullptr;
        for (const QPointer<QWidget>& other : chain) {
            if (other && other != stop && !other->isAncestorOf(stop) && !stop->isAncestorOf(other)) {
                elsewhere = other;
                break;
            }
        }
        if (!elsewhere) continue;
        const int changed = pixelsTellingTheFocus(stop, elsewhere);
        if (changed < std::min(stop->width(), stop->height()))
            silent << QStringLiteral("%1 (%2 pixels)").arg(stopName(stop)).arg(changed);
    }
    return silent;
}

}  // namespace tessaly::testing
