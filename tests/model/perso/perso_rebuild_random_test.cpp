// The indexed rebuild against the plain reference rebuild, on random logs whose few identifiers,
// dates and folders collide often.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/perso/perso_vault_state.h"
#include "perso_event_builders.h"
#include "perso_state_snapshot.h"
#include "reference_perso_rebuild.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

// Checks the indexed rebuild of the vault state against a reference rebuild on a thousand seeded
// random logs. The generator draws a main log and a log per shared vault from very small pools, so
// that events often hit the same element, and the test compares both the resulting states and the
// reported messages. The main log is then split into numbered events and a queue and rebuilt once
// more, which must change nothing. All draws come from one engine in sequence, so the order of
// calls is part of what a seed means.
class RandomLogs {
public:
    explicit RandomLogs(unsigned seed) : m_random(seed) {}

    // The main log never holds the three recipient kinds that fail the whole rebuild.
    TessalyEvent mainEvent()
    {
        // Draws again when a kind is refused; putting a fixed kind in its place would make that
        // kind more frequent than the others.
        for (;;) {
            const TessalyEvent event = anyEvent(m_mainIds);
            if (event.kind() != EventKind::sharedVaultEditName &&
                event.kind() != EventKind::sharedVaultAddRecipient &&
                event.kind() != EventKind::sharedVaultRemoveRecipient) {
                return event;
            }
        }
    }

    // Mostly element events, a few of every other kind, refused ones included.
    TessalyEvent sharedEvent()
    {
        // One event in four can be of any kind; the other three come from the list below.
        if (pick(4) == 0) {
            return anyEvent(m_sharedIds);
        }
        // Holds the three kinds that mainEvent filters out, since a shared vault's own log is
        // where they apply, and the pairs of creation, deletion and restoration that depend on
        // order.
        static const EventKind common[] = {
            EventKind::createSecureCode, EventKind::deleteSecureCode, EventKind::editSecureCodeNote,
            EventKind::moveSecureCode, EventKind::restoreSecureCodeFromTrash,
            EventKind::createInternetAccount, EventKind::deleteInternetAccount,
            EventKind::restoreInternetAccountFromTrash, EventKind::createFolder,
            EventKind::deleteFolder, EventKind::restoreFolderFromTrash, EventKind::moveFolder,
            EventKind::createConnectorAccount, EventKind::sharedVaultEditName,
            EventKind::sharedVaultAddRecipient, EventKind::sharedVaultRemoveRecipient,
            EventKind::sharedVaultSetUniqueElement};
        return eventOfKind(common[pick(std::size(common))], m_sharedIds);
    }

    // Often a last event that puts a shared vault in the trash, so that trashed shared vaults
    // keep their content.
    std::vector<TessalyEvent> mainLog(int count)
    {
        std::vector<TessalyEvent> log;
        for (int i = 0; i < count; ++i) {
            log.push_back(mainEvent());
        }
        // Added after the loop, so no later event restores or drops that vault. The log then has
        // count + 1 events.
        if (pick(2) == 0) {
            log.push_back(SharedVaultTrashEvent(oneOf(m_keys), date()));
        }
        return log;
    }

