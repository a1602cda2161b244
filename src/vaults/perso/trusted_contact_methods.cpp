// TrustedContactMethods: the contact cache the synchronisation and the unlock rebuild.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/error_reporter_interface.h"
#include "model/events/trusted_contact_events.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

constexpr std::string_view kReplayContext =
    "TrustedContactMethods._refreshTrustedContactList.handleTrustedContactEvents";

// The first entry with that relationship identifier; a missing one fails the event.
TrustedContactCache& entryOf(std::vector<TrustedContactCache>& contacts, const std::string& id)
{
    const auto found = std::find_if(contacts.begin(), contacts.end(),
                                    [&id](const TrustedContactCache& contact) { return contact.contactRelationshipID == id; });
    if (found == contacts.end()) throw std::runtime_error("Bad state: No element");
    return *found;
}

void applyContactEvent(std::vector<TrustedContactCache>& contacts, const TessalyEvent& event)
{
    switch (event.kind()) {
    case EventKind::addTrustedContact: {
        const auto& addition = event.as<TrustedContactAdditionEvent>();
        contacts.push_back({addition.contactRelationshipID(), addition.name(), addition.secretKey(),
                            std::nullopt, false, false});
        break;
    }
    case EventKind::confirmTrustedContact: {
        const auto& confirmation = event.as<TrustedContactConfirmationEvent>();
        for (TrustedContactCache& contact : contacts) {
            if (contact.contactRelationshipID == confirmation.contactRelationshipID()) {
                contact.contactVaultId = confirmation.serverId();
                break;
            }
        }
        break;
    }
    case EventKind::editTrustedContactName: {
        const auto& edition = event.as<TrustedContactNameEditionEvent>();
        entryOf(contacts, edition.contactRelationshipID()).name = edition.name();
        break;
    }
    case EventKind::dropTrustedContact: {
        const std::string& id = event.as<TrustedContactDropEvent>().contactRelationshipID();
        std::erase_if(contacts, [&id](const TrustedContactCache& contact) { return contact.contactRelationshipID == id; });
        break;
    }
    case EventKind::myDataBackup:
        entryOf(contacts, event.as<MyDataBackup>().contactRelationshipID()).hasMyDataBackup = true;
        break;
    case EventKind::cancelMyDataBackup:
        entryOf(contacts, event.as<MyDataBackupCancellation>().contactRelationshipID()).hasMyDataBackup = false;
        break;
    case EventKind::myPasswordBackup:
        entryOf(contacts, event.as<MyPasswordBackup>().contactRelationshipID()).hasMyPasswordBackup = true;
        break;
    case EventKind::cancelMyPasswordBackup:
        entryOf(contacts, event.as<MyPasswordBackupCancellation>().contactRelationshipID()).hasMyPasswordBackup =
            false;
        break;
    case EventKind::contactDataBackup:
        entryOf(contacts, event.as<ContactDataBackup>().contactRelationshipID());
        break;
    case EventKind::cancelContactDataBackup:
        entryOf(contacts, event.as<ContactDataBackupCancellation>().contactRelationshipID());
        break;
    case EventKind::contactPasswordBackup:
        entryOf(contacts, event.as<ContactPasswordBackup>().contactRelationshipID());
        break;
    case EventKind::cancelContactPasswordBackup:
        entryOf(contacts, event.as<ContactPasswordBackupCancellation>().contactRelationshipID());
        break;
    default:
        break;
    }
}

}  // namespace

void PersoVaultOrchestrator::_refreshTrustedContactList()
{
    std::vector<TrustedContactCache> contacts;
    for (const TessalyEvent& event : _allVaultEvents()) {
        try {
            applyContactEvent(contacts, event);
        } catch (const std::exception& error) {
            const auto failure =
                std::make_exception_ptr(std::runtime_error(std::string("Contact event parsing failed - ") + error.what()));
            errorReporter().reportException(failure, kReplayContext);
        }
    }
    session().trustedContacts = std::move(contacts);
}

QCoro::Task<std::pair<bool, std::exception_ptr>> PersoVaultOrchestrator::_pullTrustedContactEvents(std::string)
{
    // The message exchange with contacts belongs to the trusted-contact operations, which this
    // build does not have yet. Nothing is read, so the messages wait on the server for them.
    co_return std::pair<bool, std::exception_ptr>(false, nullptr);
}

}  // namespace tessaly
