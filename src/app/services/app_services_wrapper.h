#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include "ui/rebuild/rebuild_subscriber.h"

class QSystemTrayIcon;
class QMenu;

namespace tessaly {

class MainWindow;

// The services of the update and urgent-message stories, installed once those stories exist;
// the wrapper runs without them.
struct AppServiceHooks {
    // Checks at once then periodically; calls back with current, expected version and blocking.
    std::function<void(std::function<void(QString, QString, bool)> onUpdate)> checkForAdvertizedAppUpdates;
    std::function<void()> stopCheckingForAppUpdates;
    std::function<void()> launchEmergencyMessagePeriodicFetch;
    std::function<void()> pauseEmergencyMessagePeriodicFetch;
    // Follows the current vault's self-clearing clipboard preference.
    std::function<void()> useVaultClipboardPreference;
};
AppServiceHooks& appServiceHooks();

// The tray icon: "Tessaly by Quorvel", a click shows the window, its menu has "Quit". Created
// only where a tray host exists.
class SystemTrayService : public QObject {
    Q_OBJECT
public:
    explicit SystemTrayService(MainWindow* window);
    ~SystemTrayService() override;

    bool hasTray() const { return m_icon != nullptr; }
    QSystemTrayIcon* icon() const { return m_icon; }

    static constexpr const char* kIconFile = "assets/app_icon.ico";

private:
    QPointer<MainWindow> m_window;
    QSystemTrayIcon* m_icon = nullptr;
    std::unique_ptr<QMenu> m_menu;
};

// The one-time question of the biometric key migration: a dark layer over the whole window
// (above the loading veil) with a centred alert.
class MigrationConfirmationOverlay : public QWidget {
    Q_OBJECT
public:
    MigrationConfirmationOverlay(QWidget* window, const QString& vaultName);

    // The message with the first occurrence of the vault name in bold, everything escaped.
    static QString messageMarkup(const QString& vaultName);

signals:
    void answered(bool confirmed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The save dialog of exports, window-modal over `parent`: the chosen path, with the extension
// added when the user left it out, or nothing when cancelled.
QCoro::Task<std::optional<std::string>> saveFileDialog(QPointer<QWidget> parent, std::string title,
                                                       std::string fileName, std::string extension);

// The app-wide services around every page, installed once per run: tray and close behaviour,
// browser lock and unlock requests, what a lock closes, version check, clipboard preference,
// urgent-message polling while the window is visible, and the biometric key migration.
class AppServicesWrapper : public QObject {
    Q_OBJECT
public:
    explicit AppServicesWrapper(MainWindow* window);
    ~AppServicesWrapper() override;

    SystemTrayService& tray() { return *m_tray; }
    MigrationConfirmationOverlay* pendingMigrationQuestion() const { return m_question; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void nameRootFolder();
    void followVisibility();
    QCoro::Task<bool> askMigration(std::int64_t vaultIndex);

    QPointer<MainWindow> m_window;
    std::unique_ptr<SystemTrayService> m_tray;
    RebuildSubscriber m_visibility;
    std::optional<bool> m_lastVisible;
    QPointer<MigrationConfirmationOverlay> m_question;
};

}  // namespace tessaly
