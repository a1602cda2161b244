/*
 * Carries out a Shamir holder's answers to configuration changes and recovery requests, and
 * refreshes the lists of those still waiting. An answer first asks for confirmation, then takes
 * the current professional vault, sends the decision through that vault's API and fetches the list
 * again. The steps that can fail run inside attempt, so their exceptions come back as a value and
 * end in a report and the error callback. The refreshed lists go into the notifiers of the vault's
 * Shamir state. The loader is shown by the inner steps, and both outcomes of a story hide it.
 */
#include "vaults/shamir/shamir_approvals.h"

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/exceptions/tessaly_exception.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/shamir/shamir_backup.h"
#include "vaults/shamir/shamir_config_chain.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly {

namespace {

// The current vault's orchestrator when it is a professional one.
std::shared_ptr<ProVaultOrchestrator> currentProVaultOrchestrator()
{
    // No current vault and a vault that is not professional both answer null. Callers that must
    // tell them apart look at currentVault themselves.
    const std::optional<CurrentVault> current = currentVault().value();
    if (!current || !current->isPro) return nullptr;
    return proVault<ProVaultOrchestrator>(current->index);
}

// A current vault that is not a professional one is a fault, not a stop.
std::shared_ptr<ProVaultOrchestrator> requireCurrentProVault()
{
    auto vault = currentProVaultOrchestrator();
    if (!vault) throw StateError("The current vault is not a professional vault");
    return vault;
}

// The pointer refers to the request held in the calling story's frame, which stays alive while the
// story awaits this task. What is raised here is caught by that story's attempt, which also leads
// to the loader being hidden.
QCoro::Task<> sendDecision(const ShamirConfigChangeDecision* request)
{
    showLoader();
    const auto vault = requireCurrentProVault();
    const SignedShamirApproval signedApproval =
        signShamirConfigChange(*vault, request->change, request->approved, DateTime::now());
    // back() needs a history that is not empty. signShamirConfigChange has already raised on an
    // empty one, so it has to run before this line.
    const ShamirConfigForChangeApprovers& proposed = request->change.shamirConfigHistory.back();
    // The time sent is the very text inside the signed statement. Formatting the time again could
    // give a text that the signature does not cover.
    co_await vault->proApi()->signShamirConfigChange(request->approved, proposed.id, signedApproval.signature,
                                                     signedApproval.signedAt);
}

QCoro::Task<> denySteps(const ShamirRecoveryAnswer* request, std::shared_ptr<ProVaultOrchestrator> vault)
{
    showLoader();
    co_await vault->proApi()->denyShamirRequestApproval(request->recovery.userVaultId, request->recovery.shamirConfigId);
    // The list is fetched again before the loader goes and onSuccess runs, so the callback finds
    // it refreshed. If the denial raises, none of these steps run.
    co_await refetchShamirRecoveriesToApprove(vault);
    hideLoader();
    if (request->onSuccess) request->onSuccess();
}

QCoro::Task<> openSteps(const ShamirRecoveryAnswer* request, std::shared_ptr<ProVaultOrchestrator> vault)
{
    // openShares handles all the shares before the request is sent. One share that cannot be
    // opened raises there, and nothing reaches the server.
    showLoader();
    std::vector<std::string> resealed =
        openShares(*vault, request->recovery.closedShares, request->recovery.recoveryPublicKey);
    co_await vault->proApi()->openShamirShares(request->recovery.userVaultId, request->recovery.shamirConfigId,
                                               std::move(resealed));
    co_await refetchShamirRecoveriesToApprove(vault);
    hideLoader();
    if (request->onSuccess) request->onSuccess();
}

using RecoveryAnswerSteps = QCoro::Task<> (*)(const ShamirRecoveryAnswer*, std::shared_ptr<ProVaultOrchestrator>);

// Common course of both recovery answers; only the steps differ. The request is taken by value so
// that this frame owns it while the steps use it through a pointer. The name serves as log line
// and report context.
QCoro::Task<> answerRecovery(ShamirRecoveryAnswer request, const char* name, RecoveryAnswerSteps steps)
{
    errorReporter().addLog(name);
    // A missing confirmation callback counts as a refusal: the story ends without calling
    // onSuccess or onError.
    if (!request.confirm) co_return;
    auto confirming = request.confirm();
    if (!co_await std::move(confirming)) co_return;
    // The vault is looked up after the user's answer, since it may have changed while the question
    // was open. Having no current vault ends the story quietly, whereas one that is not
    // professional is reported as a failure.
    if (!currentVault().value()) co_return;
    std::shared_ptr<ProVaultOrchestrator> vault = currentProVaultOrchestrator();
    if (!vault) {
        failShamirStory(request.onError, std::make_exception_ptr(StateError("The current vault is not a professional vault")),
                        name);
        co_return;
    }
    // The vault is moved into the steps and must not be used here afterwards.
    const Attempt<> done = co_await attempt(steps(&request, std::move(vault)));
    if (done.failed()) failShamirStory(request.onError, done.failure(), name);
}

}  // namespace

