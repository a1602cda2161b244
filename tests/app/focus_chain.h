#pragma once

// The keyboard's walk through a window: the stops Tab visits, and whether each one shows that it
// holds the focus.
#include <algorithm>
#include <cmath>
#include <string>

#include <QAbstractScrollArea>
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

#include "ui/theme/palette.h"

namespace tessaly::testing {

// A stop as a failure message names it: its class and object name.
inline QString stopName(const QWidget* stop)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(stop->metaObject()->className()), stop->objectName());
}

// WCAG's contrast ratio of two colours, from 1 (none) to 21 (black on white).
inline double contrastRatio(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether a pixel the focus changed shows it as the theme's ring does: in the ring's colour (the
// primary colour, or the navy it takes on the primary colour), or else with 3:1 contrast against
// what was there.
inline bool showsLikeTheRing(QRgb focused, QRgb plain)
{
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 && std::abs(qBlue(a) - qBlue(b)) <= 24;
    };
    return near(focused, palette::kPrimaryPurple) || near(focused, palette::kNavy) || contrastRatio(focused, plain) >= 3.0;
}

// How many pixels of `stop`, as its window shows it, change when the focus goes from `elsewhere`
// to it; `contrasting` receives how many of them show it as the theme's ring does.
inline int pixelsTellingTheFocus(QWidget* stop, QWidget* elsewhere, int* contrasting = nullptr)
{
    for (QWidget* parent = stop->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) scroll->ensureWidgetVisible(stop, 0, 0);
    }
    QWidget* window = stop->window();
    // The keyboard's focus scrolls what it reaches into sight, a click's does not: the stop is
    // drawn focused where Tab shows it, then unfocused at the same place.
    elsewhere->setFocus(Qt::TabFocusReason);
    stop->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QRect area(stop->mapTo(window, QPoint(0, 0)), stop->size());
    const QImage focused = window->grab(area).toImage();
    elsewhere->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    const QImage plain = window->grab(area).toImage();
    if (focused.size() != plain.size()) return focused.width() * focused.height();
    int changed = 0;
    int strong = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == plain.pixel(x, y)) continue;
            ++changed;
            if (showsLikeTheRing(focused.pixel(x, y), plain.pixel(x, y))) ++strong;
        }
    }
    if (contrasting) *contrasting = strong;
    return changed;
}

// The part of `widget` its window shows: its rectangle cut by every widget around it (a scrolling
// area's viewport hides what lies scrolled away).
inline QRect seenPart(const QWidget* widget)
{
    const QWidget* window = widget->window();
    QRect seen(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* around = widget->parentWidget(); around && around != window; around = around->parentWidget())
        seen &= QRect(around->mapTo(window, QPoint(0, 0)), around->size());
    return seen & window->rect();
}

// Whether the user sees where the focus went: the whole stop, when the area that scrolls it (its
// window when none does) is tall enough to show it; else its top and at least 24 pixels of it.
inline bool inSight(const QWidget* stop)
{
    const QWidget* window = stop->window();
    const QRect whole(stop->mapTo(window, QPoint(0, 0)), stop->size());
    const QRect seen = seenPart(stop);
    int room = window->height();
    for (const QWidget* around = stop->parentWidget(); around && around != window; around = around->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(around->parentWidget());
        if (area && area->viewport() == around) {
            room = around->height();
            break;
        }
    }
    if (whole.height() <= room) return seen == whole;
    return !seen.isEmpty() && seen.top() == whole.top() && seen.height() >= 24;
}

