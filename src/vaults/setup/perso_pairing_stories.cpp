/*
 * Joins a personal vault with a code from another device, and lets the inviting device leave its
 * pairing. checkCode turns the code into an encrypted text and tries the default password, then a
 * typed one; the opened data goes to _finishVaultCreationFromPairingData, which adds the vault and
 * makes it current. onQuitPairingFromInviter asks for the transfer's status and then cancels,
 * synchronises or simply leaves. The public coroutines own their request or callbacks and await
 * the helpers that borrow them by pointer. The link functions build and read the links that carry
 * a code.
 */
#include "vaults/setup/perso_pairing_stories.h"

#include <stdexcept>
#include <utility>
#include <variant>

#include "core/error_reporter_interface.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pairing_code_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/setup/physical_transfer_stories.h"
#include "vaults/setup/protocol_link.h"
#include "vaults/setup/story_failure.h"

namespace tessaly {

// Empty until it is assigned; handlePersoDevicePairingLink does nothing with a valid link while it
// is.
std::function<void(const std::string& code)> PersoPairingStories::goToPairing;

namespace {

constexpr const char* kCheckCodeContext = "PersoPairingStories.checkCode";
constexpr const char* kFinishPairingContext = "PersoPairingStories._attemptDecryptingVaultData";
constexpr const char* kQuitPairingContext = "PersoPairingStories.onQuitPairingFromInviter";
constexpr std::string_view kPairingHost = "device-protocol";

// The password dialog's check: the password opens the pairing data, which is then kept.
QCoro::Task<CheckPasswordResult> checkPairingPassword(std::shared_ptr<std::optional<DevicePairingDataToTransfer>> kept,
                                                      std::string text, std::string password)
{
    // An empty password counts as a wrong one, without trying to decrypt.
    if (password.empty()) co_return CheckPasswordFailed{};
    showLoader();
    Attempt<DevicePairingDataToTransfer> opened =
        co_await attempt(PersoVaultOrchestrator::decryptPairingDataWithPassword(std::move(text), std::move(password)));
    if (opened.succeeded()) {
        *kept = opened.takeValue();
        // The loader stays up on success, since joinWithCode goes on to create the vault and hides
        // it at the end.
        co_return CheckPasswordSuccess{};
    }
    hideLoader();
    // Only a decryption failure means a wrong password; another failure is reported and handed to
    // the dialog as an error.
    if (opened.failureAs<DecryptionException>()) co_return CheckPasswordFailed{};
    errorReporter().reportException(opened.failure(), kCheckCodeContext);
    co_return CheckPasswordError(opened.failure());
}

QCoro::Task<> joinWithCode(const PairingCheckCodeRequest* request)
{
    showLoader();
    Attempt<std::string> transfer = co_await attempt(
        PhysicalTransferStories::checkPhysicalDataTransferCode(request->code, PhysicalDataTransferType::devicePairing));
    // A decryption failure at this stage blames the code, not a password, so the user is told the
    // code is bad.
    if (transfer.failureAs<DecryptionException>()) {
        hideLoader();
        request->onBadCode();
        co_return;
    }
    std::string text = transfer.takeValue();
    Attempt<DevicePairingDataToTransfer> withoutPassword =
        co_await attempt(PersoVaultOrchestrator::decryptPairingDataWithDefaultPassword(text));
    if (withoutPassword.succeeded()) {
        // No password is passed on, which createJoinedVault later reports to onSuccess as
        // `withoutPassword`.
        auto finish = PersoPairingStories::_finishVaultCreationFromPairingData(
            withoutPassword.takeValue(), std::nullopt, request->onError, request->onSuccess, request->onUserException,
            request->vaultName);
        co_await std::move(finish);
        hideLoader();
        co_return;
    }
    // Past this line the failure can only be a DecryptionException: the default password does not
    // open the text, so the user has to be asked. Anything else goes up to checkCode.
    if (!withoutPassword.failureAs<DecryptionException>()) withoutPassword.rethrowIfFailed();
    hideLoader();
    // Shared because the check runs inside the dialog while the opened data is needed here
    // afterwards. Each running check holds its own reference, and so does the lambda.
    auto kept = std::make_shared<std::optional<DevicePairingDataToTransfer>>();
    const CheckTypedPassword check = [kept, text](std::string password) {
        return checkPairingPassword(kept, text, std::move(password));
    };
    std::optional<std::string> password = co_await request->askPassword(check);
    // Both are required: a typed password and data that the check opened with it. A password that
    // will not be used is wiped before leaving, and no callback is called.
    if (!password || !*kept) {
        if (password) sodiumWipe(*password);
        hideLoader();
        co_return;
    }
    // The data was already opened by the check, so it is moved out rather than decrypted again.
    auto finish = PersoPairingStories::_finishVaultCreationFromPairingData(std::move(**kept), std::move(password),
                                                                           request->onError, request->onSuccess,
                                                                           request->onUserException, request->vaultName);
    co_await std::move(finish);
    hideLoader();
}

QCoro::Task<> createJoinedVault(DevicePairingDataToTransfer data, std::optional<std::string> password,
                                const std::function<void(const JoinedPersoVault&)>* onSuccess, std::string vaultName)
{
    // Noted before the password is moved into joinPersoVault, for the report to onSuccess.
    const bool withoutPassword = !password.has_value();
    const std::int64_t index = vaultListOrchestrator().getNextVaultIndex();
    PersoVaultPublicDescription description{index, std::move(vaultName)};
    auto orchestrator =
        co_await PersoVaultCreateMethod::joinPersoVault(description, std::move(data), std::move(password));
    // The vault joins the list before it becomes current, and onSuccess runs after both, so the
    // callback can count on finding it there.
    co_await vaultListOrchestrator().addPersoVault(std::move(orchestrator));
    setCurrentVault(index, false);
    (*onSuccess)(JoinedPersoVault{std::move(description), withoutPassword});
    hideLoader();
}

QCoro::Task<> quitPairingByStatus(const QuitPairingRequest* request, std::string code)
{
    showLoader();
    Attempt<PhysicalDataTransferStatus> status =
        co_await attempt(PhysicalTransferStories::getPhysicalDataTransferStatus(code));
    hideLoader();
    // An exception of the app goes to onStatusError and ends the quit; the status is read only
    // after this test.
    if (const auto* exception = status.failureAs<TessalyException>()) {
        errorReporter().reportException(status.failure(), kQuitPairingContext);
        request->onStatusError(*exception);
        co_return;
    }
    switch (status.value()) {
    // Nothing is cancelled without the user's consent. A refusal returns without calling onLeave
    // or onCancelled, so the pairing goes on.
    case PhysicalDataTransferStatus::pending: {
        auto confirming = request->confirmQuit();
        if (!co_await std::move(confirming)) co_return;
        showLoader();
        const Attempt<> cancelled = co_await attempt(PhysicalTransferStories::cancelPhysicalDataTransfer(code));
        hideLoader();
        if (const auto* exception = cancelled.failureAs<TessalyException>()) {
            errorReporter().reportException(cancelled.failure(), kQuitPairingContext);
            request->onCancelError(*exception);
            co_return;
        }
        // A failure that is not a TessalyException goes up to onQuitPairingFromInviter, which
        // reports it and calls onError.
        cancelled.rethrowIfFailed();
        request->onCancelled();
        co_return;
    }
    case PhysicalDataTransferStatus::complete: {
        showLoader();
        syncLoaderStart();
        // The new device's events come with the sender's next synchronisation: take them now.
        const std::optional<CurrentVault> current = currentVault().value();
        // Only a current personal vault is synchronised; with a professional vault or none, the
        // pairing is left directly.
        if (current && !current->isPro) {
            if (const auto vault = personalVault<PersoVaultOrchestrator>(current->index)) {
                co_await vault->launchFullSynchro();
            }
        }
        syncLoaderSuccess();
        request->onLeave();
        hideLoader();
        co_return;
    }
    // An expired transfer has nothing left to cancel, so no confirmation is asked.
    case PhysicalDataTransferStatus::expired:
        request->onLeave();
        co_return;
    }
}

}  // namespace

QCoro::Task<> PersoPairingStories::checkCode(PairingCheckCodeRequest request)
{
    errorReporter().addLog(kCheckCodeContext);
    // Tested before the code is used, so a taken name does not start the transfer.
    if (vaultListOrchestrator().isVaultNameTaken(request.vaultName)) {
        request.onNameTaken(request.vaultName);
        hideLoader();
        co_return;
    }
    const Attempt<> joined = co_await attempt(joinWithCode(&request));
    // Must come after the await, as joinWithCode reads the code through its pointer. The attempt
    // holds a failure back, so the code is wiped in that case too.
    sodiumWipe(request.code);
    if (joined.failed()) reportStoryFailure(joined.failure(), kCheckCodeContext, request.onUserException, request.onError);
}

QCoro::Task<> PersoPairingStories::_finishVaultCreationFromPairingData(
    DevicePairingDataToTransfer data, std::optional<std::string> password, std::function<void()> onError,
    std::function<void(const JoinedPersoVault& joined)> onSuccess,
    std::function<void(const TessalyException& exception)> onUserException, std::string vaultName)
{
    // A failure of the creation is held here and reported through the callbacks, so joinWithCode
    // carries on normally and hides its loader.
    const Attempt<> created =
        co_await attempt(createJoinedVault(std::move(data), std::move(password), &onSuccess, std::move(vaultName)));
    if (created.failed()) reportStoryFailure(created.failure(), kFinishPairingContext, onUserException, onError);
}

QCoro::Task<> PersoPairingStories::onQuitPairingFromInviter(QuitPairingRequest request)
{
    errorReporter().addLog("onQuitPairingFromInviter");
    // A copy, so `published` and its code stay valid across the awaits even if the observed state
    // changes. A request without a state is treated as one with no code published, which leaves at
    // once.
    const PairingCodeState state = request.state ? request.state->value() : PairingCodeState(PairingCodeReady{});
    const auto* published = std::get_if<PairingCodeSuccess>(&state);
    if (!published) {
        request.onLeave();
        co_return;
    }
    const Attempt<> quit = co_await attempt(quitPairingByStatus(&request, published->code));
    if (quit.failed()) {
        // The failure may have come while either indicator was running, for instance during the
        // synchronisation, so both are ended here.
        hideLoader();
        syncLoaderFailure();
        errorReporter().reportException(quit.failure(), kQuitPairingContext);
        request.onError();
    }
}

std::string PersoPairingStories::buildPairingLink(const std::string& code)
{
    // The host must stay equal to kPairingHost and the parameter named "code", or
    // isDevicePairingLink rejects the links built here.
    return "tessaly://device-protocol?code=" + code;
}

bool PersoPairingStories::isDevicePairingLink(const Uri& link)
{
    return link.host() == kPairingHost && linkQueryParameter(link, "code").has_value();
}

void PersoPairingStories::handlePersoDevicePairingLink(const Uri& link)
{
    const std::optional<std::string> code = linkQueryParameter(link, "code");
    // Links accepted by isDevicePairingLink have passed this test already; calling with another
    // link is an error of the caller.
    if (!code) throw std::invalid_argument("A pairing link has a code");
    if (goToPairing) goToPairing(*code);
}

bool PersoPairingStories::validateScannedCode(const std::string& text)
{
    return isTessalyProtocolLink(text, kPairingHost, "code");
}

std::string PersoPairingStories::getCodeFromScannedUri(const std::string& text)
{
    const std::optional<Uri> link = Uri::parse(text);
    if (!link) return "";
    // Text that is no link and a link without a code both give an empty string, so callers cannot
    // tell the two apart from the result.
    return linkQueryParameter(*link, "code").value_or("");
}

}  // namespace tessaly
