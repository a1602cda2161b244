#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractListModel>
#include <QString>

#include "app/pages/vault/credentials/credential_menus.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "state/engine/subscriber.h"

namespace tessaly {

class CredentialElementState;
class FolderForDisplay;

// One row of the folded credential list, with what drawing and clicking it need.
struct CredentialListRow {
    enum class Kind { folder, credential, empty };

    Kind kind = Kind::empty;
    std::shared_ptr<const CredentialElementState> element;
    int depth = 0;
    bool isFolded = false;
    bool isForcedUnfolded = false;
    // A credential's tile shows its content.
    bool isOpen = false;
    // "Deleted on: ... - /path" of a top-level row of the trash; empty elsewhere.
    QString trashDetails;
    CredentialRowMenu credentialMenu = CredentialRowMenu::none;
    FolderRowMenu folderMenu = FolderRowMenu::none;
    bool canSelect = false;
};

// The rows of one build of the list: built from the flat rows of the tree, the tile that is open
// and whether the list shows the trash. With a subscriber the list follows the user's levels in
// shared vaults, which its menus and check boxes depend on.
std::vector<CredentialListRow> makeCredentialListRows(const std::vector<CredentialElementWithDepthAndFoldState>& rows,
                                                      const std::optional<std::string>& expandedId, bool isInTrash,
                                                      Subscriber* subscriber = nullptr);

// The folded list's rows for a QListView; every row's display text is the element's name.
class CredentialListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ElementIdRole = Qt::UserRole + 1, KindRole, DepthRole, OpenRole, FoldedRole };

    explicit CredentialListModel(QObject* parent = nullptr);

    void setRows(std::vector<CredentialListRow> rows);
    const CredentialListRow& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row of that element, or -1.
    int rowOf(const std::string& elementId) const;

private:
    std::vector<CredentialListRow> m_rows;
    std::unordered_map<std::string, int> m_rowOfId;
};

}  // namespace tessaly
