#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "vaults/shamir/shamir_screen_hooks.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// The page the banner's "Show" opens (the approval of the pending requests), registered by that
// page; without one the banner shows no button.
void setShamirApprovalPageFactory(std::function<QWidget*()> factory);

// What the banner says.
struct ShamirBannerContent {
    bool chainIntegrityBroken = false;
    bool sharingPublicKeyChanged = false;
    bool signingPublicKeyChanged = false;
    bool configChangesPending = false;
    std::vector<ShamirRecoveryToApprove> recoveries = {};

    bool isEmpty() const
    {
        return !chainIntegrityBroken && !sharingPublicKeyChanged && !signingPublicKeyChanged && !configChangesPending &&
               recoveries.empty();
    }
};

// The banner's box for that content: the alerts, the pending changes, the requests (one line for
// a single one, a heading and a bullet per request otherwise) and "Show" while something waits
// for a decision and the approval page is registered.
QWidget* shamirBannerBox(const ShamirBannerContent& content, QWidget* parent = nullptr);

// The lines of a banner or its box as the user reads them, top to bottom.
QStringList shamirBannerLines(const QWidget* banner);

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
