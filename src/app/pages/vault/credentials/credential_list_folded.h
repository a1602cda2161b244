#pragma once

#include <optional>
#include <string>

#include <QListView>
#include <QWidget>

namespace tessaly {

class CredentialListModel;
class RebuildSubscriber;

// The folder tree of the current vault (or of its trash) as one lazily drawn list: folders fold
// and unfold on a click, a credential's tile opens on a click and closes the one open before.
// Rows are painted; only the open tile is a widget.
class CredentialListFolded : public QWidget {
    Q_OBJECT
public:
    explicit CredentialListFolded(bool isInTrash, QWidget* parent = nullptr);

    bool isInTrash() const noexcept { return m_isInTrash; }
    const std::optional<std::string>& expandedCredentialId() const noexcept { return m_expandedId; }
    QListView* view() const { return m_view; }
    CredentialListModel* model() const { return m_model; }

    // What a click at these places does, for keyboard users and tests alike.
    void tapRow(int row);
    void openRowMenu(int row);
    void toggleRowSelection(int row);
    // Where the row's menu button or checkbox sits, in the view's viewport.
    QRect rowMenuRect(int row) const;

    // Rebuilds at once rather than at the next turn.
    void rebuild();

private:
    void showOpenTile();

    bool m_isInTrash;
    std::optional<std::string> m_expandedId;
    QListView* m_view;
    CredentialListModel* m_model;
    RebuildSubscriber* m_subscriber;
};

}  // namespace tessaly
