#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <qcorotask.h>

namespace tessaly {

class BannerContainer;
class LoadingOverlay;
class Navigator;
class NavigationBreadcrumbs;
class RouteStackMonitor;
class ToastHost;

// The app's single top-level window. Its frame, from outside in: the integrity wrapper, the
// toasts (above everything), the loading veil, the banners, then the page navigator.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the root page and the frame around it (the start-up sequence calls it once).
    void showApp(QWidget* rootPage);
    // Shows the start-up error screen instead of the app.
    void showStartError(QWidget* errorPage);

    Navigator* navigator() const { return m_navigator; }
    LoadingOverlay* loadingOverlay() const { return m_overlay; }
    BannerContainer* banners() const { return m_banners; }

    // What the close button does, unless quitting: hide with a tray, minimise without.
    void setHideOnClose(std::function<bool()> hasTray) { m_hasTray = std::move(hasTray); }
    // Really closes the window and ends the app (also Ctrl+Q, since a desktop without a tray
    // host offers no other way out), once the quit guard, when set, answered true.
    void quit();
    // Asked before the app ends; false keeps it running. One question at a time.
    void setQuitGuard(std::function<QCoro::Task<bool>()> guard) { m_quitGuard = std::move(guard); }

signals:
    // The window really closed: the app ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Navigator* m_navigator = nullptr;
    LoadingOverlay* m_overlay = nullptr;
    BannerContainer* m_banners = nullptr;
    ToastHost* m_toasts = nullptr;
    std::unique_ptr<RouteStackMonitor> m_routeMonitor;
    std::unique_ptr<NavigationBreadcrumbs> m_breadcrumbs;
    QCoro::Task<> askThenQuit();

    std::function<bool()> m_hasTray;
    std::function<QCoro::Task<bool>()> m_quitGuard;
    bool m_askingToQuit = false;
    bool m_quitting = false;
};

}  // namespace tessaly
