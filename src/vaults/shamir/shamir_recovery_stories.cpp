/*
 * Runs the recovery of a forgotten master password from request to replacement. Starting creates a
 * key pair, sends it to the server encrypted with the new password, and begins the status poll.
 * Finishing gets that pair back once the new password is checked, opens the shares with it,
 * combines them into the old password and uses that to set the new one. The stories run their
 * steps through attempt, and start, abort and finish pass failures to failShamirStory. Status,
 * error flag and poll timer live in the ShamirVaultState shared by all of these steps.
 */
#include "vaults/shamir/shamir_recovery_stories.h"

#include <QTimer>

#include <boost/json/parse.hpp>

#include "core/base64_key_pair.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/errors/stack_trace.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/secret_sharing.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly {

namespace {

// Throws rather than returning null, so the steps can use the result directly and the story around
// them reports the failure.
std::shared_ptr<ProVaultOrchestrator> recoveryVault(std::int64_t index)
{
    auto vault = proVault<ProVaultOrchestrator>(index);
    if (!vault) throw StateError("No professional vault at this index");
    return vault;
}

// Sets the status locally, without asking the server. A running poll timer is left alone: its next
// tick fetches again and stops it unless shares are missing or the fetch failed.
void setRecoveryNotStarted(ShamirVaultState& state)
{
    state.shamirRecoveryStatusNotifier.setValue(ShamirRecoveryStatus(RecoveryNotStarted{}));
    state.shamirRecoveryStatusErrorNotifier.setValue(false);
    state.shamirRecoveryStatusFetchedAtNotifier.setValue(std::nullopt);
}

QCoro::Task<> recoveryPollTick(std::weak_ptr<ProVaultOrchestratorInterface> weak)
{
    // The timer holds the vault weakly and does not keep it alive; from here on, this strong
    // pointer keeps it and its state in place across the fetch.
    const auto vault = weak.lock();
    if (!vault) co_return;
    co_await recomputeShamirRecoveryStatus(vault);
    ShamirVaultState& state = shamirVaultState(vault);
    // The timer is tested as well because ticks can overlap when a fetch is slow, and an earlier
    // one may have removed it already.
    if (!shouldStartShamirRecoveryPeriodicFetch(state.shamirRecoveryStatusNotifier.value()) &&
        state.shamirRecoveryStatusTimer) {
        state.shamirRecoveryStatusTimer->stop();
        // Releasing empties the pointer, so a later restart can create a new timer. The object is
        // deleted from the event loop because this code may be running inside its own timeout
        // signal.
        state.shamirRecoveryStatusTimer.release()->deleteLater();
    }
}

// The request belongs to the frame of the story that awaits these steps, so the pointer stays
// valid until they end.
QCoro::Task<> startSteps(const StartShamirRecoveryRequest* request)
{
    const auto vault = recoveryVault(request->vaultIndex);
    std::optional<std::string> typed = co_await request->askNewPassword();
    // Giving up is not an error: neither callback runs, and the loader was not shown yet.
    if (!typed) co_return;
    const SecretText newPassword(std::move(*typed));
    showLoader();
    // The private key leaves the device only encrypted with the new password, while the public key
    // goes out in clear for the shares to be sealed to. The finish therefore needs the same
    // password again.
    const SecretKeyPair recoveryKeys(TessalyCryptographyV2::generateEncryptionKeyPair());
    const SecretText keyPairText(boost::json::serialize(recoveryKeys.keys.toJson()));
    std::string protectedKeys =
        co_await TessalyCryptographyV2::encryptWithPassword(keyPairText.text(), newPassword.text(), true);
    co_await vault->proApi()->requestShamirRecovery(std::move(protectedKeys), recoveryKeys.keys.publicKey);
    // A failed status fetch does not throw here, so a request the server accepted still counts as
    // a success.
    co_await restartShamirRecoveryStatusPeriodicFetch(vault);
    hideLoader();
    if (request->onSuccess) request->onSuccess();
}

QCoro::Task<> abortSteps(const AbortShamirRecoveryRequest* request)
{
    showLoader();
    const auto vault = recoveryVault(request->vaultIndex);
    co_await vault->proApi()->abortShamirRecovery();
    setRecoveryNotStarted(shamirVaultState(vault));
    hideLoader();
    if (request->onSuccess) request->onSuccess();
}

// What the dialog's check leaves for the finish.
struct RecoveryKeyHolder {
    std::optional<std::string> protectedKeyPair;
};

// May run several times for one dialog, once for each password tried. The server's answer to the
// challenge response decides: a returned key pair means the password was accepted, and is left in
// the holder for finishSteps.
QCoro::Task<CheckPasswordResult> checkRecoveryPassword(std::shared_ptr<ProVaultOrchestrator> vault,
                                                       PasswordChallenge challenge,
                                                       std::shared_ptr<RecoveryKeyHolder> holder,
                                                       ShamirErrorCallback onError, std::string password)
{
    auto fetch = [](std::shared_ptr<ProVaultOrchestrator> vault, PasswordChallenge challenge,
                    std::string password) -> QCoro::Task<std::string> {
        std::string response = co_await TessalyCryptographyV2::computePasswordChallengeResponse(
            challenge.passwordChallenge, challenge.passwordDerivationSalt, challenge.dataFormat,
            challenge.derivationAlgorithm, challenge.cpuCost, challenge.memoryCost, std::move(password));
        co_return co_await vault->proApi()->getRecoveryKeyPair(std::move(response));
    };
    showLoader();
    Attempt<std::string> fetched = co_await attempt(fetch(vault, std::move(challenge), std::move(password)));
    hideLoader();
    if (!fetched.failed()) {
        holder->protectedKeyPair = fetched.takeValue();
        co_return CheckPasswordSuccess{};
    }
    // A wrong password is an expected answer, so it is neither reported nor passed to onError.
    if (fetched.failureAs<WrongMasterPasswordException>()) co_return CheckPasswordFailed{};
    errorReporter().reportException(fetched.failure(), "storyFinishShamirRecoveryProcess");
    if (onError) onError(fetched.failureAs<TessalyException>());
    std::exception_ptr error = fetched.failure();
    // Other exceptions are wrapped so that the dialog's result carries an UnknownError with the
    // stack trace.
    if (!fetched.failureAs<TessalyException>()) {
        error = std::make_exception_ptr(UnknownError(error, currentStackTrace()));
    }
    co_return CheckPasswordError(error);
}

// Takes its arguments by value, so the coroutine owns them while it is suspended. One share that
// does not open makes the whole fail, since nothing here skips it.
QCoro::Task<SecretText> recoveredMasterPassword(std::string protectedKeyPair, SecretText password,
                                                std::vector<std::string> openShares)
{
    DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(std::move(protectedKeyPair),
                                                                                 password.text());
    // A failed decryption can come back as a result rather than an exception, so both fields are
    // tested before the value is used.
    if (!opened.authenticationSuccess || !opened.value) {
        throw StateError("storyFinishShamirRecoveryProcess error: decryption of recovery key failed.");
    }
    const SecretText keyPairText(std::move(*opened.value));
    const SecretKeyPair recoveryKeys(Base64KeyPair::fromJson(boost::json::parse(keyPairText.text()).as_object()));
    SecretTexts shares;
    // Reserving first keeps the vector from moving opened shares to a new buffer as it grows.
    shares.items.reserve(openShares.size());
    for (const std::string& sealed : openShares) {
        shares.items.push_back(TessalyCryptographyV2::decryptWithPrivateKey(sealed, recoveryKeys.keys));
    }
    co_return SecretText(SSS().combine(shares.items));
}

QCoro::Task<> finishSteps(const FinishShamirRecoveryRequest* request)
{
    showLoader();
    const auto vault = recoveryVault(request->vaultIndex);
    // Fetched once before the dialog opens; each try answers a copy of the same challenge.
    PasswordChallenge challenge = co_await vault->proApi()->getRecoveryPasswordChallenge();
    hideLoader();
    // Shared because the check is copied into a std::function, yet what it stores must be visible
    // here afterwards.
    auto holder = std::make_shared<RecoveryKeyHolder>();
    ShamirPasswordCheck check = [vault, challenge, holder, onError = request->onError](std::string password) {
        return checkRecoveryPassword(vault, challenge, holder, onError, std::move(password));
    };
    std::optional<std::string> typed = co_await request->askPassword(std::move(check));
    // A password returned without a successful check leaves the holder empty, and the story ends
    // without changing anything.
    if (!typed || !holder->protectedKeyPair) co_return;
    const SecretText newPassword(std::move(*typed));

    showLoader();
    // The recovery gets its own copy of the new password, which is still needed below for the
    // change.
    const SecretText oldPassword = co_await recoveredMasterPassword(
        *holder->protectedKeyPair, SecretText(std::string(newPassword.text())), request->status.openShares);
    // The password is changed before the request is closed: a failed change leaves the request
    // ready, so the shares can rebuild the old password again.
    const std::shared_ptr<TessalyProApi> api = vault->proApi();
    // The change runs as the old password's owner, unlike the earlier calls, which use the
    // device-only authentication.
    api->setMasterPassword(oldPassword.text());
    Attempt<std::vector<std::exception_ptr>> changed =
        co_await attempt(vault->updateMasterPasswordFromLockedVault(newPassword.text()));
    if (changed.failed()) {
        // Undoes the half-open session: the vault is locked and the old password taken out of the
        // API before the failure goes on. A failing lock is caught, so it cannot hide the original
        // error.
        co_await attempt(vault->lock(), "storyFinishShamirRecoveryProcess");
        api->setMasterPassword(std::nullopt);
        changed.rethrowIfFailed();
    }
    // These problems did not stop the password change, so they are reported and the finish goes
    // on.
    for (const std::exception_ptr& problem : changed.takeValue()) {
        errorReporter().reportException(problem, "storyFinishShamirRecoveryProcess");
    }
    // The new password is in place; a request left open on the server only waits for its expiry.
    co_await attempt(api->finishShamirRecovery(), "storyFinishShamirRecoveryProcess");
    setRecoveryNotStarted(shamirVaultState(vault));
    hideLoader();
    if (request->onSuccess) request->onSuccess();
    // The vault is made current before openVault runs, so what opens finds it selected.
    setCurrentVault(request->vaultIndex, true);
    if (request->openVault) request->openVault();
}

}  // namespace

