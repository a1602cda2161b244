#pragma once

#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tessaly {

class BulkFoldingStateButton;
class CredentialListFolded;
class RebuildSubscriber;

// Deletes everything in the trash for good, after a confirmation.
class EmptyTrashButton : public QPushButton {
    Q_OBJECT
public:
    explicit EmptyTrashButton(QWidget* parent = nullptr);
};

// The body of the trash tab: the trashed folders and credentials in the folded list, each
// top-level row with its deletion date and former place; "Empty trash" while it holds a row.
class TrashView : public QWidget {
    Q_OBJECT
public:
    explicit TrashView(QWidget* parent = nullptr);

    CredentialListFolded* list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();

    RebuildSubscriber* m_subscriber;
    QWidget* m_body;
    QVBoxLayout* m_bodyColumn;
    CredentialListFolded* m_list = nullptr;
    QLabel* m_text = nullptr;
    BulkFoldingStateButton* m_fold;
    EmptyTrashButton* m_empty;
};

}  // namespace tessaly
