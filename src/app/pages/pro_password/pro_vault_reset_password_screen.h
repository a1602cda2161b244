#pragma once

#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "vaults/pro/pro_password_reset_stories.h"

class QLabel;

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
    // What the user waits for: until the server answered a request its mode is unknown, and
    // only one of its modes has an administrator accept the request first.
    QPointer<QLabel> m_explanation;
    FreezeSafeTextFormField* m_code;
};

// What the page and the single sign-on reset of the unlock do with a reset: "Password saved" and
// back to the vault list, the master password page to choose the new one, the vault page once
// the vault is open, "Cannot verify reset token : " and the failure's text otherwise.
ResetMasterPasswordRequest proVaultResetCallbacks(std::int64_t vaultIndex);

// Pushes the page for that vault on the app's navigator.
void openProVaultResetPasswordScreen(std::int64_t vaultIndex);

}  // namespace tessaly
