/*
 * Keeps its own list of the pages announced by the navigator and reports an error when a pop
 * leaves that list empty; a second observer passes page changes on as pairs of names. A push
 * appends and arms the report, while pops and replacements copy the names first, change the list
 * and then run the check. Names are stored on arrival, so the check can still list them after the
 * entries are gone.
 */
#include "app/shell/route_stack_monitor.h"

#include <stdexcept>

#include <boost/json/array.hpp>

#include "core/error_reporter_interface.h"
#include "platform/errors/error_reporter.h"

namespace tessaly {

namespace {
QString routeName(const QWidget* route)
{
    return route ? route->objectName() : QString();
}
}  // namespace

std::vector<QString> RouteStackMonitor::snapshot() const
{
    std::vector<QString> names;
    for (const Seen& seen : m_routes) names.push_back(seen.name);
    return names;
}

void RouteStackMonitor::forget(const QWidget* route)
{
    // Matches by address alone and never dereferences the stored pointer. A page that is not in
    // the list changes nothing.
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->route == route) {
            m_routes.erase(it);
            return;
        }
    }
}

void RouteStackMonitor::didPush(QWidget* route, QWidget*)
{
    m_seenPush = true;
    m_reported = false;
    m_routes.push_back({route, routeName(route)});
}

void RouteStackMonitor::didPop(QWidget* route, QWidget* previousRoute)
{
    // Taken before the removal, because the report shows the stack as it was: popping a lone page
    // named "home" gives ["home"], not an empty list.
    const std::vector<QString> before = snapshot();
    forget(route);
    check("didPop", before, previousRoute, routeName(previousRoute));
}

void RouteStackMonitor::didReplace(QWidget* newRoute, QWidget* oldRoute)
{
    const std::vector<QString> before = snapshot();
    if (oldRoute) forget(oldRoute);
    m_routes.push_back({newRoute, routeName(newRoute)});
    check("didReplace", before, oldRoute, routeName(oldRoute));
}

void RouteStackMonitor::check(const char* trigger, const std::vector<QString>& before, const QWidget* previous,
                              const QString& previousName)
{
    if (!m_routes.empty() || !m_seenPush || m_reported) return;
    m_reported = true;
    boost::json::array stack;
    for (const QString& name : before) {
        // A page without a name becomes a JSON null, which keeps its position and the depth of the
        // stack visible.
        if (name.isEmpty()) stack.emplace_back(nullptr);
        else stack.emplace_back(name.toStdString());
    }
    boost::json::object hints{{"trigger", trigger}, {"stackBefore", std::move(stack)}};
    if (previous && !previousName.isEmpty()) hints["previousRoute"] = previousName.toStdString();
    errorReporter().reportException(std::make_exception_ptr(std::logic_error("Navigator stack became empty")),
                                    "RouteStackMonitor", hints);
}

namespace {
void breadcrumb(const QWidget* from, const QWidget* to)
{
    // Without a registered reporter the page change is simply dropped.
    if (ErrorReporter* reporter = registeredErrorReporter()) {
        reporter->navigatorObserver()(routeName(from).toStdString(), routeName(to).toStdString());
    }
}
}  // namespace

void NavigationBreadcrumbs::didPush(QWidget* route, QWidget* previousRoute)
{
    breadcrumb(previousRoute, route);
}

void NavigationBreadcrumbs::didPop(QWidget* route, QWidget* previousRoute)
{
    // On a pop the leaving page is the origin and the page below it the destination, the reverse
    // of a push.
    breadcrumb(route, previousRoute);
}

void NavigationBreadcrumbs::didReplace(QWidget* newRoute, QWidget* oldRoute)
{
    breadcrumb(oldRoute, newRoute);
}

}  // namespace tessaly
