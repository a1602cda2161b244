#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "model/pro/access_level.h"

class QVBoxLayout;

namespace tessaly {

class ProSharedVaultRecipientList;
class RebuildSubscriber;

// Who has access to one professional shared vault, grouped by level. An owner selects recipients
// and changes their level or excludes them, one by one or in bulk, and adds colleagues; anyone
// but the last owner may leave.
class ProSharedVaultInfosScreen : public QWidget {
    Q_OBJECT
public:
    // `elementId` is a shared folder's or shared credential's identifier ("sv<id>/...").
    ProSharedVaultInfosScreen(QString elementId, QString name, QWidget* parent = nullptr);
    ~ProSharedVaultInfosScreen() override;

    const std::vector<std::int64_t>& selection() const noexcept { return m_selection; }

    void onToggleRecipientSelect(std::int64_t recipientId, bool willBeSelected);
    void onChangeRecipientAccess(AccessLevel newAccessLevel, std::vector<std::int64_t> recipientIds);
    void onExcludeRecipient(std::vector<std::int64_t> recipientIds);
    void onPressEditRecipients();
    void leaveSharedZone();
    void onAddRecipientPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void reload();
    void afterChange();
    void placeAddButton();

    QString m_name;
    std::int64_t m_sharedVaultId;
    std::unique_ptr<ProSharedVaultRecipientList> m_list;
    std::function<void()> m_reload;
    std::vector<std::int64_t> m_selection;
    // From the last loaded list.
    std::vector<std::string> m_recipientEmails;
    std::optional<std::int64_t> m_ownRecipientId;
    bool m_isLastOwner = false;
    RebuildSubscriber* m_subscriber;
    QWidget* m_bar = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_addButton = nullptr;
};

// Pushes the accesses page of the shared folder or shared credential on the app's navigator: the
// access-management entry of a professional shared element's menu.
void openProSharedVaultInfosScreen(const QString& elementId, const QString& name);

}  // namespace tessaly
