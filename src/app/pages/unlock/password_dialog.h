#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QString>
#include <QWidget>
#include <qcorotask.h>

#include "core/date_time.h"
#include "model/perso/check_password_result.h"
#include "ui/widgets/dialogs/alert_dialog.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace tessaly {

template <class T>
class ValueNotifier;

using PasswordCheck = std::function<QCoro::Task<CheckPasswordResult>(std::string password)>;

struct PasswordDialogOptions {
    QString title;
    // When given, the dialog offers "Forgotten password?"; called once the dialog has closed.
    std::function<void()> onForgotPasswordPressed;
    // When absent the dialog returns whatever was typed.
    PasswordCheck onCheckPassword;
    // A personal vault's name, or a professional vault's organisation and e-mail address.
    std::vector<QString> vaultNameDescriptors;
};

// Where the retry countdowns read the time; tests move it.
void setRetryClockForTesting(std::function<DateTime()> now);

// "Too many attempts, retry in ..." refreshed every second until the retry date, then gone; its
// end callback runs after that frame.
class NextRetryTimer : public QLabel {
    Q_OBJECT
public:
    NextRetryTimer(DateTime retryDate, std::function<void()> onEnd, QWidget* parent = nullptr);

    void refresh();

private:
    DateTime m_retryDate;
    std::function<void()> m_onEnd;
    QTimer* m_timer;
};

// One bullet row per descriptor, the first with the vault's kind label.
QWidget* vaultNameBullets(const std::vector<QString>& descriptors);
// A red message under a password field.
QLabel* errorPasswordMessage(const QString& message);

// The master password dialog; see showPasswordDialog.
class PasswordDialog : public AlertDialog {
    Q_OBJECT
public:
    PasswordDialog(QWidget* context, PasswordDialogOptions options);
    ~PasswordDialog() override;

    const std::optional<QString>& password() const { return m_result; }
    // Closes without a password (the cancel button, the close icon, a browser request).
    void closeWithoutPassword();

private:
    void onContinue();
    void setRetryDate(std::optional<DateTime> date);
    void setError(const QString& text);
    void finishWith(const QString& password);

    PasswordDialogOptions m_options;
    QLineEdit* m_field;
    QLabel* m_error;
    QWidget* m_retryArea;
    NextRetryTimer* m_retryTimer = nullptr;
    QPushButton* m_continue;
    std::unique_ptr<ValueNotifier<bool>> m_obscured;
    std::optional<QString> m_result;
    bool m_checking = false;
};

// Opens a window-modal PasswordDialog over the context's window: the password typed (accepted by
// the check when there is one), or nothing when it closed any other way.
QCoro::Task<std::optional<QString>> showPasswordDialog(QWidget* context, PasswordDialogOptions options);

// Whether a password dialog is shown; closes it without a password (what the browser requests
// use).
bool closePasswordDialogIfShownNow();

}  // namespace tessaly
