#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>
#include <qcorotask.h>

#include "app/pages/contacts/contact_rules.h"
#include "model/views/trusted_contact_state.h"

class QComboBox;
class QToolButton;
class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;
class TessalySpeedDialChild;

// One trusted contact: its name, the backups held either way, and a menu running every operation
// on it.
class TrustedContactTile : public QWidget {
    Q_OBJECT
public:
    TrustedContactTile(TrustedContactState contact, int index, QWidget* parent = nullptr);

    const TrustedContactState& contact() const { return m_contact; }
    QToolButton* menuButton() const { return m_menuButton; }

    void onInitBackupPressed();
    void onCancelDataBackupPressed();
    void onCancelMasterPasswordBackupPressed();
    void onGenerateDataBackupCodePressed();
    void onGenerateMasterPasswordBackupCodePressed();
    void onReinvitePressed();
    void onEditPressed();
    void onDeletePressed();
    void onSendBackupOfMyMasterPasswordToTrustedContact();

    void run(ContactTileAction action);

private:
    void fillMenu();
    // What must still be shown for a question to be asked or a page opened: the list holding the
    // tile (rebuilt tiles are new widgets), or the tile alone.
    QWidget* mountedOwner();

    TrustedContactState m_contact;
    QToolButton* m_menuButton;
};

// The contacts tab of a personal vault: what trusted contacts are for, the backup warnings, one
// tile per contact, and the speed dial that adds one.
class ContactListView : public QWidget {
    Q_OBJECT
public:
    explicit ContactListView(QWidget* parent = nullptr);

    void setSpeedDialOpen(bool open);
    bool isSpeedDialOpen() const { return m_speedDialOpen; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeSpeedDial();

    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_column;
    QToolButton* m_speedDial;
    std::vector<TessalySpeedDialChild*> m_speedDialChildren;
    bool m_speedDialOpen = false;
};

// The content of the "Select a contact" dialog: a drop-down of the contacts' names, nothing chosen
// at first.
class TrustedContactPicker : public QWidget {
    Q_OBJECT
public:
    explicit TrustedContactPicker(std::vector<TrustedContactState> contacts, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    std::optional<std::string> selectedId() const;

signals:
    void selectionChanged();

private:
    std::vector<TrustedContactState> m_contacts;
    QComboBox* m_combo;
};

// The chosen contact's identifier, or nothing when cancelled.
QCoro::Task<std::optional<std::string>> showTrustedContactPicker(QWidget* context,
                                                                 std::vector<TrustedContactState> contacts);

// Puts the contact list in the contacts tab.
void installContactPages();

}  // namespace tessaly
