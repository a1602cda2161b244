#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace tessaly {

class RebuildSubscriber;

// The bar the vault page shows in place of its own while selection mode is on: the count, select
// and unselect all, and the move and deletion of the selection.
class CredentialSelectionAppBar : public QWidget {
    Q_OBJECT
public:
    explicit CredentialSelectionAppBar(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {QWidget::sizeHint().width(), 56}; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    RebuildSubscriber* m_subscriber;
    QLabel* m_title;
    QToolButton* m_close;
    QToolButton* m_unselectAll;
    QToolButton* m_selectAll;
    QToolButton* m_move;
    QToolButton* m_delete;
};

}  // namespace tessaly
