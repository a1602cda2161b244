#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

#include "model/shamir/shamir_recovery.h"
#include "state/devices/pro_devices.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// The three steps of a fallback recovery, numbered from 1.
enum class RecoverySteps { newMasterPassword = 1, pendingValidation = 2, ready = 3 };

// One step line of the explanation: past steps dimmed, the current one marked "now".
QString stepStyledText(int step, int currentStep, const QString& text);

// The heading and the three steps of the protocol, at the current step.
class RecoveryStepsContext : public QWidget {
    Q_OBJECT
public:
    explicit RecoveryStepsContext(RecoverySteps step, QWidget* parent = nullptr);
};

// The "Forgotten password" page of a professional vault: the user's devices holding a recovery
// key, and the fallback protocol of the organisation's trusted persons, from the start of a
// request to the unlock with the new password.
class ProVaultFallbackRecoveryPage : public QWidget {
    Q_OBJECT
public:
    explicit ProVaultFallbackRecoveryPage(std::int64_t vaultIndex, QWidget* parent = nullptr);

    void onReloadPressed(bool withLoaders);
    void onStartShamir();
    void onReStartShamir();
    void onAbortRecoveryPressed(bool isClosingTypeCancel);
    void onFinishRecoveryPressed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void startShamirRequest(bool withSuccessNotification);
    void rebuild();
    QWidget* buildOptions(const std::optional<ShamirRecoveryStatus>& status, bool statusFailed);
    QWidget* buildRunningRequest(const ShamirRecoveryStatus& status, const std::optional<DateTime>& lastFetch, bool failed);

    std::int64_t m_vaultIndex;
    RebuildSubscriber* m_subscriber;
    ProDevicesWithBackup m_devices;
    QVBoxLayout* m_outer;
    QWidget* m_body = nullptr;
};

}  // namespace tessaly
