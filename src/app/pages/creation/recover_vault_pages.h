#pragma once

#include <cstdint>

#include <QWidget>

#include "app/pages/creation/create_vault_pages.h"

namespace tessaly {

class FreezeSafeTextFormField;
class PhysicalDataTransferCodeInput;

// Rebuilds a personal vault from the backup a trusted contact holds, with the code they generate.
class RecoverVaultScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit RecoverVaultScreen(QWidget* parent = nullptr);

    void submit();

private:
    FreezeSafeTextFormField* m_name;
    PhysicalDataTransferCodeInput* m_code;
};

// Sets a new master password on a personal vault from the code a trusted contact generates out of
// its password backup.
class ForgottenPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgottenPasswordScreen(std::int64_t vaultIndex, QWidget* parent = nullptr);

    void onValidatePressed();

private:
    std::int64_t m_vaultIndex;
    PhysicalDataTransferCodeInput* m_code;
};

}  // namespace tessaly