bool shouldStartShamirRecoveryPeriodicFetch(const std::optional<ShamirRecoveryStatus>& status)
{
    // No status means nothing fetched yet or a failed fetch, both worth another try; missing
    // shares can still arrive. The other states end the poll.
    return !status || std::holds_alternative<MissingShares>(*status);
}

QCoro::Task<> recomputeShamirRecoveryStatus(std::shared_ptr<ProVaultOrchestratorInterface> vault)
{
    errorReporter().addLog("_recomputeShamirRecoveryStatus");
    ShamirVaultState& state = shamirVaultState(vault);
    Attempt<ShamirRecoveryStatus> fetched = co_await attempt(vault->proApi()->getShamirRecoveryStatus());
    if (fetched.failed()) {
        errorReporter().reportException(fetched.failure(), "recomputeShamirRecoveryStatus");
        // The time of the last successful fetch is kept, only the status is cleared.
        state.shamirRecoveryStatusNotifier.setValue(std::nullopt);
        state.shamirRecoveryStatusErrorNotifier.setValue(true);
        co_return;
    }
    state.shamirRecoveryStatusNotifier.setValue(fetched.takeValue());
    state.shamirRecoveryStatusFetchedAtNotifier.setValue(DateTime::now());
    state.shamirRecoveryStatusErrorNotifier.setValue(false);
}

