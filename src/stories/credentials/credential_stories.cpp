/*
 * Adds, edits and deletes internet accounts, secure codes, credit cards and IBANs in the current
 * vault. Each story puts its vault calls in a step, a lambda coroutine, and hands it to the story
 * runner with the request's callbacks. The steps refer to the request and to local flags by
 * reference, which holds because the story's own frame keeps them until the runner has been
 * awaited. Edit stories compare the stored element with the request, queue one edit per differing
 * field, then synchronise once; a shared flag carries the answer to the success callback. Deletion
 * asks first and may go through a second question.
 */
#include "stories/credentials/credential_stories.h"

#include <algorithm>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/safe_uri.h"
#include "core/state_error.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/views/connector_account_state.h"
#include "model/views/credit_card_state.h"
#include "model/views/iban_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "model/views/unlocked_vault_elements.h"
#include "state/credentials/element_lookups.h"
#include "stories/credentials/credential_vault.h"
#include "stories/story_pattern.h"

namespace tessaly {

namespace {

// The same for an edit story, which answers whether anything changed.
QCoro::Task<> runEdit(std::string context, std::function<QCoro::Task<>()> step, const bool* hasChange,
                      const EditCallbacks& callbacks)
{
    // Captures the address of the flag, not its value: this lambda is built before the step runs,
    // when the flag is still false, and must read what the step left there. The caller's flag
    // therefore has to outlive the await below.
    std::function<void()> onSuccess = [hasChange, onEdited = callbacks.onSuccess] { onEdited(*hasChange); };
    co_await runStoryStepThen(std::move(context), std::move(step), std::move(onSuccess), callbacks.onError,
                              LockedVaultEnding::reported, ReportMoment::afterHiding, callbacks.onUserError);
}

// Whether the vault still shows the element once its edits were sent. A shared vault the user was
// taken out of leaves with the edits it held, which were not kept: the user is told so apart, and
// nothing calls them edited. A vault locked meanwhile tells nothing either way.
template <class View>
bool stillShown(const CredentialVault& vault,
                const std::vector<std::shared_ptr<const View>>& (UnlockedVaultElements::*list)() const noexcept,
                const std::string& id)
{
    // Holds the snapshot for the rest of the function, since the list read below is a reference
    // into it.
    std::shared_ptr<const UnlockedVaultElements> elements;
    try {
        elements = vault.unlockedElements();
    } catch (const VaultLockedException&) {
        // The edit stories ask only after a change was sent, so true leaves their flag as it
        // stood. Only this exception is answered here; another one leaves the step and fails the
        // story.
        return true;
    }
    // The list accessor comes in as a member pointer, so one search serves accounts and secure
    // codes alike.
    const auto& views = (*elements.*list)();
    return std::any_of(views.begin(), views.end(), [&id](const auto& view) { return view->id() == id; });
}

// Sets the change flag when the field's value differs.
template <typename T, typename U>
bool differs(const T& current, const U& next, bool& hasChange)
{
    // An equal field returns without touching the flag, which is only ever raised here. With a new
    // name and an unchanged login, the name raises it and the login leaves it true, so one flag
    // sums up all the fields.
    if (current == next) return false;
    hasChange = true;
    return true;
}

}  // namespace

// Repeats count too: {"a"} and {"a", "a"} differ, while two empty lists are the same.
bool sameLists(const std::vector<std::string>& current, const std::vector<std::string>& next)
{
    return current == next;
}

bool areEqualOrBothEmptyOrNull(const std::string& a, const std::optional<std::string>& b)
{
    // With a empty, both none and an empty b give true; with a = "x" and b none the answer is
    // false, as a is not empty.
    return b ? a == *b : a.empty();
}

// The log names an element by its identifier only: names, logins and addresses are the user's
// data, and the log goes with support requests.
QCoro::Task<> storyAddInternetAccount(AddInternetAccountRequest request)
{
    errorReporter().addLog("storyAddInternetAccount: parentID=" + request.parentID);
    // The coroutine reads its captures through the lambda object, so that object must live until
    // the task ends; it is moved into the runner, which is awaited to its end below.
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        // A vault closed meanwhile is no failure of the app.
        const auto vault = credentialStoryHooks().currentVault();
        // Thrown in place of the StateError of requireCredentialVault, and paired with the
        // loggedOnly ending passed below; the other add stories pass reported.
        if (!vault) throw VaultLockedException();
        co_await vault->createInternetAccount(request.login, request.name, request.note, request.parentID,
                                              request.password, request.totp, validUrls(request.urls));
    };
    co_await runStoryStepThen("storyAddInternetAccount", std::move(step), request.callbacks.onSuccess,
                              request.callbacks.onError, LockedVaultEnding::loggedOnly, ReportMoment::afterHiding,
                              request.callbacks.onUserError);
}

