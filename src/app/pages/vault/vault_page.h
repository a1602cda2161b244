#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "app/pages/vault/vault_tabs.h"
#include "state/vaults/current_vault.h"

class QHBoxLayout;
class QTimer;

namespace tessaly {

class AutolockWithTimer;
class RebuildSubscriber;
class TabNav;

// The page of the current vault: its kind and name, the synchronisation and the lock, the tab bar
// and the active tab. It synchronises the vault when it opens, may propose a master password, and
// returns to the vault list once its vault stops being current (lock, auto-lock, elsewhere).
class VaultScreen : public QWidget {
    Q_OBJECT
public:
    VaultScreen(bool shouldPromptPasswordSetup, bool shouldSuggestBiometry, QWidget* parent = nullptr);
    ~VaultScreen() override;

    // The user's lock: nothing while the vault synchronises; else the vault list shows and the
    // vault locks (the app restarts).
    void doLogout();
    // A forced synchronisation; a failure shows an error toast.
    void onForceSync();

    VaultTab activeTab() const noexcept { return m_activeTab; }
    void setActiveTab(VaultTab tab);

    // The period of the watch for a vanished vault; tests shorten it.
    static void setVanishedVaultTimeScale(double scale);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildBody(const CurrentVault& vault);
    void rebuildNav(const CurrentVault& vault);
    // Tab goes through the bar, the notices and the tabs in their order, then into the content.
    void chainStopsAboveContent();
    void clearPage();
    void watchVanishedVault(bool vanished);
    void runEntryEffects();
    void addPasswordPrompt();
    void updateLockGap();
    // The vault's names beside its kind when the bar has room for them, else below.
    void placeVaultNames();

    RebuildSubscriber* m_subscriber;
    RebuildSubscriber* m_navSubscriber;
    QTimer* m_vanishedWatch;
    // Armed while the window is hidden; its end cancels the vault's timer.
    std::unique_ptr<AutolockWithTimer> m_autolock;
    // The navigator's blocker before this page put its own; given back when the page goes.
    QWidget* m_appBar = nullptr;
    QHBoxLayout* m_barRow = nullptr;
    QWidget* m_vaultNames = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_navHolder = nullptr;
    QWidget* m_content = nullptr;
    std::optional<CurrentVault> m_shownVault;
    QString m_shownTitle;
    QString m_shownSubtitle;
    VaultTab m_activeTab = VaultTab::credentials;
    bool m_shouldPromptPasswordSetup;
    bool m_entered = false;
    bool m_selectionBarShown = false;
    bool m_biometrySuggested = false;
};

}  // namespace tessaly
