#pragma once

#include <cstdint>

#include <QWidget>

namespace tessaly {

class FreezeSafeTextFormField;

// A locked professional vault's master password reset with the administrator's help: ask the
// organisation server for a reset, then type the code received by e-mail and choose a new
// password. A success opens the vault page above the vault list.
class ProVaultResetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProVaultResetPasswordScreen(std::int64_t vaultIndex, QWidget* parent = nullptr);

    void onRequestResetPressed();
    // Validates the code form, then verifies the code.
    void submit();
    void onVerifyCodePressed();

private:
    std::int64_t m_vaultIndex;
    FreezeSafeTextFormField* m_code;
};

// Pushes the page for that vault on the app's navigator.
void openProVaultResetPasswordScreen(std::int64_t vaultIndex);

}  // namespace tessaly