void failShamirStory(const ShamirErrorCallback& onError, const std::exception_ptr& failure, const char* context)
{
    hideLoader();
    errorReporter().reportException(failure, context);
    // The callback is optional; the report above is made with or without it.
    if (onError) onError(failureAs<TessalyException>(failure));
}

QCoro::Task<> refetchShamirConfigChangesToApprove(std::shared_ptr<ProVaultOrchestrator> vault)
{
    errorReporter().addLog("refetchShamirConfigChangesToApprove");
    if (!vault) co_return;
    Attempt<std::vector<ShamirConfigChangeToApprove>> fetched = co_await attempt(
        vault->proApi()->retrieveShamirConfigChangesToApprove(), "refetchShamirConfigChangesToApprove");
    shamirVaultState(vault).shamirConfigChangesToApproveNotifier.setValue(
        fetched.failed() ? std::vector<ShamirConfigChangeToApprove>() : fetched.takeValue());
}

QCoro::Task<> refetchShamirRecoveriesToApprove(std::shared_ptr<ProVaultOrchestrator> vault)
{
    errorReporter().addLog("refetchShamirRecoveriesToApprove");
    if (!vault) co_return;
    Attempt<ShamirRecoveryToApproveResponse> fetched = co_await attempt(
        vault->proApi()->retrieveShamirRecoveriesToApprove(), "refetchShamirRecoveriesToApprove");
    ShamirVaultState& state = shamirVaultState(vault);
    if (fetched.failed()) {
        // A failure empties the list but leaves isShamirTrustedPersonNotifier at its last value,
        // as no reply came to say otherwise.
        state.shamirRecoveriesToApproveNotifier.setValue({});
        co_return;
    }
    ShamirRecoveryToApproveResponse reply = fetched.takeValue();
    // Moving the list out leaves the reply's other field intact, so the flag can still be read on
    // the next line.
    state.shamirRecoveriesToApproveNotifier.setValue(std::move(reply.pendingRecoveryRequests));
    state.isShamirTrustedPersonNotifier.setValue(reply.isShamirTrustedPerson);
}

QCoro::Task<> refetchShamirConfigChangesToApprove()
{
    // Without a professional vault this passes null, and the other overload stops after its log
    // line.
    co_await refetchShamirConfigChangesToApprove(currentProVaultOrchestrator());
}

QCoro::Task<> refetchShamirRecoveriesToApprove()
{
    co_await refetchShamirRecoveriesToApprove(currentProVaultOrchestrator());
}

// Signs a statement built from the last configuration's change and id, the time and the decision.
// The checks come first: a vault without a signing key pair or a change without history raises
// StateError before anything is signed.
SignedShamirApproval signShamirConfigChange(const ProVaultOrchestrator& vault, const ShamirConfigChangeToApprove& change,
                                            bool approved, const DateTime& signedAt)
{
    const std::optional<Base64KeyPair> signing = vault.signingKeyPair();
    if (!signing) throw StateError("signingKeyPair not found.");
    if (change.shamirConfigHistory.empty()) throw StateError("The configuration change has no history");
    const ShamirConfigForChangeApprovers& proposed = change.shamirConfigHistory.back();
    SignedShamirApproval out;
    // The time is turned into text once, in local time, and that text goes both into the statement
    // and to the caller.
    out.signedAt = signedAt.toLocal().toIso8601String();
    out.statement = shamirApprovalStatement(proposed.change, proposed.id, out.signedAt, approved);
    out.signature = TessalyCryptographyV2::signStringWithPrivateKey(out.statement, signing->privateKey);
    return out;
}

QCoro::Task<> storyApproveOrDenyShamirConfigChange(ShamirConfigChangeDecision request)
{
    constexpr const char* context = "storyApproveOrDenyShamirConfigChange";
    errorReporter().addLog(context);
    if (!request.confirm) co_return;
    auto confirming = request.confirm();
    if (!co_await std::move(confirming)) co_return;
    if (!currentVault().value()) co_return;
    // A current vault that is not professional is found inside sendDecision, so it arrives here as
    // a failure and reaches onError.
    const Attempt<> sent = co_await attempt(sendDecision(&request));
    if (sent.failed()) {
        hideLoader();
        errorReporter().reportException(sent.failure(), context);
        // This path does not use failShamirStory because the refresh belongs between the report
        // and the callback: onError then finds the new list. The refresh does not raise, so the
        // callback is still reached.
        co_await refetchShamirConfigChangesToApprove();
        if (request.onError) request.onError(sent.failureAs<TessalyException>());
        co_return;
    }
    // The refresh takes the vault that is current at this moment, and the loader stays until it is
    // finished.
    co_await refetchShamirConfigChangesToApprove();
    hideLoader();
    if (request.onSuccess) request.onSuccess();
}

QCoro::Task<> storyDenyShamirRequest(ShamirRecoveryAnswer request)
{
    co_await answerRecovery(std::move(request), "storyDenyShamirRequest", &denySteps);
}

QCoro::Task<> openRecoveryShares(ShamirRecoveryAnswer request)
{
    co_await answerRecovery(std::move(request), "openRecoveryShares", &openSteps);
}

}  // namespace tessaly
