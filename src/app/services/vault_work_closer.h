#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QObject>
#include <QPointer>

#include "state/engine/subscriber.h"
#include "state/vaults/current_vault.h"

namespace tessaly {

class MainWindow;

// What is open in a vault goes with it. Once the current vault stops being current (its lock, a
// removal), its dialogs end as dismissed, so that nothing typed in them is saved into a vault that
// is gone, the pages above the vault list leave, and, when anything was open, the user is told that
// the vault locked and what was open in it was closed without being saved. The dialogs of a vault
// are those opened while it was current.
class VaultWorkCloser : public QObject {
    Q_OBJECT
public:
    explicit VaultWorkCloser(MainWindow* window);

    // The notice, in the language in force.
    static QString noticeText();
    // Whether a lock of this run closed something open (the next run, after a restart, tells it).
    static bool closedOpenWorkThisRun();
    // The run before this one closed something open at the lock that restarted the app: the notice
    // shows once the services are installed.
    static void noteClosedByThePreviousRun();

private:
    void followCurrentVault();
    bool closeOpenWork();

    QPointer<MainWindow> m_window;
    Subscriber m_subscriber;
    std::optional<CurrentVault> m_current;
    // The dialogs open when the current vault became current: not its own.
    std::vector<QPointer<QDialog>> m_dialogsBefore;
};

}  // namespace tessaly
