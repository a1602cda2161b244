#pragma once

#include <QPushButton>
#include <QWidget>

namespace tessaly {

class BulkFoldingStateButton;
class CredentialListArea;
class CredentialListFolded;

// Deletes everything in the trash for good, after a confirmation.
class EmptyTrashButton : public QPushButton {
    Q_OBJECT
public:
    explicit EmptyTrashButton(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

// The body of the trash tab: the trashed folders and credentials in the folded list, each
// top-level row with its deletion date and former place; "Empty trash" while it holds a row.
class TrashView : public QWidget {
    Q_OBJECT
public:
    explicit TrashView(QWidget* parent = nullptr);

    CredentialListFolded* list() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    CredentialListArea* m_area;
    BulkFoldingStateButton* m_fold;
    EmptyTrashButton* m_empty;
};

}  // namespace tessaly
