#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include "model/shamir/shamir_change_to_approve.h"

// A pending change of the fallback protocol's configuration, as a trusted person compares and
// decides it.

namespace tessaly {

class AlertDialog;

// One configuration: its consensus, shareholders and support address, and for a proposal the
// current values it replaces, struck through.
class ConfigDescription : public QWidget {
    Q_OBJECT
public:
    ConfigDescription(const std::optional<ShamirConfigFootprint>& configuration,
                      const std::optional<ShamirConfigFootprint>& previous, bool isCurrent,
                      const ShamirConfigChangeToApprove::BankNames& banks,
                      const std::map<std::int64_t, std::string>& shareholderEmails, QWidget* parent = nullptr);
};

using ShamirConfigChangeCallback = std::function<void(const ShamirConfigChangeToApprove&)>;

// The headline, the request date, the current and the proposed configurations, then "Refuse"
// and "Approve the change".
class ConfigChangeToApprove : public QWidget {
    Q_OBJECT
public:
    ConfigChangeToApprove(ShamirConfigChangeToApprove change, ShamirConfigChangeCallback onDeny,
                          ShamirConfigChangeCallback onApprove, QWidget* parent = nullptr);

private:
    ShamirConfigChangeToApprove m_change;
};

// The confirmation dialogs; Accepted only on their confirm button.
AlertDialog* shamirConfigChangeApprovalConfirmationDialog(QWidget* context);
AlertDialog* shamirConfigChangeDenialConfirmationDialog(QWidget* context);

// Asks, signs and sends the decision, with its toasts; the story refreshes the list.
QCoro::Task<> decideShamirConfigChange(QPointer<QWidget> context, bool approve, ShamirConfigChangeToApprove change);

}  // namespace tessaly
