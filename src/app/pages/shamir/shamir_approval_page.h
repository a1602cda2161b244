#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include "ui/widgets/dialogs/alert_dialog.h"
#include "vaults/shamir/shamir_screen_hooks.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;
class TabNav;

using ShamirRecoveryCallback = std::function<void(const ShamirRecoveryToApprove&)>;

// One colleague's recovery request: who asks, until when, from which device, "Refuse" and
// "Approve request".
class RecoveryProcedureToApprove : public QWidget {
    Q_OBJECT
public:
    RecoveryProcedureToApprove(ShamirRecoveryToApprove request, ShamirRecoveryCallback onDeny,
                               ShamirRecoveryCallback onApprove, QWidget* parent = nullptr);

private:
    ShamirRecoveryToApprove m_request;
};

// The approval's confirmation: the reminder of the request, the identity commitment, and
// "I approve the request", enabled only while the identity check is ticked.
class ShamirApprovalConfirmationDialog : public AlertDialog {
    Q_OBJECT
public:
    ShamirApprovalConfirmationDialog(QWidget* context, const ShamirRecoveryToApprove& request);

    QCheckBox* checkbox() const { return m_checkbox; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QCheckBox* m_checkbox;
    QPushButton* m_confirm;
};

// The refusal's confirmation: its warning and the reminder of the request.
class ShamirDenialConfirmationDialog : public AlertDialog {
    Q_OBJECT
public:
    ShamirDenialConfirmationDialog(QWidget* context, const ShamirRecoveryToApprove& request);
};

// The answers to a request, each asked first; the approval opens this vault's shares for the
// requester.
QCoro::Task<> approveShamirRecovery(QPointer<QWidget> context, ShamirRecoveryToApprove request);
QCoro::Task<> denyShamirRecovery(QPointer<QWidget> context, ShamirRecoveryToApprove request);

// The trusted person's page of the current professional vault: the recovery requests and the
// protocol changes waiting for a decision, in two tabs.
class ShamirApprovalPage : public QWidget {
    Q_OBJECT
public:
    enum class Tab { recoveryRequests, configChange };

    explicit ShamirApprovalPage(QWidget* parent = nullptr);

    Tab selectedTab() const { return m_tab; }
    void selectTab(Tab tab);
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // The title on one line: its font shrinks to the bar's width, down to 12 pixels.
    void fitTitle();

    RebuildSubscriber* m_subscriber;
    ShamirListRefresh m_changesRefresh;
    ShamirListRefresh m_recoveriesRefresh;
    bool m_tabChosen = false;
    Tab m_tab = Tab::recoveryRequests;
    QVBoxLayout* m_outer;
    QWidget* m_body = nullptr;
    QString m_title;
};

// Lets the vault page's banner and the vault settings open this page, and the recovery summaries
// open the forgotten-password page.
void registerShamirApprovalPage();

}  // namespace tessaly
