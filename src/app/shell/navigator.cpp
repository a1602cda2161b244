#include "app/shell/navigator.h"

#include <QTimer>
#include <qcorosignal.h>

namespace tessaly {

namespace {
QPointer<Navigator> rootNavigator;
}  // namespace

// A page chooses the field that takes the keys as it is built. The stack alone would hand them to
// the first control of the page when they were on the page it leaves, and leave them nowhere when
// they were nowhere, as after a click on a tile or a button that takes no focus.
void Navigator::showPage(QWidget* page, QWidget* chosen)
{
    setCurrentWidget(page);
    // The window's least size is now this page's.
    updateGeometry();
    if (chosen && page->isAncestorOf(chosen)) chosen->setFocus();
}

void Navigator::mount(QWidget* page)
{
    QPointer<QWidget> chosen = page->focusWidget();  // forgotten as the page joins the stack
    addWidget(page);
    showPage(page, chosen);
}

void RouteResult::complete(std::any value)
{
    if (m_completed) return;
    m_completed = true;
    m_value = std::move(value);
    emit completed();
}

QCoro::Task<std::any> awaitRouteResult(QPointer<RouteResult> result)
{
    if (!result) co_return std::any();
    if (!result->isCompleted()) co_await qCoro(result.data(), &RouteResult::completed);
    std::any value = result ? result->value() : std::any();
    if (result) result->deleteLater();
    co_return value;
}

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator()
{
    // Waiting callers get nothing rather than waiting for ever.
    for (Entry& entry : m_pages) {
        if (entry.result) entry.result->complete({});
    }
    if (rootNavigator == this) rootNavigator = nullptr;
}

QSize Navigator::minimumSizeHint() const
{
    const QWidget* page = currentWidget();
    if (!page) return QStackedWidget::minimumSizeHint();
    return page->minimumSizeHint().expandedTo(page->minimumSize()).grownBy(contentsMargins());
}

Navigator* Navigator::root()
{
    return rootNavigator;
}

void Navigator::setRoot(Navigator* navigator)
{
    rootNavigator = navigator;
}

void Navigator::push(QWidget* page)
{
    pushWithResult(page);
}

RouteResult* Navigator::pushWithResult(QWidget* page)
{
    QWidget* previous = top();
    auto* result = new RouteResult(this);
    m_pages.push_back({page, result});
    mount(page);
    for (NavigatorObserver* observer : m_observers) observer->didPush(page, previous);
    return result;
}

void Navigator::drop(QWidget* page, std::any value)
{
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (it->page != page) continue;
        QPointer<RouteResult> result = it->result;
        m_pages.erase(it);
        // The page below shows before this one leaves: gone first, it would hand the keys to
        // the first field below, not to the one that had them.
        if (QWidget* now = top(); now && now != currentWidget()) showPage(now, now->focusWidget());
        if (page) {
            removeWidget(page);
            page->hide();
            page->deleteLater();
        }
        if (result) result->complete(std::move(value));
        return;
    }
}

void Navigator::pop(std::any value)
{
    if (m_pages.empty()) return;
    QWidget* page = m_pages.back().page;
    QWidget* below = m_pages.size() > 1 ? m_pages[m_pages.size() - 2].page.data() : nullptr;
    drop(page, std::move(value));
    for (NavigatorObserver* observer : m_observers) observer->didPop(page, below);
}

bool Navigator::maybePop()
{
    if (m_pages.size() <= 1 || (m_popBlocked && m_popBlocked())) return false;
    QWidget* page = top();
    for (const BackInterceptor& interceptor : m_backInterceptors) {
        if (interceptor.page == page) {
            QTimer::singleShot(0, page, interceptor.onBack);
            return false;
        }
    }
    pop();
    return true;
}

void Navigator::popToRoot()
{
    while (m_pages.size() > 1) pop();
}

void Navigator::replaceAboveRoot(QWidget* page)
{
    while (m_pages.size() > 2) pop();
    if (m_pages.size() < 2) {
        push(page);
        return;
    }
    QWidget* old = m_pages.back().page;
    drop(old, {});
    auto* result = new RouteResult(this);
    m_pages.push_back({page, result});
    mount(page);
    for (NavigatorObserver* observer : m_observers) observer->didReplace(page, old);
}

void Navigator::removePage(QWidget* page)
{
    drop(page, {});
}

bool Navigator::isMounted(const QWidget* page) const
{
    for (const Entry& entry : m_pages) {
        if (entry.page == page) return true;
    }
    return false;
}

QWidget* Navigator::top() const
{
    return m_pages.empty() ? nullptr : m_pages.back().page.data();
}

void Navigator::interceptBack(QWidget* page, std::function<void()> onBack)
{
    std::erase_if(m_backInterceptors, [](const BackInterceptor& interceptor) { return !interceptor.page; });
    m_backInterceptors.push_back({page, std::move(onBack)});
}

}  // namespace tessaly
