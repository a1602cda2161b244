#pragma once

#include <functional>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <qcorotask.h>

class QAbstractButton;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QShowEvent;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessaly {

// What an action is to the keyboard: Enter presses the primary one (when enabled), Escape the
// cancelling one. A destructive one is never primary and never holds the focus as the dialog
// opens: only a user who goes to it presses it.
enum class DialogActionRole { plain, cancel, primary, destructive };

// The frame of every shared dialog: an optional title, the content, a row of actions at the
// bottom right, all in a vertical scroll view so that a tall dialog scrolls. Window-modal over
// the window of its context. A dismissible dialog is closed by Escape or its window's close
// button (the desktop's "outside" of a modal dialog) with `dismissResult`; any other ignores the
// close button, and Escape presses its cancelling action when it has one.
// The keyboard: the dialog opens with the caret in its first text field (else on its primary
// action, else on its cancelling one); Enter presses the focused button, or else the primary
// action when it is enabled.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    AlertDialog(QWidget* context, bool dismissible, int dismissResult = QDialog::Rejected);

    void setTitle(const QString& title);
    QVBoxLayout* content() const { return m_content; }
    // A text button of the theme; `text` is shown as given (callers pass it upper-cased).
    QPushButton* addAction(const QString& text, std::function<void()> onPressed, const QString& objectName,
                           DialogActionRole role = DialogActionRole::plain);
    // For buttons a dialog lays out itself; a button may hold both the cancelling and the primary
    // role.
    void setActionRole(QAbstractButton* button, DialogActionRole role);
    void addActionWidget(QWidget* widget);
    // The width of the dialog's content (by default its window's less 48, at most 480).
    void setContentWidth(int width);
    // Keeps the actions under the scroll view, always in sight, instead of after the content.
    void pinActions();

    bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }

    void reject() override;
    // Actions side by side when they fit the content's width, else one under the other at the
    // right (long labels, a narrow window), so that the dialog is no wider than its window.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void focusFirstInput();
    void fitActions();

    QScrollArea* m_scroll;
    QPointer<QAbstractButton> m_primary;
    QPointer<QAbstractButton> m_cancel;
    QList<QPointer<QAbstractButton>> m_destructive;
    bool m_dismissible;
    int m_dismissResult;
    QLabel* m_title;
    QVBoxLayout* m_content;
    QHBoxLayout* m_actions;
    bool m_actionsPinned = false;
};

// Opens the dialog and waits until it closes, whatever closed it (its buttons, dismissal, or the
// death of its window); the result code, Rejected when it died. The dialog is deleted after.
QCoro::Task<int> execDialog(QDialog* dialog);

// A fixed dialog label shown as it is, in upper case.
QString dialogButtonText(const QString& text);

}  // namespace tessaly