QCoro::Task<> storyAddSecureCode(AddSecureCodeRequest request)
{
    errorReporter().addLog("storyAddSecureCode: parentID=" + request.parentID);
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        // With no current vault, requireCredentialVault throws inside the step, so the failure
        // reaches the runner like one of the creation itself.
        co_await requireCredentialVault()->createSecureCode(request.code, request.name, request.note, request.parentID);
    };
    co_await runStoryStepThen("storyAddSecureCode", std::move(step), request.callbacks.onSuccess,
                              request.callbacks.onError, LockedVaultEnding::reported, ReportMoment::afterHiding,
                              request.callbacks.onUserError);
}

QCoro::Task<> storyAddCreditCard(AddCreditCardRequest request)
{
    // The request has no folder and no identifier, only payment data, so the story's name is all
    // that is logged.
    errorReporter().addLog("storyAddCreditCard");
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        co_await requireCredentialVault()->createCreditCard(request.cardNumber, request.cardTitle, request.cvv,
                                                            request.expiryDate, request.nameOnCard, request.postalCode);
    };
    co_await runStoryStepThen("storyAddCreditCard", std::move(step), request.callbacks.onSuccess,
                              request.callbacks.onError, LockedVaultEnding::reported, ReportMoment::afterHiding,
                              request.callbacks.onUserError);
}

QCoro::Task<> storyAddIban(AddIbanRequest request)
{
    errorReporter().addLog("storyAddIban");
    std::function<QCoro::Task<>()> step = [&request]() -> QCoro::Task<> {
        // The arguments are copied from the request, which stays whole for the callbacks read from
        // it afterwards.
        co_await requireCredentialVault()->createIban(request.bic, request.holderName, request.ibanNumber,
                                                      request.ibanTitle);
    };
    co_await runStoryStepThen("storyAddIban", std::move(step), request.callbacks.onSuccess, request.callbacks.onError,
                              LockedVaultEnding::reported, ReportMoment::afterHiding, request.callbacks.onUserError);
}

QCoro::Task<> storyEditInternetAccount(EditInternetAccountRequest request)
{
    // Looked up before the runner starts. A missing element ends in onError straight away, without
    // a log line and without the runner. The found view is the base of every comparison below,
    // whatever the edits do meanwhile.
    const auto current = findInternetAccount(request.id);
    if (!current) {
        request.callbacks.onError();
        co_return;
    }
    errorReporter().addLog("storyEditInternetAccount: internetAccountID=" + request.id);
    // Shared by the step, which writes it, and by the success callback of runEdit, which reads it
    // through a pointer; it lives in this frame until both are done.
    bool hasChange = false;
    std::function<QCoro::Task<>()> step = [&request, &current, &hasChange]() -> QCoro::Task<> {
        // Taken once, so that all the edits and the synchronisation go to the same vault even if
        // the current one changes during an await.
        const auto vault = requireCredentialVault();
        const std::string& id = request.id;
        if (differs(current->name(), request.name, hasChange))
            co_await vault->editInternetAccountName(id, request.name);
        if (differs(current->login(), request.login, hasChange))
            co_await vault->editInternetAccountLogin(id, request.login);
        // The false asks for no synchronisation with this edit: the single one below covers all
        // the fields.
        if (differs(current->password(), request.password, hasChange))
            co_await vault->editInternetAccountPassword(id, request.password, false);
        // Filtered before the comparison, as the add story filters before storing: an address that
        // validUrls drops from the request does not count as a change by itself.
        auto urls = validUrls(request.urls);
        if (!sameLists(current->urls(), urls)) {
            co_await vault->editInternetAccountUrls(id, std::move(urls));
            hasChange = true;
        }
        if (differs(current->note(), request.note, hasChange))
            co_await vault->editInternetAccountNote(id, request.note);
        if (differs(current->totp(), request.totp, hasChange))
            co_await vault->editInternetAccountTotp(id, request.totp);
        // The edition screen closes while the synchronisation runs.
        request.leaveScreen();
        // The screen has been left by now, changed or not. Without a change nothing is sent, and
        // the success callback gets false.
        if (!hasChange) co_return;
        co_await vault->launchFullSynchro();
        // Reached only when the synchronisation did not throw. The flag turns from "a field
        // changed" into "a field changed and the element is still there".
        hasChange = stillShown(*vault, &UnlockedVaultElements::internetAccounts, id);
    };
    co_await runEdit("storyEditInternetAccount", std::move(step), &hasChange, request.callbacks);
}

