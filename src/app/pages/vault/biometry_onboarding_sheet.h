#pragma once

#include <optional>

#include <QDialog>
#include <qcorotask.h>

class QRadioButton;

namespace tessaly {

// Proposes biometric unlock for the current vault: biometry or password only, applied on
// "Continue". No choice, or password only, changes nothing.
class OnBoardBiometryView : public QDialog {
    Q_OBJECT
public:
    explicit OnBoardBiometryView(QWidget* context);

    // None until a row is chosen.
    std::optional<bool> choice() const { return m_choice; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void choose(bool biometry);
    QCoro::Task<> onContinuePressed();

    std::optional<bool> m_choice;
    QRadioButton* m_biometry;
    QRadioButton* m_password;
};

// Opens the sheet over the context's window; ends when it closes.
QCoro::Task<> showOnBoardBiometrySheet(QWidget* context);

}  // namespace tessaly
