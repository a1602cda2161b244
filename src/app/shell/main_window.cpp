/*
 * Builds the top-level window and decides what closing it means. showApp puts the navigator inside
 * the banners, a frame and the integrity wrapper, then pushes the root page. quit sets m_quitting,
 * after askThenQuit if there is a guard, and closeEvent reads that flag to tell a real end from a
 * click on the close button, which hides or minimises the window once setHideOnClose has supplied
 * its check.
 */
#include "app/shell/main_window.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/shell/navigator.h"
#include "app/shell/route_stack_monitor.h"
#include "state/app/loading_state.h"
#include "ui/desktop/keyboard_conventions.h"
#include "ui/widgets/banners/emergency_message_banner.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/misc/jailbreak_warning.h"
#include "ui/widgets/toasts/toast_host.h"

namespace tessaly {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tessaly"));
    resize(1100, 720);
    m_toasts = new ToastHost(this);
    installKeyboardConventions();
    auto* quitShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quitShortcut->setContext(Qt::ApplicationShortcut);
    connect(quitShortcut, &QShortcut::activated, this, &MainWindow::quit);
}

MainWindow::~MainWindow()
{
    // Cleared before the pages are deleted, so that code woken by their end finds no root
    // navigator.
    if (Navigator::root() == m_navigator) Navigator::setRoot(nullptr);
    delete m_toasts;
    // The pages go before the observers that follow them.
    delete takeCentralWidget();
}

void MainWindow::showApp(QWidget* rootPage)
{
    m_navigator = new Navigator;
    m_routeMonitor = std::make_unique<RouteStackMonitor>();
    m_breadcrumbs = std::make_unique<NavigationBreadcrumbs>();
    // Added before the root page is pushed, so that both observers see it too.
    m_navigator->addObserver(m_routeMonitor.get());
    m_navigator->addObserver(m_breadcrumbs.get());
    // Holds back maybePop while the app is loading; pop and popToRoot do not ask.
    m_navigator->setPopBlocker([] { return loadingStateNotifier().value().isLoading; });
    m_banners = new BannerContainer(m_navigator);
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("appFrame"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_banners);
    m_overlay = new LoadingOverlay(frame);
    setCentralWidget(new JailbreakWarning(frame));
    Navigator::setRoot(m_navigator);
    if (rootPage) m_navigator->push(rootPage);
}

void MainWindow::showStartError(QWidget* errorPage)
{
    setCentralWidget(errorPage);
}

void MainWindow::quit()
{
    if (m_quitGuard) {
        if (!m_askingToQuit) askThenQuit();
        return;
    }
    m_quitting = true;
    close();
}

QCoro::Task<> MainWindow::askThenQuit()
{
    m_askingToQuit = true;
    QPointer<MainWindow> self(this);
    // A copy, since setQuitGuard may replace the member while the answer is awaited.
    const std::function<QCoro::Task<bool>()> guard = m_quitGuard;
    const bool confirmed = co_await guard();
    // The window may have been deleted during the wait; its members must not be touched then.
    if (!self) co_return;
    m_askingToQuit = false;
    if (!confirmed) co_return;
    // Without the flag, closeEvent could hide the window instead of closing it.
    m_quitting = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_quitting || !m_hasTray) {
        QMainWindow::closeEvent(event);
        if (event->isAccepted()) emit closed();
        return;
    }
    // The app keeps running: hidden in the tray when there is one, minimised otherwise (a
    // desktop without a tray host would leave no way back to a hidden window).
    event->ignore();
    if (m_hasTray()) hide();
    else showMinimized();
}

}  // namespace tessaly
