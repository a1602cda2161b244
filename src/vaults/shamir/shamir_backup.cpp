/*
 * Keeps the Shamir backup of a professional vault's master password up to date, and reseals shares
 * for a colleague's recovery. setupShamirBackupSilently decides whether a check is due; backupRun
 * then fetches the configurations, verifies their chain against the footprint stored in the vault,
 * and splits the password among the holders when needed. A broken chain leads to an alert instead
 * of a split. The outcome goes into the notifiers of the vault's Shamir state, not back to the
 * caller.
 */
#include "vaults/shamir/shamir_backup.h"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "core/error_reporter_interface.h"
#include "model/exceptions/shamir_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/secret_sharing.h"
#include "vaults/shamir/shamir_config_chain.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly {

namespace {

constexpr const char* kBackupContext = "setupShamirBackupSilently";

// Makes one split for all holders together and deals it out in order. With holders of 2 and 1
// shares, create makes 3: the first holder gets shares 0 and 1, the second gets share 2. A total
// below minShares makes create raise, so no partial result is returned.
std::vector<ShamirHolderShare> sealedSharesPerHolder(const ShamirConfigForEndUser& config, const std::string& password)
{
    std::int64_t total = 0;
    for (const ShamirHolderForEndUser& holder : config.holders) total += holder.nbShares;
    SecretTexts shares;
    shares.items = SSS().create(config.minShares, total, password);
    std::vector<ShamirHolderShare> perHolder;
    std::size_t next = 0;
    for (const ShamirHolderForEndUser& holder : config.holders) {
        ShamirHolderShare sealed{holder.id, {}};
        for (std::int64_t i = 0; i < holder.nbShares; ++i) {
            sealed.closedShares.push_back(
                TessalyCryptographyV2::encryptWithPublicKey(shares.items.at(next++), holder.sharingPublicKey));
        }
        perHolder.push_back(std::move(sealed));
    }
    return perHolder;
}

// The report and the flag come before the alert is sent, so they stand even if sending it fails.
// The alert carries the whole received chain, in sorted order.
QCoro::Task<> reportBrokenChain(std::shared_ptr<ProVaultOrchestrator> vault, std::exception_ptr failure,
                                std::vector<ShamirConfigForEndUser> sorted, std::optional<std::string> anchor)
{
    errorReporter().reportException(failure, kBackupContext);
    shamirVaultState(vault).shamirChainIntegrityBrokenNotifier.setValue(true);
    errorReporter().addLog("New Shamir config chain cannot be trusted. The last trusted Shamir config for this vault was:\n" +
                           anchor.value_or("null"));
    boost::json::array received;
    for (const ShamirConfigForEndUser& config : sorted) received.push_back(config.toMap());
    co_await vault->proApi()->sendSecurityAlertForBrokenChainIntegrity(boost::json::serialize(received));
}

QCoro::Task<> backupRun(std::shared_ptr<ProVaultOrchestrator> vault, bool forceNewSplit)
{
    const std::shared_ptr<TessalyProApi> api = vault->proApi();
    std::vector<ShamirConfigForEndUser> configs = co_await api->getShamirConfigs();
    // Without configurations there is nothing to verify or split, and the notifiers keep their
    // values.
    if (configs.empty()) co_return;
    const std::vector<ShamirConfigForEndUser> sorted = sortedShamirConfigs(std::move(configs));
    const std::optional<std::string> anchor = vault->content().shamirTrustedConfigFootprint;

    std::optional<ShamirConfigForEndUser> trusted;
    // C++ does not allow co_await inside a catch block, so the exception is kept here and handled
    // after it. Exceptions of other types leave the run and end in the caller's attempt.
    std::exception_ptr broken;
    try {
        trusted = verifyShamirConfigChain(sorted, anchor);
    } catch (const IncorrectShamirConfigChainException&) {
        broken = std::current_exception();
    }
    if (broken) {
        co_await reportBrokenChain(vault, broken, sorted, anchor);
        co_return;
    }

    // The stored footprint moves on to the newly verified configuration, and the synchro is
    // awaited before the split. A changed configuration also forces a new split, even when
    // needsUpdate is false.
    if (trusted->rawChange != anchor) {
        vault->setShamirTrustedConfigFootprint(trusted->rawChange);
        ProSynchroOptions options;
        options.withoutPostSynchro = true;
        co_await vault->_launchProVaultSynchro(std::move(options));
        forceNewSplit = true;
    }
    ShamirVaultState& state = shamirVaultState(vault);
    state.shamirChainIntegrityBrokenNotifier.setValue(false);
    if (trusted->needsUpdate || forceNewSplit) {
        const std::optional<std::string>& password = api->masterPassword();
        // The password was present when the run was started, but may have gone during the awaits
        // since then. Stopping here leaves hasShamirBackupNotifier as it was.
        if (!password) co_return;
        co_await api->updateShamirBackup(trusted->id, sealedSharesPerHolder(*trusted, *password));
    }
    // Also reached without an upload, when the configuration is unchanged and asks for no update.
    state.hasShamirBackupNotifier.setValue(true);
}

}  // namespace

QCoro::Task<> setupShamirBackupSilently(std::shared_ptr<ProVaultOrchestrator> vault, bool forceNewSplit,
                                        bool forceConfigCheck)
{
    if (!vault || !vault->proApi()->masterPassword()) co_return;
    // A forced split implies a forced check; otherwise the test below could end the call before
    // the split.
    if (forceNewSplit) forceConfigCheck = true;
    if (!shouldRecheckShamirConfigs(shamirVaultState(vault).lastShamirConfigsCheck, forceConfigCheck,
                                    DateTime::now())) {
        co_return;
    }
    // The result of attempt is not read, so a failed run does not reach the caller.
    co_await attempt(backupRun(vault, forceNewSplit), kBackupContext);
}

// Gives one resealed share for each closed one, in the same order. A share that cannot be
// decrypted raises, and the caller gets none of them.
std::vector<std::string> openShares(const ProVaultOrchestrator& vault, const std::vector<std::string>& closedShares,
                                    const std::string& recoveryPublicKey)
{
    const SecretKeyPair sharing(vault.content().sharingKeyPair);
    std::vector<std::string> resealed;
    resealed.reserve(closedShares.size());
    for (const std::string& closed : closedShares) {
        const SecretText share(TessalyCryptographyV2::decryptWithPrivateKey(closed, sharing.keys));
        resealed.push_back(TessalyCryptographyV2::encryptWithPublicKey(share.text(), recoveryPublicKey));
    }
    return resealed;
}

}  // namespace tessaly
