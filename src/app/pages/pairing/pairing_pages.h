#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "app/pages/creation/create_vault_pages.h"

class QLabel;
class QVBoxLayout;

namespace tessaly {

class FreezeSafeTextFormField;
class PairingCodeStateNotifier;
class PhysicalDataTransferCodeInput;
class RebuildSubscriber;

// On the device that holds the vault: publishes it for a new device and shows the code. Leaving
// asks the server what became of the transfer (withdraw, synchronise, or just leave).
class ConnectNewDeviceScreen : public QWidget {
    Q_OBJECT
public:
    // The state lives as long as the page; a fresh one unless given.
    explicit ConnectNewDeviceScreen(std::shared_ptr<PairingCodeStateNotifier> state = nullptr, QWidget* parent = nullptr);
    ~ConnectNewDeviceScreen() override;

    void onGenerateCodePressed();
    void onBackPressed();

private:
    void rebuild();

    std::shared_ptr<PairingCodeStateNotifier> m_state;
    // The navigator's blocker before this page's, restored when it goes.
    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_body;
    int m_shownState = -1;
    bool m_leaving = false;
};

// On the new device: names the vault and joins it with the code the other device shows.
class VaultPairingScreen : public CreateVaultScaffold {
    Q_OBJECT
public:
    explicit VaultPairingScreen(const QString& code = {}, QWidget* parent = nullptr);

    void onContinuePressed();

private:
    FreezeSafeTextFormField* m_name;
    PhysicalDataTransferCodeInput* m_code;
};

}  // namespace tessaly
