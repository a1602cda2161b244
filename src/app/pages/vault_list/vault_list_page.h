#pragma once

#include <functional>

#include <QPushButton>
#include <QWidget>

#include "model/vault_list/vault_public_description.h"
#include "state/vaults/initial_pro_vault.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// One vault of the list: its kind label, its name(s) and a menu whose one entry deletes it; a
// press anywhere else selects it.
class VaultTile : public QPushButton {
    Q_OBJECT
public:
    VaultTile(const VaultPublicDescription& description, std::function<void()> onSelect,
              std::function<void()> onDelete, QWidget* parent = nullptr);
};

// The vault tiles in the vault list's order, or the welcome sentence when there is none.
class VaultListView : public QWidget {
    Q_OBJECT
public:
    explicit VaultListView(QWidget* parent = nullptr);

    void onSelectVault(VaultPublicDescription description, bool shouldSuggestBiometry);
    void onDeleteVaultPressed(VaultPublicDescription description);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitTileMargins();

    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_column;
    // A professional vault whose set-up just ended is unlocked from here (its first password).
    InitialProVault m_initialProVault;
};

// The app's home page: the maker's logo, the vaults, "Add a vault" and the welcome picture.
class VaultListScreen : public QWidget {
    Q_OBJECT
public:
    explicit VaultListScreen(QWidget* parent = nullptr);

protected:
    // The page stays for the whole run: it follows a change of language.
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeToolRow();

    QPushButton* m_add;
    QWidget* m_toolRow;
};

// Opens the page of the current vault above the vault list (also after a browser's unlock).
void pushVaultPage(bool shouldPromptPasswordSetup, bool shouldSuggestBiometry);

}  // namespace tessaly

namespace tessaly {

// Hands the shell what the vault pages provide: the browser's unlock flow and its vault page, and
// the closing of a shown password dialog.
void installVaultPages();

}  // namespace tessaly
