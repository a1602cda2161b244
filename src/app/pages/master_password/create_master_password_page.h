#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>
#include <qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tessaly {

class TessalyZxcvbn;
template <class T>
class ValueNotifier;

// The strength of the master password being typed: a bar filling from a tenth to full at a guess
// logarithm of 20, its label, the warning and the suggestions.
class MasterPasswordStrengthWidget : public QWidget {
    Q_OBJECT
public:
    explicit MasterPasswordStrengthWidget(QWidget* parent = nullptr);

    void setStrength(double guessesLog10, const QString& warning, const QStringList& suggestions);
    QString label() const;
    // The part of the bar the animation heads for.
    double targetFill() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_target = 0.1;
    double m_fill = 0.1;
    QColor m_color;
    QLabel* m_label;
    QWidget* m_warningRow;
    QLabel* m_warning;
    QLabel* m_suggestions;
    QVariantAnimation* m_animation;
};

// The page on which the user chooses a new master password; it pops with the password (a
// QString) or nothing when the user goes back.
class CreateMasterPasswordScreen : public QWidget {
    Q_OBJECT
public:
    CreateMasterPasswordScreen(QString title, bool requireSpecialCharacters, QWidget* parent = nullptr);
    ~CreateMasterPasswordScreen() override;

    void submit();

private:
    void onPasswordChanged(const QString& text);
    void onRepeatPasswordChanged();
    void onFieldSubmited();
    void validatePassword();
    // Whether the password passes the rules that block the submission (the strict ones only).
    bool meetsBlockingRules() const;

    bool m_requireSpecialCharacters;
    std::unique_ptr<TessalyZxcvbn> m_estimator;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QLabel* m_passwordError;
    QLabel* m_divergence;
    MasterPasswordStrengthWidget* m_strength;
    QPushButton* m_submit;
    std::unique_ptr<ValueNotifier<bool>> m_hidePassword;
    std::unique_ptr<ValueNotifier<bool>> m_hideRepeat;
    bool m_interacted = false;
};

// Pushes the page titled "Choose a master password" and waits for its password.
QCoro::Task<std::optional<std::string>> askNewMasterPassword(bool requireSpecialCharacters);

// Defines or changes the current vault's master password with the creation page and the result
// toasts; onDone runs after a success.
QCoro::Task<> onDefinePasswordPressed(std::function<void()> onDone);

}  // namespace tessaly
