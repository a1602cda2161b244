#pragma once

#include <cstdint>

#include <QWidget>

namespace tessaly {

class RebuildSubscriber;

// The page of an unlocked vault as far as this app has it: its name and the lock button, the
// master password proposal after a creation. It returns to the vault list when its vault stops
// being current.
class VaultScreen : public QWidget {
    Q_OBJECT
public:
    VaultScreen(bool shouldPromptPasswordSetup, bool shouldSuggestBiometry, QWidget* parent = nullptr);

    // The user's lock: the vault locks (the app restarts) and the vault list shows.
    void doLogout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void addPasswordPrompt();

    RebuildSubscriber* m_subscriber;
    bool m_shouldPromptPasswordSetup;
    bool m_prompted = false;
    bool m_hadVault = false;
};

}  // namespace tessaly
