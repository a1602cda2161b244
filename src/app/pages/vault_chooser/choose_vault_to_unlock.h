#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QWidget>
#include <qcorotask.h>

#include "model/vault_list/vault_public_description.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// Reports the chosen vault once it is unlocked, current and about to be shown.
using OnVaultSelected = std::function<void(std::int64_t vaultIndex, bool isPro)>;

// The page on which the user picks the vault that something from outside the app is meant for.
// It runs at most one of its two callbacks, once: onCancel after its close button, onVaultSelected
// after a successful choice. A vault other than the current one is unlocked first, after every
// vault has been locked.
class ChooseVaultToUnlock : public QWidget {
    Q_OBJECT
public:
    ChooseVaultToUnlock(QString message, std::function<void()> onCancel, OnVaultSelected onVaultSelected,
                        bool personalVaultsOnly, QWidget* parent = nullptr);

    void pressCancel();
    void onVaultPressed(VaultPublicDescription vault);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QString m_message;
    std::function<void()> m_onCancel;
    OnVaultSelected m_onVaultSelected;
    bool m_personalVaultsOnly;
    bool m_reported = false;
    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_rows;
};

// Replaces any chooser on the root navigator (without its callbacks) by a new one, when the
// context is still there. Completes when that page leaves.
QCoro::Task<> showChooseVaultToUnlockPage(QWidget* context, std::function<void()> onCancel,
                                          OnVaultSelected onVaultSelected, bool personalVaultsOnly, QString message);

}  // namespace tessaly
