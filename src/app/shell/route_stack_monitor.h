#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/shell/navigator.h"

namespace tessaly {

// Reports once ("Navigator stack became empty", context "RouteStackMonitor") when the page stack
// becomes empty after a push; nothing more until the next push. Removals are not followed.
class RouteStackMonitor : public NavigatorObserver {
public:
    void didPush(QWidget* route, QWidget* previousRoute) override;
    void didPop(QWidget* route, QWidget* previousRoute) override;
    void didReplace(QWidget* newRoute, QWidget* oldRoute) override;

private:
    struct Seen {
        const QWidget* route;
        QString name;
    };
    std::vector<QString> snapshot() const;
    void forget(const QWidget* route);
    void check(const char* trigger, const std::vector<QString>& before, const QWidget* previous,
               const QString& previousName);

    std::vector<Seen> m_routes;
    bool m_seenPush = false;
    bool m_reported = false;
};

// Leaves a breadcrumb of every page change with the app's error reporter.
class NavigationBreadcrumbs : public NavigatorObserver {
public:
    void didPush(QWidget* route, QWidget* previousRoute) override;
    void didPop(QWidget* route, QWidget* previousRoute) override;
    void didReplace(QWidget* newRoute, QWidget* oldRoute) override;
};

}  // namespace tessaly
