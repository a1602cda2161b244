#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

class QVBoxLayout;
class QToolButton;

namespace tessaly {

class RebuildSubscriber;

enum class PersoContactAction { exclude, leave, makeOwner, makeNotOwner };

// "PersoContactAction.exclude".
std::string toString(PersoContactAction action);

struct PersoContactMenuEntry {
    // None for a divider.
    std::optional<PersoContactAction> action;
    bool enabled = true;

    friend bool operator==(const PersoContactMenuEntry&, const PersoContactMenuEntry&) = default;
};

// A recipient row's menu; empty when the row shows no menu button.
std::vector<PersoContactMenuEntry> persoContactMenu(bool iAmOwner, bool iAmOnlyOwner, bool recipientIsOwner, bool isMine);
QString persoContactActionLabel(PersoContactAction action);

// Who can open one personal shared vault, and what its owners can change about it.
class PersoSharedVaultInfosScreen : public QWidget {
    Q_OBJECT
public:
    PersoSharedVaultInfosScreen(std::string elementId, QString displayName, QWidget* parent = nullptr);

    void onAddRecipientPressed();
    void onMakeOwnerPressed(std::int64_t recipientIndex, QString recipientName);
    void onRemoveOwnershipPressed(std::int64_t recipientIndex, QString recipientName);
    void excludeRecipient(std::int64_t recipientIndex, QString recipientName);
    void leaveSharedZone();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeAddButton();

    std::string m_elementId;
    QString m_displayName;
    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_rows;
    QToolButton* m_addRecipient;
    std::optional<std::int64_t> m_myIndex;
};

// Opens the accesses page of an element of the current personal vault.
void openPersoSharedVaultInfos(const std::string& elementId, const QString& displayName);

}  // namespace tessaly
