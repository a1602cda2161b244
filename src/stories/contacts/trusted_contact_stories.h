#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/perso/trusted_contact_data.h"
#include "model/server/physical_data_transfer.h"
#include "model/views/trusted_contact_state.h"

// The trusted-contact screens' entry points on the current personal vault. Each writes its name
// to the log, asks its confirmation first where it has one (anything but true ends it without a
// callback), then runs its operation between the loader (and, for most, the synchronisation
// indicator) and its success callback. Any failure, no current personal vault included, hides the
// loader, marks the indicator failed when it was started, is reported under the story's name and
// ends in `onError`, which gets no argument.

namespace tessaly {

using ContactConfirmation = std::function<QCoro::Task<bool>()>;

struct InviteTrustedContactRequest {
    std::string contactName;
    // The contact's name when an invitation is renewed, else none.
    std::optional<std::string> previousName;
    // The user's own name for this invitation.
    std::string myName;
    std::function<void()> onError;
    std::function<void(const PhysicalDataTransferDTO& invitation)> onSuccess;
};
// A new contact and its invitation code (or a renewed code for the contact named
// `previousName`); the devices' statuses are reloaded before the success callback.
QCoro::Task<> storyInviteNewTrustedContact(InviteTrustedContactRequest request);

struct ChooseNewContactNameRequest {
    // Read from the invitation code.
    TrustedContactData data;
    // The name the user gives the inviter.
    std::string name;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
// Accepts the invitation; the devices' statuses are reloaded before the success callback.
QCoro::Task<> storyChooseNewContactName(ChooseNewContactNameRequest request);

struct ReinviteTrustedContactRequest {
    TrustedContactState contact;
    std::function<void()> onError;
    // The new code and the own name it carries: the current vault's name.
    std::function<void(const PhysicalDataTransferDTO& invitation, const std::string& myName)> onSuccess;
};
// Leaves the synchronisation indicator alone.
QCoro::Task<> storyReinviteTrustedContact(ReinviteTrustedContactRequest request);

struct EditTrustedContactNameRequest {
    TrustedContactState contact;
    std::string newName;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyEditTrustedContactName(EditTrustedContactNameRequest request);

// One operation on one contact; `confirm` is asked first by the stories that say so.
struct TrustedContactRequest {
    TrustedContactState contact;
    ContactConfirmation confirm;
    std::function<void()> onError;
    std::function<void()> onSuccess;
    // A cancellation of a backup is done once the server and the contact took it; when only the
    // synchronisation of its event failed, this is called instead of onSuccess, with that failure
    // as the app's exception (or null), and the indicator shows the failure. The event goes with
    // the next synchronisation.
    std::function<void(const TessalyException* error)> onDoneNotSynchronised = {};
};
// Confirmed: revokes the relationship.
QCoro::Task<> storyDeleteTrustedContact(TrustedContactRequest request);
// Not confirmed: `confirm` is not asked.
QCoro::Task<> storyInitMasterPasswordBackupWithContact(TrustedContactRequest request);
QCoro::Task<> storyCancelMasterPasswordBackupWithContact(TrustedContactRequest request);
// Confirmed; leaves the synchronisation indicator alone.
QCoro::Task<> storyInitDataBackupWithContact(TrustedContactRequest request);
QCoro::Task<> storyCancelDataBackupWithContact(TrustedContactRequest request);

struct ContactBackupCodeRequest {
    TrustedContactState contact;
    ContactConfirmation confirm;
    // Asked after the confirmation for a master-password code: true when the contact's app
    // takes the whole list of keys.
    ContactConfirmation acceptsWholeKeyList;
    std::function<void()> onError;
    std::function<void(const PhysicalDataTransferDTO& code)> onSuccess;
};
// On the contact's side: the one-time code with which the user gets back the master-password
// backup keys (or the data backup) held here. Both leave the synchronisation indicator alone.
QCoro::Task<> storyGenerateContactMasterPasswordBackupCode(ContactBackupCodeRequest request);
QCoro::Task<> storyGenerateContactDataBackupCode(ContactBackupCodeRequest request);

struct RetrieveContactNameRequest {
    // "<invitation id>-<P1>-<P2>".
    std::string code;
    std::function<void()> onInvitationRevoked;
    std::function<void()> onError;
    std::function<void()> onSelfInvitation;
    std::function<void(const TrustedContactData& data)> onSuccess;
};
// Reads an invitation code with the current personal vault. An invitation of one's own and a
// revoked one end in their callbacks without a report; any other failure is reported
// ("storyRetrieveContactName") and ends in onError.
QCoro::Task<> storyRetrieveContactName(RetrieveContactNameRequest request);

// True when the current personal vault has a master password of its own and no contact of the
// list holds its backup.
bool shouldShowPasswordBackupWarning(const std::vector<TrustedContactState>& contacts);

}  // namespace tessaly
