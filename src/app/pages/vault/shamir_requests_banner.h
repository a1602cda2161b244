#pragma once

#include <functional>

#include <QWidget>

#include "vaults/shamir/shamir_screen_hooks.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// The page the banner's "Show" opens (the approval of the pending requests), registered by that
// page; without one the banner shows no button.
void setShamirApprovalPageFactory(std::function<QWidget*()> factory);

// The light red box of the vault page announcing the security alerts and the fallback requests
// and configuration changes waiting for this user; it takes no room when there is none.
class ShamirRequestsToApprove : public QWidget {
    Q_OBJECT
public:
    explicit ShamirRequestsToApprove(QWidget* parent = nullptr);

    // The lines as the user reads them, top to bottom.
    QStringList lines() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    RebuildSubscriber* m_subscriber;
    ShamirListRefresh m_changesRefresh;
    ShamirListRefresh m_recoveriesRefresh;
    QVBoxLayout* m_column;
};

}  // namespace tessaly