QCoro::Task<> storyEditSecureCode(EditSecureCodeRequest request)
{
    // As for an account, a code that is not found ends in onError before anything is logged or
    // started.
    const auto current = findSecureCode(request.id);
    if (!current) {
        request.callbacks.onError();
        co_return;
    }
    errorReporter().addLog("storyEditSecureCode: secureCodeId=" + request.id);
    bool hasChange = false;
    std::function<QCoro::Task<>()> step = [&request, &current, &hasChange]() -> QCoro::Task<> {
        const auto vault = requireCredentialVault();
        if (differs(current->name(), request.name, hasChange))
            co_await vault->editSecureCodeName(request.id, request.name);
        if (differs(current->code(), request.code, hasChange))
            co_await vault->editSecureCodeCode(request.id, request.code);
        if (differs(current->note(), request.note, hasChange))
            co_await vault->editSecureCodeNote(request.id, request.note);
        // Unlike the account story, there is no screen to leave here: an unchanged code simply
        // ends the step with the flag false.
        if (!hasChange) co_return;
        co_await vault->launchFullSynchro();
        hasChange = stillShown(*vault, &UnlockedVaultElements::secureCodes, request.id);
    };
    co_await runEdit("storyEditSecureCode", std::move(step), &hasChange, request.callbacks);
}

QCoro::Task<> storyEditCreditCard(EditCreditCardRequest request)
{
    errorReporter().addLog("storyEditCreditCard");
    bool hasChange = false;
    std::function<QCoro::Task<>()> step = [&request, &hasChange]() -> QCoro::Task<> {
        const auto vault = requireCredentialVault();
        // Looked up inside the step, once a current vault is known to exist, so an exception from
        // the lookup is handled by the runner like one from an edit.
        const auto current = useCreditCard(request.id, nullptr);
        if (differs(current->cardTitle(), request.cardTitle, hasChange))
            co_await vault->editCreditCardTitle(request.id, request.cardTitle);
        if (differs(current->cardNumber(), request.cardNumber, hasChange))
            co_await vault->editCreditCardNumber(request.id, request.cardNumber);
        if (differs(current->nameOnCard(), request.nameOnCard, hasChange))
            co_await vault->editCreditCardNameOnCard(request.id, request.nameOnCard);
        if (differs(current->expiryDate(), request.expiryDate, hasChange))
            co_await vault->editCreditCardExpiryDate(request.id, request.expiryDate);
        // Going from a value to none is a change as well, and the none is passed on to the vault.
        if (differs(current->cvv(), request.cvv, hasChange)) co_await vault->editCreditCardCVV(request.id, request.cvv);
        if (differs(current->postalCode(), request.postalCode, hasChange))
            co_await vault->editCreditCardPostalCode(request.id, request.postalCode);
        // One synchronisation however many fields changed: a new title and a new postal code make
        // two edits and one launch. The flag is not checked against the vault afterwards, as it is
        // for accounts and codes.
        if (hasChange) co_await vault->launchVaultSynchroThenRefreshState();
    };
    co_await runEdit("storyEditCreditCard", std::move(step), &hasChange, request.callbacks);
}

QCoro::Task<> storyEditIban(EditIbanRequest request)
{
    errorReporter().addLog("storyEditIban");
    bool hasChange = false;
    std::function<QCoro::Task<>()> step = [&request, &hasChange]() -> QCoro::Task<> {
        const auto vault = requireCredentialVault();
        // The lookup belongs to the step here too, as for credit cards.
        const auto current = useIban(request.id, nullptr);
        if (differs(current->bic(), request.bic, hasChange)) co_await vault->editIbanBic(request.id, request.bic);
        if (differs(current->holderName(), request.holderName, hasChange))
            co_await vault->editIbanHolderName(request.id, request.holderName);
        if (differs(current->ibanNumber(), request.ibanNumber, hasChange))
            co_await vault->editIbanNumber(request.id, request.ibanNumber);
        if (differs(current->ibanTitle(), request.ibanTitle, hasChange))
            co_await vault->editIbanTitle(request.id, request.ibanTitle);
        // The edits above only hand over their values; this call comes last so that it covers them
        // all.
        if (hasChange) co_await vault->launchVaultSynchroThenRefreshState();
    };
    co_await runEdit("storyEditIban", std::move(step), &hasChange, request.callbacks);
}