    std::vector<PersoSharedVaultLog> sharedLogs()
    {
        std::vector<PersoSharedVaultLog> logs;
        for (const std::string& key : m_keys) {
            // One key in four gets no log, so the main log can create a shared vault without
            // content, and a log can exist for a vault that the main log did not create.
            if (pick(4) == 0) {
                continue;
            }
            PersoSharedVaultLog log{key, {}};
            // Puts the unique element event first in about a third of the logs. sharedEvent can
            // also draw it, so it may turn up later or twice.
            if (pick(3) == 0) {
                log.events.push_back(SharedVaultUniqueElementSet());
            }
            // From 0 to 39 events, so empty logs occur as well.
            const std::size_t count = pick(40);
            for (std::size_t i = 0; i < count; ++i) {
                log.events.push_back(sharedEvent());
            }
            logs.push_back(std::move(log));
        }
        // Without this the logs would come in the order of m_keys, and a rebuild that relied on
        // that order would go unnoticed.
        std::shuffle(logs.begin(), logs.end(), m_random);
        return logs;
    }

private:
    // Both bounds are inclusive, so pick(3) gives 0, 1 or 2. The count must be at least 1, since 0
    // - 1 wraps to the largest size. The standard does not fix how the distribution maps engine
    // output, so a seed can give other logs with another standard library.
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }
    template <class T, std::size_t N>
    const T& oneOf(const T (&values)[N])
    {
        return values[pick(N)];
    }
    const std::string& oneOf(const std::vector<std::string>& values) { return values[pick(values.size())]; }

    // Gives no value one time in three, otherwise the text with a digit, such as "note0" to
    // "note2". The second draw happens only when there is a value.
    std::optional<std::string> maybe(const char* text)
    {
        return pick(3) == 0 ? std::nullopt : std::optional<std::string>(text + std::to_string(pick(3)));
    }
    // Three possible results per prefix, so an edit often sets the value that is already there.
    std::string text(const char* prefix) { return prefix + std::to_string(pick(3)); }
    DateTime date()
    {
        // The first two have the same calendar fields, one in local time and one in UTC. They are
        // the same instant where local time is UTC and differ elsewhere, so date comparisons meet
        // ties, near ties and a date a month later.
        static const DateTime dates[] = {DateTime::local(2024, 1, 1), DateTime::utc(2024, 1, 1),
                                         DateTime::local(2024, 2, 1)};
        return oneOf(dates);
    }
    std::vector<std::string> urls()
    {
        std::vector<std::string> urls;
        const std::size_t count = pick(3);
        for (std::size_t i = 0; i < count; ++i) {
            // Half of the entries are a bare scheme without a host. With 0 to 2 entries, a list
            // can be empty, hold duplicates or hold nothing but bare schemes.
            urls.push_back(pick(2) == 0 ? "https://" : text("https://site.example/"));
        }
        return urls;
    }
    std::optional<TotpUrlDescriptor> totp()
    {
        return pick(2) == 0 ? std::nullopt : std::optional<TotpUrlDescriptor>(TotpUrlDescriptor{text("S")});
    }
    std::vector<boost::json::object> accountData()
    {
        boost::json::object field;
        field["type"] = "email";
        field["key"] = text("k");
        // The field is built before this draw, so an empty result uses as many draws as a filled
        // one.
        return pick(2) == 0 ? std::vector<boost::json::object>{} : std::vector{field};
    }

    TessalyEvent anyEvent(const std::vector<std::string>& ids)
    {
        // Relies on the enumerators running from 0 without gaps below kEventKindCount; a gap would
        // yield a value that matches no case and ends as an unknown event.
        return eventOfKind(static_cast<EventKind>(pick(kEventKindCount)), ids);
    }

    TessalyEvent eventOfKind(EventKind kind, const std::vector<std::string>& ids)
    {
        // These four values are drawn for every kind, used or not. Adding or moving a draw here
        // shifts all later events of a seed. One identifier can serve as a code, an account and a
        // folder in the same log, so events also meet elements of another kind.
        const std::string id = oneOf(ids);
        const std::string parent = oneOf(m_parents);
        const std::string contact = text("rel");
        const std::int64_t index = static_cast<std::int64_t>(pick(3)) + 1;
        switch (kind) {
        case EventKind::createSecureCode:
            // Several draws inside one argument list are evaluated in an order the compiler
            // chooses, so a seed may give other logs elsewhere. The comparison still holds, as
            // each rebuild gets the same finished log.
            return SecureCodeCreationEvent(id, text("n"), text("c"), parent, maybe("note"));
        case EventKind::deleteSecureCode: return SecureCodeDeletionEvent(id, date());
        case EventKind::editSecureCodeName: return SecureCodeNameEditionEvent(id, text("n"), date());
        case EventKind::editSecureCodeCode: return SecureCodeCodeEditionEvent(id, text("c"), date());
        case EventKind::editSecureCodeNote: return SecureCodeNoteEditionEvent(id, maybe("note"), date());
        case EventKind::moveSecureCode: return SecureCodeMoveEvent(id, parent, date());
        case EventKind::createInternetAccount:
            return InternetAccountCreationEvent(id, text("n"), urls(), text("l"), text("p"),
                                                maybe("note"), totp(), parent, date());
        case EventKind::deleteInternetAccount: return InternetAccountDeletionEvent(id, date());
        case EventKind::editInternetAccountName:
            return InternetAccountNameEditionEvent(id, text("n"), date());
        case EventKind::editInternetAccountLogin:
            return InternetAccountLoginEditionEvent(id, text("l"), date());
        case EventKind::editInternetAccountPassword:
            return InternetAccountPasswordEditionEvent(id, text("p"), date());
        case EventKind::editInternetAccountUrls: return InternetAccountUrlsEditionEvent(id, urls(), date());
        case EventKind::editInternetAccountNote:
            return InternetAccountNoteEditionEvent(id, maybe("note"), date());
        case EventKind::editInternetAccountTotp: return InternetAccountTotpEditionEvent(id, totp(), date());
        case EventKind::moveInternetAccount: return InternetAccountMoveEvent(id, parent, date());
        case EventKind::createConnectorAccount:
            return ConnectorAccountCreationEvent(id, text("n"), text("u"), text("l"), text("p"),
                                                 maybe("note"), parent, date(), accountData());
        // Connector, IBAN and credit card deletions carry no date, unlike those of codes, accounts
        // and folders.
        case EventKind::deleteConnectorAccount: return ConnectorAccountDeletionEvent(id);
        case EventKind::editConnectorAccountName:
            return ConnectorAccountNameEditionEvent(id, text("n"), date());
        case EventKind::editConnectorAccountNote:
            return ConnectorAccountNoteEditionEvent(id, maybe("note"), date());
        case EventKind::editConnectorAccountData:
            return ConnectorAccountDataEditionEvent(id, accountData(), date());
        case EventKind::moveConnectorAccount: return ConnectorAccountMoveEvent(id, parent, date());
        case EventKind::createFolder: return FolderCreationEvent(id, text("n"), parent);
        case EventKind::deleteFolder: return FolderDeletionEvent(id, date());
        case EventKind::editFolder: return FolderEditionEvent(id, text("n"), date());
        case EventKind::moveFolder: return FolderMoveEvent(id, parent, date());
        case EventKind::createIban:
            return IbanCreationEvent(id, text("t"), text("n"), text("b"), text("h"));
        case EventKind::deleteIban: return IbanDeletionEvent(id);
        case EventKind::editIbanTitle: return IbanTitleEditionEvent(id, text("t"), date());
        case EventKind::editIbanNumber: return IbanNumberEditionEvent(id, text("n"), date());
        case EventKind::editIbanBic: return IbanBicEditionEvent(id, text("b"), date());
        case EventKind::editIbanHolderName: return IbanHolderNameEditionEvent(id, text("h"), date());
        case EventKind::createCreditCard:
            return CreditCardCreationEvent(id, text("t"), text("n"), text("o"), date(), text("p"),
                                           maybe("cvv"));
        case EventKind::deleteCreditCard: return CreditCardDeletionEvent(id);
        case EventKind::editCreditCardTitle: return CreditCardTitleEditionEvent(id, text("t"), date());
        case EventKind::editCreditCardNumber: return CreditCardNumberEditionEvent(id, text("n"), date());
        case EventKind::editCreditCardNameOnCard:
            return CreditCardNameOnCardEditionEvent(id, text("o"), date());
        case EventKind::editCreditCardExpiryDate:
            // The new expiry date and the date of the edit come from the same three dates and are
            // often equal.
            return CreditCardExpiryDateEditionEvent(id, date(), date());
        // The date stands before the value here, the reverse of the other edits.
        case EventKind::editCreditCardCvv: return CreditCardCvvEditionEvent(id, date(), maybe("cvv"));
        case EventKind::editCreditCardPostalCode:
            return CreditCardPostalCodeEditionEvent(id, text("p"), date());
        case EventKind::generatePasswordBackupKey: return PasswordBackupKeyGenerationEvent("k");
        // Device, recipient and ownership events share the indices 1 to 3, so additions repeat and
        // removals often name an index that was not added.
        case EventKind::addDevice: return DeviceAdditionEvent(index, text("d"), "1.0", date());
        case EventKind::updateMasterPassword: return MasterPasswordUpdate(index, "pw", date());
        case EventKind::removeDevice: return DeviceRemovalEvent(index);
        // Contacts are rel0 to rel2, drawn independently of earlier events, so a confirmation,
        // drop or backup can come before the addition it refers to.
        case EventKind::addTrustedContact: return TrustedContactAdditionEvent(contact, text("n"), "k");
        case EventKind::editTrustedContactName: return TrustedContactNameEditionEvent(contact, text("n"));
        case EventKind::confirmTrustedContact: return TrustedContactConfirmationEvent(contact, text("v"));
        case EventKind::dropTrustedContact: return TrustedContactDropEvent(contact);
        case EventKind::myDataBackup: return MyDataBackup(contact);
        case EventKind::cancelMyDataBackup: return MyDataBackupCancellation(contact);
        case EventKind::contactDataBackup: return ContactDataBackup(contact);
        case EventKind::cancelContactDataBackup: return ContactDataBackupCancellation(contact);
        case EventKind::myPasswordBackup: return MyPasswordBackup(contact);
        case EventKind::cancelMyPasswordBackup: return MyPasswordBackupCancellation(contact);
        case EventKind::contactPasswordBackup: return ContactPasswordBackup(contact, "k");
        case EventKind::cancelContactPasswordBackup: return ContactPasswordBackupCancellation(contact);
        // Shared vault events take their identifier from m_keys and not from ids, so they match
        // the keys of the logs built by sharedLogs.
        case EventKind::createSharedVault: return SharedVaultCreationEvent(oneOf(m_keys), "s", "k");
        case EventKind::sharedVaultSetUniqueElement: return SharedVaultUniqueElementSet();
        case EventKind::sharedVaultEditName: return SharedVaultNameEditionEvent(text("n"));
        case EventKind::sharedVaultAddRecipient:
            return SharedVaultRecipientAdditionEvent(index, text("v"), text("n"));
        case EventKind::sharedVaultRemoveRecipient: return SharedVaultRecipientRemovalEvent(index);
        case EventKind::dropSharedVault: return SharedVaultDropEvent(oneOf(m_keys));
        case EventKind::putSharedVaultInTrash: return SharedVaultTrashEvent(oneOf(m_keys), date());
        case EventKind::restoreSharedVaultFromTrash:
            return SharedVaultRestoreFromTrashEvent(oneOf(m_keys), parent);
        case EventKind::giveSharedVaultOwnership: return GiveSharedVaultOwnershipEvent(index);
        case EventKind::removeSharedVaultOwnership: return RemoveSharedVaultOwnershipEvent(index);
        case EventKind::moveSharedVaultIntoFolder: return SharedVaultMoveToFolder(oneOf(m_keys), parent);
        case EventKind::restoreInternetAccountFromTrash:
            return InternetAccountRestoreFromTrashEvent(id, parent);
        case EventKind::permanentlyDeleteInternetAccountFromTrash:
            return InternetAccountPermanentDeletionFromTrashEvent(id);
        case EventKind::restoreSecureCodeFromTrash: return SecureCodeRestoreFromTrashEvent(id, parent);
        case EventKind::permanentlyDeleteSecureCodeFromTrash:
            return SecureCodePermanentDeletionFromTrashEvent(id);
        case EventKind::restoreFolderFromTrash: return FolderRestoreFromTrashEvent(id, parent);
        case EventKind::permanentlyDeleteFolderFromTrash: return FolderPermanentDeletionFromTrashEvent(id);
        case EventKind::unknownEvent: return testing::perso::unknown();
        }
        // Reached when the value matches no case. The switch has no default, which lets compilers
        // warn when a new kind is not handled above.
        return testing::perso::unknown();
    }

    // Every draw advances this engine, so none of the drawing methods can be const.
    std::mt19937 m_random;
    // "sv1_9" names the same shared vault as "1_9" for the trash rules; identifiers with "/" in
    // the main log reach into shared vaults' trash.
    const std::vector<std::string> m_keys = {"1_8", "1_9", "sv1_9"};
    const std::vector<std::string> m_mainIds = {"1_1", "1_2", "1_3", "1_4", "1_9/2_1", "sv1_9/2_2"};
    // "0_0" is also in the pool of parents, so an element can carry the very identifier that other
    // events name as their parent.
    const std::vector<std::string> m_sharedIds = {"2_1", "2_2", "0_0"};
    // "1_1" and "1_2" are element identifiers in the main log alone and "2_1" in the shared logs
    // alone, so both kinds of log name parents that they do not create. An element can also get
    // itself as parent, or two folders each other.
    const std::vector<std::string> m_parents = {"0_0", "1_1", "1_2", "2_1"};
};

