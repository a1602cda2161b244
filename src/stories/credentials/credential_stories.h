#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "core/date_time.h"
#include "model/elements/totp_url_descriptor.h"

namespace tessaly {

class CredentialElementState;
class PaymentElement;
class TessalyException;

// The callbacks every credential story takes. A confirmation that does not answer true ends the
// story at once, with no further callback.
struct StoryCallbacks {
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    // A failure that is an app exception, when set (an add story): told in its own words, in place
    // of onError.
    std::function<void(const TessalyException&)> onUserError = {};
};

struct AddInternetAccountRequest {
    std::string name = {};
    std::string login = {};
    std::string password = {};
    std::vector<std::string> urls = {};
    std::optional<std::string> note = {};
    std::optional<TotpUrlDescriptor> totp = {};
    std::string parentID = {};
    StoryCallbacks callbacks = {};
};

struct AddSecureCodeRequest {
    std::string code = {};
    std::string name = {};
    std::optional<std::string> note = {};
    std::string parentID = {};
    StoryCallbacks callbacks = {};
};

struct AddCreditCardRequest {
    std::string cardNumber;
    std::string cardTitle;
    std::optional<std::string> cvv;
    DateTime expiryDate;
    std::string nameOnCard;
    std::string postalCode;
    StoryCallbacks callbacks;
};

struct AddIbanRequest {
    std::string bic = {};
    std::string holderName = {};
    std::string ibanNumber = {};
    std::string ibanTitle = {};
    StoryCallbacks callbacks = {};
};

// The edit stories answer whether any field changed and the vault still shows the element once
// the edits were sent (a shared vault the user was taken out of leaves with them).
struct EditCallbacks {
    std::function<void(bool hasChange)> onSuccess = [](bool) {};
    std::function<void()> onError = [] {};
    // As StoryCallbacks::onUserError.
    std::function<void(const TessalyException&)> onUserError = {};
};

struct EditInternetAccountRequest {
    std::string id = {};
    std::string name = {};
    std::string login = {};
    std::string password = {};
    std::vector<std::string> urls = {};
    std::optional<std::string> note = {};
    std::optional<TotpUrlDescriptor> totp = {};
    EditCallbacks callbacks = {};
    // Closes the edition screen once the edits are queued, before the synchronisation.
    std::function<void()> leaveScreen = [] {};
};

struct EditSecureCodeRequest {
    std::string id;
    std::string code;
    std::string name;
    std::optional<std::string> note;
    EditCallbacks callbacks;
};

struct EditCreditCardRequest {
    std::string id;
    std::string cardNumber;
    std::string cardTitle;
    std::optional<std::string> cvv;
    DateTime expiryDate;
    std::string nameOnCard;
    std::string postalCode;
    EditCallbacks callbacks;
};

struct EditIbanRequest {
    std::string id = {};
    std::string bic = {};
    std::string holderName = {};
    std::string ibanNumber = {};
    std::string ibanTitle = {};
    EditCallbacks callbacks = {};
};

struct DeleteCredentialRequest {
    std::shared_ptr<const CredentialElementState> credential = {};
    StoryCallbacks callbacks = {};
    std::function<QCoro::Task<bool>()> requestConfirmation = {};
    // An account holding a one-time-password secret is not deleted until the secret is removed.
    std::function<void()> onTotpRefusal = [] {};
    // A connector account the partner did not delete: one of these ends the story.
    std::function<void()> onPartnerPending = [] {};
    std::function<void()> onPartnerRefused = [] {};
    std::function<void()> onPartnerCancelled = [] {};
    // The partner failed: delete from the vault only?
    std::function<QCoro::Task<bool>()> confirmForceDeletion = {};
};

struct DeletePaymentSecretRequest {
    std::shared_ptr<const PaymentElement> payment;
    StoryCallbacks callbacks;
    std::function<QCoro::Task<bool>()> requestConfirmation;
};

// Each story logs its name and non-secret fields only, runs on the current vault between the
// loader and the synchronisation indicator, and reports a failure under its own name.
QCoro::Task<> storyAddInternetAccount(AddInternetAccountRequest request);
QCoro::Task<> storyAddSecureCode(AddSecureCodeRequest request);
QCoro::Task<> storyAddCreditCard(AddCreditCardRequest request);
QCoro::Task<> storyAddIban(AddIbanRequest request);

// Queue one edit per changed field, in a fixed order, then synchronise once when one changed.
QCoro::Task<> storyEditInternetAccount(EditInternetAccountRequest request);
QCoro::Task<> storyEditSecureCode(EditSecureCodeRequest request);
QCoro::Task<> storyEditCreditCard(EditCreditCardRequest request);
QCoro::Task<> storyEditIban(EditIbanRequest request);

// Into the trash; only the owner of the element's shared vault may.
QCoro::Task<> storyDeleteCredential(DeleteCredentialRequest request);
QCoro::Task<> storyDeletePaymentSecret(DeletePaymentSecretRequest request);

// Same length and the same texts at every position: a reordering is a change.
bool sameLists(const std::vector<std::string>& current, const std::vector<std::string>& next);
// a equals b, or b is none and a is empty.
bool areEqualOrBothEmptyOrNull(const std::string& a, const std::optional<std::string>& b);

}  // namespace tessaly
