#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include <QString>
#include <QWidget>

#include "core/date_time.h"
#include "model/shamir/shamir_recovery.h"
#include "app/pages/vault_list/status_tag.h"

class QVBoxLayout;

namespace tessaly {

class RebuildSubscriber;

// Where a password recovery request by the trusted persons stands.
enum class RecoveryRequestState { refused, expired, approved, fetchFailed, pending };

// The first that holds: refused, expired (its expiry date passed), approved (enough shares),
// the last fetch failed, else pending.
RecoveryRequestState recoveryRequestState(const ShamirRecoveryStatusCommonInfo& status, bool isRefused, bool isReady,
                                          bool fetchFailed, const DateTime& now = DateTime::now());
// The state's tag text in the loaded language and its colour.
QString recoveryRequestStateText(RecoveryRequestState state);
StatusTagType recoveryRequestStateTag(RecoveryRequestState state);

// One request: its tag, the last update with "Refresh" while pending, the vault's names, the
// request and expiry dates and, in detailed mode, the support address. In summary mode "View"
// opens the vault's forgotten-password page.
class RecoveryRequestSummaryBlock : public QFrame {
    Q_OBJECT
public:
    struct Fields {
        std::function<void()> reload = {};
        std::int64_t vaultIndex = 0;
        ShamirRecoveryStatusCommonInfo status = {};
        bool isRefused = false;
        bool isReady = false;
        std::optional<DateTime> lastFetch = {};
        bool fetchFailed = false;
        std::vector<QString> names = {};
        bool summaryMode = true;
    };

    explicit RecoveryRequestSummaryBlock(Fields fields, QWidget* parent = nullptr);
};

// What "View" opens: the forgotten-password page of a professional vault, given its index. The
// page that owns it installs it; until then "View" stays disabled.
using ProVaultFallbackRecoveryPageOpener = std::function<void(std::int64_t vaultIndex)>;
void setProVaultFallbackRecoveryPageOpener(ProVaultFallbackRecoveryPageOpener opener);

// The vault list's section of professional vaults in recovery: one summary block each, then 48
// pixels; nothing at all without any.
class ProVaultShamirRecoveries : public QWidget {
    Q_OBJECT
public:
    explicit ProVaultShamirRecoveries(QWidget* parent = nullptr);

private:
    void rebuild();

    RebuildSubscriber* m_subscriber;
    QVBoxLayout* m_column;
};

}  // namespace tessaly