// Joins context and message and keeps the order of the reports. Hints are left out, so a
// difference in hints alone does not fail the test.
std::vector<std::string> reportsOf(const testing::RecordingErrorReporter& reporter)
{
    std::vector<std::string> messages;
    for (const auto& report : reporter.reports) {
        messages.push_back(report.context + ": " + report.message);
    }
    return messages;
}

TEST(PersoRebuildRandom, IndexedRebuildAgreesWithTheReference)
{
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A new generator for each seed, so a failing seed can be run alone with the same result.
        RandomLogs random(seed);
        // The main log has to be drawn before the shared logs; swapping the two calls would change
        // both for every seed.
        const std::vector<TessalyEvent> mainLog = random.mainLog(120);
        const std::vector<PersoSharedVaultLog> sharedLogs = random.sharedLogs();

        testing::ScopedRecordingReporter indexedReports;
        const testing::PersoStateSnapshot indexed =
            testing::snapshotOf(*PersoVaultStateUnlocked::initWithEvents(mainLog, sharedLogs));
        // Copied here because the messages serve twice: against the reference, and against the
        // rebuild from numbered events.
        const std::vector<std::string> indexedMessages = reportsOf(*indexedReports);

        // A second reporter, set up just before the reference runs, keeps its messages apart from
        // those of the indexed rebuild.
        testing::ScopedRecordingReporter referenceReports;
        const testing::PersoStateSnapshot reference =
            testing::referencePersoRebuild(mainLog, sharedLogs);

        // Stops at the first seed that differs; the trace gives the seed and the message gives the
        // first difference instead of two whole states.
        ASSERT_TRUE(indexed == reference)
            << "first difference: " << testing::PersoStateSnapshot::firstDifference(indexed, reference);
        // Equal states are not enough: the same messages must also come in the same order.
        ASSERT_EQ(indexedMessages, reportsOf(*referenceReports));

        // The same log held as a vault's content: numbered events (indexes with gaps, inserted
        // out of order), then the queue.
        EventList numbered;
        // Goes from no queued event to all of them as the seed grows. With 120 events, seed 5
        // queues 5, seed 120 queues all and seed 121 queues none.
        const std::size_t queued = seed % (mainLog.size() + 1);
        // Walks from the last numbered event down to the first, so insertion order is the reverse
        // of log order and the list has to sort by index. With seed 5 the offset is 2, and events
        // 0, 1 and 2 get the indices 2, 5 and 8.
        for (std::size_t i = mainLog.size() - queued; i-- > 0;) {
            numbered.emplace(static_cast<std::int64_t>(3 * i + seed % 3), mainLog[i]);
        }
        // The queue takes the last events in their log order, so the numbered events followed by
        // the queue make up mainLog again, without overlap or loss.
        const std::vector<TessalyEvent> queue(mainLog.end() - static_cast<std::ptrdiff_t>(queued), mainLog.end());
        testing::ScopedRecordingReporter contentReports;
        const testing::PersoStateSnapshot fromContent =
            testing::snapshotOf(*PersoVaultStateUnlocked::initWithEvents(numbered, queue, sharedLogs));
        // Compared with the reference and not with the indexed state, which is already known to be
        // equal at this point.
        ASSERT_TRUE(fromContent == reference)
            << "first difference: " << testing::PersoStateSnapshot::firstDifference(fromContent, reference);
        ASSERT_EQ(reportsOf(*contentReports), indexedMessages);
    }
}

}  // namespace
}  // namespace tessaly
