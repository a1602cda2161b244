#pragma once

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QStackedWidget>
#include <qcorotask.h>

namespace tessaly {

// Told of the navigator's page changes; a page's route name is its object name.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(QWidget* route, QWidget* previousRoute) = 0;
    virtual void didPop(QWidget* route, QWidget* previousRoute) = 0;
    virtual void didReplace(QWidget* newRoute, QWidget* oldRoute) = 0;
};

// Completes a pushed page's typed result: once, with the value the page popped with, or with
// nothing when the page left another way.
class RouteResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void complete(std::any value);
    bool isCompleted() const { return m_completed; }
    const std::any& value() const { return m_value; }

signals:
    void completed();

private:
    std::any m_value;
    bool m_completed = false;
};

// The app's page stack. The bottom page (the vault list) stays for the whole run; pages above it
// are owned by the navigator and deleted when they leave.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The shell's navigator, or nullptr.
    static Navigator* root();
    static void setRoot(Navigator* navigator);

    void addObserver(NavigatorObserver* observer) { m_observers.push_back(observer); }

    void push(QWidget* page);
    // Pushes a page and waits until it leaves: the value it popped with, or nothing.
    template <class R>
    QCoro::Task<std::optional<R>> pushForResult(QWidget* page);
    // Pops the top page, which completes its result with `value` (nothing when empty). The last
    // page too: the route monitor then reports.
    void pop(std::any value = {});
    // The user's back action: refused while something (the loading veil) blocks it.
    bool maybePop();
    void setPopBlocker(std::function<bool()> blocked) { m_popBlocked = std::move(blocked); }
    const std::function<bool()>& popBlocker() const { return m_popBlocked; }
    // While `page` is on top, the back action runs `onBack` from the event loop instead of
    // popping; the pop blocker keeps precedence.
    void interceptBack(QWidget* page, std::function<void()> onBack);
    void popToRoot();
    // Replaces every page above the root with `page`.
    void replaceAboveRoot(QWidget* page);
    // Removes a page wherever it stands, without notifying the observers.
    void removePage(QWidget* page);

    bool isMounted(const QWidget* page) const;
    QWidget* top() const;
    int depth() const { return static_cast<int>(m_pages.size()); }

    // The page shown's alone: a page below, laid out for the width the window had (a tab bar with
    // its full labels), would otherwise keep the window from narrowing while it is hidden.
    QSize minimumSizeHint() const override;

private:
    void mount(QWidget* page);
    void showPage(QWidget* page, QWidget* chosen);
    RouteResult* pushWithResult(QWidget* page);
    void drop(QWidget* page, std::any value);

    struct Entry {
        QPointer<QWidget> page;
        QPointer<RouteResult> result;
    };
    std::vector<Entry> m_pages;
    std::vector<NavigatorObserver*> m_observers;
    std::function<bool()> m_popBlocked;
    struct BackInterceptor {
        QPointer<QWidget> page;
        std::function<void()> onBack;
    };
    std::vector<BackInterceptor> m_backInterceptors;
};

QCoro::Task<std::any> awaitRouteResult(QPointer<RouteResult> result);

template <class R>
QCoro::Task<std::optional<R>> Navigator::pushForResult(QWidget* page)
{
    const std::any value = co_await awaitRouteResult(pushWithResult(page));
    if (const R* typed = std::any_cast<R>(&value)) co_return *typed;
    co_return std::nullopt;
}

}  // namespace tessaly