QCoro::Task<> storyDeleteCredential(DeleteCredentialRequest request)
{
    constexpr const char* kStory = "storyDeleteCredential";
    const auto& credential = request.credential;
    const auto account = std::dynamic_pointer_cast<const InternetAccountState>(credential);
    // Tested before the question is asked, so the user is not made to confirm a deletion that
    // would then be refused.
    if (account && account->totp()) {
        request.onTotpRefusal();
        co_return;
    }
    // The request's default is an empty function, and calling one throws std::bad_function_call,
    // so callers must set it.
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    // Written after the confirmation: a declined deletion leaves no such line in the log.
    errorReporter().addLog("storyDeleteCredential: credentialID=" + credential->id());
    // Editors and readers of a shared vault may not delete its elements; a vault that is gone
    // fails in the step below.
    if (const auto vault = credentialStoryHooks().currentVault();
        vault && vault->accessLevel(credential->id()) != AccessLevel::OwnerAccess) {
        // Any access other than the owner's ends the story here, after the confirmation and with
        // no callback, as a declined one does.
        co_return;
    }
    const auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(credential);
    // Only a connector account's deletion writes this. Accounts and secure codes leave it at done,
    // so their finished step leads to onSuccess.
    DeletionStatus status = DeletionStatus::done;
    std::function<QCoro::Task<>()> step = [&credential, &account, &connector, &status]() -> QCoro::Task<> {
        const auto vault = requireCredentialVault();
        if (account) {
            co_await vault->deleteInternetAccount(credential->id());
        } else if (std::dynamic_pointer_cast<const SecureCodeState>(credential)) {
            co_await vault->deleteSecureCode(credential->id());
        } else if (connector) {
            status = co_await vault->deleteConnectorAccount(connector);
        }
    };
    // The plain step is used because the callback depends on the status as well: a false answer
    // means that the step failed, and only after a true one is the status worth reading.
    auto run = runStoryStep(kStory, std::move(step));
    if (!co_await std::move(run)) {
        request.callbacks.onError();
        co_return;
    }
    // Every case returns except error, which goes on to the second question. Only a connector
    // account can get there, so the connector pointer is set in the forced deletion.
    switch (status) {
    case DeletionStatus::done: request.callbacks.onSuccess(); co_return;
    case DeletionStatus::pending: request.onPartnerPending(); co_return;
    case DeletionStatus::denied: request.onPartnerRefused(); co_return;
    case DeletionStatus::canceled: request.onPartnerCancelled(); co_return;
    case DeletionStatus::error: break;
    }
    auto confirmingForce = request.confirmForceDeletion();
    if (!co_await std::move(confirmingForce)) co_return;
    // The vault is asked for again, since the current one may have changed or closed while the
    // user was answering.
    std::function<QCoro::Task<>()> force = [&connector]() -> QCoro::Task<> {
        co_await requireCredentialVault()->forceDeleteConnectorAccount(connector);
    };
    auto forced = runStoryStep(kStory, std::move(force));
    if (!co_await std::move(forced)) request.callbacks.onError();
}

QCoro::Task<> storyDeletePaymentSecret(DeletePaymentSecretRequest request)
{
    // Logged before the question, unlike a credential's deletion, so this line shows that the
    // story began, not that the user agreed.
    errorReporter().addLog("storyDeletePaymentSecret");
    auto confirming = request.requestConfirmation();
    if (!co_await std::move(confirming)) co_return;
    const auto& payment = request.payment;
    std::function<QCoro::Task<>()> step = [&payment]() -> QCoro::Task<> {
        const auto vault = requireCredentialVault();
        // The concrete type of the payment element picks the vault call; the identifier alone does
        // not tell a card from an IBAN.
        if (std::dynamic_pointer_cast<const CreditCardState>(payment)) {
            co_await vault->deleteCreditCard(payment->id());
        } else if (std::dynamic_pointer_cast<const IbanState>(payment)) {
            co_await vault->deleteIban(payment->id());
        }
    };
    // Leaves the locked-vault ending, the report moment and the user-error callback to the
    // runner's defaults.
    co_await runStoryStepThen("storyDeletePaymentSecret", std::move(step), request.callbacks.onSuccess,
                              request.callbacks.onError);
}

}  // namespace tessaly
