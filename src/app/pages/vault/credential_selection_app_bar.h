#pragma once

#include <QWidget>

class QToolButton;

namespace tessaly {

class ElidedLabel;
class RebuildSubscriber;

// The vault page's bar in selection mode: leave the mode, the count, unselect all, select all,
// move the selection to a folder and delete it.
class CredentialSelectionAppBar : public QWidget {
    Q_OBJECT
public:
    explicit CredentialSelectionAppBar(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void retranslate();
    void moveSelectedCredentials();
    void deleteSelectedCredentials();

    RebuildSubscriber* m_subscriber;
    ElidedLabel* m_title;
    QToolButton* m_close;
    QToolButton* m_unselectAll;
    QToolButton* m_selectAll;
    QToolButton* m_move;
    QToolButton* m_delete;
};

}  // namespace tessaly