// The stops Tab visits in `window`, made the active window, from what holds its focus (its first
// stop when nothing does), once round. What keeps Tab, or a window that cannot be made active, is
// told in `problems`; `outOfSight` receives the stops that were out of sight once Tab reached them.
inline QList<QPointer<QWidget>> tabCycle(QWidget* window, QStringList* problems, int limit = 120,
                                         QStringList* outOfSight = nullptr)
{
    QList<QPointer<QWidget>> chain;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        *problems << QStringLiteral("the window is not active");
        return chain;
    }
    QWidget* first = QApplication::focusWidget();
    if (!first) {
        QTest::keyClick(window, Qt::Key_Tab);
        first = QApplication::focusWidget();
    }
    if (!first) {
        *problems << QStringLiteral("no stop holds the focus");
        return chain;
    }
    for (QWidget* stop = first; stop && !chain.contains(stop) && chain.size() < limit;) {
        chain << stop;
        QTest::keyClick(stop, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == stop) {
            *problems << QStringLiteral("%1 keeps Tab").arg(stopName(stop));
            break;
        }
        if (outOfSight && next) {
            // Scrolling and layouts run before the user looks.
            QCoreApplication::processEvents();
            if (!inSight(next)) *outOfSight << stopName(next);
        }
        stop = next;
    }
    return chain;
}

// The stops Tab visits in `window`, once round (see tabCycle); for each one that shows nothing of
// the focus (fewer changed pixels than its shorter side: a text caret's blink is no focus frame),
// its name. `stops` receives every stop's name, in order; `faint`, the names of those whose focus
// shows fainter than the theme's ring (fewer pixels changed as the ring changes them than its
// shorter side); `outOfSight`, those out of sight once Tab reached them.
inline QStringList stopsShowingNoFocus(QWidget* window, QStringList* stops = nullptr, int limit = 120,
                                       QStringList* faint = nullptr, QStringList* outOfSight = nullptr)
{
    QStringList silent;
    const QList<QPointer<QWidget>> chain = tabCycle(window, &silent, limit, outOfSight);
    if (stops) {
        for (const QPointer<QWidget>& stop : chain) *stops << (stop ? stopName(stop) : QStringLiteral("(gone)"));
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
        int contrasting = 0;
        const int changed = pixelsTellingTheFocus(stop, elsewhere, &contrasting);
        const int needed = std::min(stop->width(), stop->height());
        if (changed < needed) silent << QStringLiteral("%1 (%2 pixels)").arg(stopName(stop)).arg(changed);
        else if (faint && contrasting < needed) *faint << QStringLiteral("%1 (%2 of %3 pixels)").arg(stopName(stop)).arg(contrasting).arg(changed);
    }
    return silent;
}

// The steps of a Tab cycle that go against the order on screen (up, or left within a row), each as
// "from -> to". Once round a page, only the step from its last stop back to its first goes so. The
// window must show every stop without scrolling.
inline QStringList stepsAgainstScreenOrder(const QList<QPointer<QWidget>>& cycle)
{
    QStringList against;
    for (qsizetype i = 0; i < cycle.size(); ++i) {
        QWidget* from = cycle[i];
        QWidget* to = cycle[(i + 1) % cycle.size()];
        // What a stop holds (a row's switch) comes after it.
        if (!from || !to || from->isAncestorOf(to)) continue;
        const QRect a(from->mapTo(from->window(), QPoint(0, 0)), from->size());
        const QRect b(to->mapTo(to->window(), QPoint(0, 0)), to->size());
        const bool below = b.top() >= a.bottom();
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        if (below || (sameRow && b.left() >= a.right())) continue;
        against << QStringLiteral("%1 -> %2").arg(stopName(from), stopName(to));
    }
    return against;
}

// Tab once round `window` (see tabCycle): what went wrong on the way, the stops by name, and the
// steps against the order on screen (see stepsAgainstScreenOrder).
struct TabWalk {
    QStringList problems;
    QStringList stops;
    QStringList againstScreenOrder;

    // The steps against the screen's order, then the stops, for a failure message.
    std::string told() const
    {
        return (againstScreenOrder.join(QStringLiteral(", ")) + u'\n' + stops.join(QStringLiteral(", "))).toStdString();
    }
};

inline TabWalk walkTabOnce(QWidget* window)
{
    TabWalk walk;
    const QList<QPointer<QWidget>> cycle = tabCycle(window, &walk.problems);
    for (const QPointer<QWidget>& stop : cycle) walk.stops << (stop ? stopName(stop) : QString());
    walk.againstScreenOrder = stepsAgainstScreenOrder(cycle);
    return walk;
}

}  // namespace tessaly::testing