QCoro::Task<> restartShamirRecoveryStatusPeriodicFetch(std::shared_ptr<ProVaultOrchestratorInterface> vault)
{
    co_await recomputeShamirRecoveryStatus(vault);
    ShamirVaultState& state = shamirVaultState(vault);
    // Tested after the fetch, with no suspension before the timer is created, so two overlapping
    // calls cannot both create one. A call while a timer runs still refreshes the status.
    if (!shouldStartShamirRecoveryPeriodicFetch(state.shamirRecoveryStatusNotifier.value()) ||
        state.shamirRecoveryStatusTimer) {
        co_return;
    }
    state.shamirRecoveryStatusTimer = std::make_unique<QTimer>();
    state.shamirRecoveryStatusTimer->setInterval(kShamirRecoveryPollInterval);
    std::weak_ptr<ProVaultOrchestratorInterface> weak = vault;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    QObject::connect(state.shamirRecoveryStatusTimer.get(), &QTimer::timeout, [weak] { recoveryPollTick(weak); });
    state.shamirRecoveryStatusTimer->start();
}

QCoro::Task<> storyStartShamirRecoveryProcess(StartShamirRecoveryRequest request)
{
    errorReporter().addLog("storyStartShamirRecoveryProcess");
    const Attempt<> done = co_await attempt(startSteps(&request));
    if (done.failed()) failShamirStory(request.onError, done.failure(), "storyStartShamirRecoveryProcess");
}

QCoro::Task<> storyRefreshShamirRecoveryStatus(std::int64_t vaultIndex, bool showGlobalLoader)
{
    const auto vault = proVault<ProVaultOrchestrator>(vaultIndex);
    // A vault that is gone is no error for a refresh, unlike in the other stories.
    if (!vault) co_return;
    if (showGlobalLoader) showLoader();
    const Attempt<> done = co_await attempt(restartShamirRecoveryStatusPeriodicFetch(vault),
                                            "storyRefreshShamirRecoveryStatus");
    if (showGlobalLoader) hideLoader();
}

QCoro::Task<> storyAbortShamirRecoveryProcess(AbortShamirRecoveryRequest request)
{
    errorReporter().addLog("storyAbortShamirRecoveryProcess");
    // Without a way to confirm, nothing is aborted; a refusal below also ends quietly, with no
    // callback.
    if (!request.confirm) co_return;
    auto confirming = request.confirm();
    if (!co_await std::move(confirming)) co_return;
    const Attempt<> done = co_await attempt(abortSteps(&request));
    if (done.failed()) failShamirStory(request.onError, done.failure(), "storyAbortShamirRecoveryProcess");
}

QCoro::Task<> storyFinishShamirRecoveryProcess(FinishShamirRecoveryRequest request)
{
    errorReporter().addLog("storyFinishShamirRecoveryProcess");
    const Attempt<> done = co_await attempt(finishSteps(&request));
    if (done.failed()) failShamirStory(request.onError, done.failure(), "storyFinishShamirRecoveryProcess");
}

}  // namespace tessaly
