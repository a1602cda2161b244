#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QListView>
#include <QWidget>

class QLabel;
class QVBoxLayout;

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

protected:
    void changeEvent(QEvent* event) override;

private:
    // The control of the open tile that holds the keyboard's focus, found again in the tile made
    // anew.
    struct TileFocus;
    TileFocus tileFocus() const;
    void restoreTileFocus(const TileFocus& focus);
    void showOpenTile();
    void showOpenTile(const TileFocus& focus);

    bool m_isInTrash;
    std::optional<std::string> m_expandedId;
    QListView* m_view;
    CredentialListModel* m_model;
    RebuildSubscriber* m_subscriber;
};

// What a tab shows of its tree: the folded list while the tree has a row; else `emptyText`, or
// while a search or a filter narrows the tree, "No element matches your search". Follows the tree,
// the search and the filter, and tells its owner after each rebuild.
class CredentialListArea : public QWidget {
    Q_OBJECT
public:
    // `emptyText` (in the current language) is shown italic, with that object name and alignment.
    CredentialListArea(bool isInTrash, std::function<QString()> emptyText, QString emptyName,
                       Qt::Alignment emptyAlignment, QWidget* parent = nullptr);

    CredentialListFolded* list() const { return m_list; }
    QVBoxLayout* column() const { return m_column; }
    bool hasRows() const noexcept { return m_hasRows; }

signals:
    void rebuilt();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    bool m_isInTrash;
    std::function<QString()> m_emptyText;
    QString m_emptyName;
    Qt::Alignment m_emptyAlignment;
    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_column;
    CredentialListFolded* m_list = nullptr;
    QLabel* m_text = nullptr;
    bool m_hasRows = false;
};

}  // namespace tessaly
