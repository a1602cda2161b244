/*
 * Delays a callback until a window has been painted or a time limit has passed, whichever comes
 * first.
 */
#include "app/shell/first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace tessaly {

namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> then, std::chrono::milliseconds atLatest)
        : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(atLatest, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After the paint itself, which this event is still on its way to.
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire()
    {
        if (!m_then) return;
        // Moved to a local because the callback may delete the window, and this watcher with it.
        // Clearing the member makes further paints and the time limit do nothing.
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        then();
    }

    std::function<void()> m_then;
};

}  // namespace

void whenFirstPainted(QWidget* window, std::function<void()> then, std::chrono::milliseconds atLatest)
{
    new FirstPaintWatcher(window, std::move(then), atLatest);
}

}  // namespace tessaly
