#pragma once

#include <memory>
#include <string>
#include <vector>

#include <qcorotask.h>

namespace tessaly {

class ProVaultOrchestrator;

// Splits the vault's master password among the holders of the newest Shamir configuration this
// vault can trust, each share sealed to its holder, and uploads them. Before that, at most once an
// hour unless forced, checks that the configurations descend from the trusted one; a broken chain
// raises the alert and nothing leaves the device. Never fails: every error is reported.
QCoro::Task<> setupShamirBackupSilently(std::shared_ptr<ProVaultOrchestrator> vault, bool forceNewSplit,
                                        bool forceConfigCheck);

// Each closed share opened with the vault's sharing key pair and sealed again to
// `recoveryPublicKey`, in the same order. A share that does not open fails the whole.
std::vector<std::string> openShares(const ProVaultOrchestrator& vault, const std::vector<std::string>& closedShares,
                                    const std::string& recoveryPublicKey);

}  // namespace tessaly
