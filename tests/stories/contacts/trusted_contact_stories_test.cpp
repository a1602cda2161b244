// The trusted-contact stories on two users' personal vaults sharing the local personal server: the
// invitation, its link and code, acceptance, renaming, backups and removal, and how every story
// ends when it fails or is declined.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/uri.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/element_lists.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/contacts/trusted_contact_stories.h"
#include "stories/recovery/forgotten_password_procedure_stories.h"
#include "support/run_task.h"
#include "tests/stories/contacts/two_perso_vaults_fixture.h"
#include "vaults/setup/protocol_link.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Registered as Alice's master password, then searched for in the logs, so it has to be a text
// that no log line would hold by chance.
constexpr const char* kAlicePassword = "Alice-has-a-long-master-password";

// A contact with nothing but its identifier and name, the rest at its defaults. It is enough to
// call a story, which finds the real contact by the identifier, and it also serves for contacts
// that no vault knows.
TrustedContactState contactNamed(const std::string& id, const std::string& name)
{
    return TrustedContactState({.id = id, .name = name});
}

// Two users share one process here, and the stories act for whichever vault is current: a test
// changes sides with setCurrentVault. The callbacks made by `record` and `answer` write into one
// list, so the order between questions and endings can be checked, not just their number.
class TrustedContactStories : public TwoPersoVaultsTest {
protected:
    void TearDown() override
    {
        // The hooks are global and capture this fixture; they are emptied before it goes so that
        // no later link reaches it.
        contactProtocolHooks() = {};
        TwoPersoVaultsTest::TearDown();
    }

    // The name is captured by value because the callback is called after this function has
    // returned.
    std::function<void()> record(std::string name)
    {
        return [this, name] { calls.push_back(name); };
    }
    // Notes that the question was put before it answers, so a test can tell a story that asked
    // from one that went ahead. The returned coroutine reads its captures from the closure, so the
    // ContactConfirmation has to live until the story has ended.
    ContactConfirmation answer(bool yes)
    {
        return [this, yes]() -> QCoro::Task<bool> {
            calls.push_back("asked");
            co_return yes;
        };
    }
    // Gives a copy of the current vault's list, so a contact taken from it keeps its old values
    // when a later story changes the list. The list must have a value.
    std::vector<TrustedContactState> contacts() const { return *trustedContactListState().value(); }
    // The first contact of that name, or nothing. Names need not be unique, so where two contacts
    // share one, use the identifier instead.
    std::optional<TrustedContactState> contact(const std::string& name) const
    {
        for (const TrustedContactState& contact : contacts()) {
            if (contact.name() == name) return contact;
        }
        return std::nullopt;
    }

    // Alice invites under her name for Bob; the code.
    std::string invite(const std::string& myName, const std::string& contactName,
                       std::optional<std::string> previousName = std::nullopt)
    {
        // Stays empty when the story fails, and `calls` then holds "error". Capturing it by
        // reference works because runTask comes back only once the story is over.
        std::string code;
        runTask(storyInviteNewTrustedContact({.contactName = contactName,
                                              .previousName = std::move(previousName),
                                              .myName = myName,
                                              .onError = record("error"),
                                              .onSuccess = [&code](const PhysicalDataTransferDTO& invitation) {
                                                  code = invitation.physicalTransferCodes;
                                              }}));
        return code;
    }

    // The contact-protocol hooks of the deep-link hub; the vault choice answers `chosen`.
    void installHooks(std::optional<std::int64_t> chosen)
    {
        // To be called before `handle`. Each hook leaves its own word in `calls`, and calling this
        // again with another `chosen` replaces the answer of the time before.
        ContactProtocolHooks& hooks = contactProtocolHooks();
        hooks.requestChooseVaultToUnlock = [this, chosen]() -> QCoro::Task<std::optional<std::int64_t>> {
            calls.push_back("choose vault");
            co_return chosen;
        };
        hooks.onSuccess = [this](const TrustedContactData& data) {
            calls.push_back("success");
            received = data;
        };
        hooks.onBadFormat = record("bad format");
        hooks.onSelfInvitationError = record("self invitation");
        hooks.onInvitationRevokedError = record("revoked");
        hooks.onBadCodeError = record("bad code");
    }
    // The text must parse, as the result is used without a check; the malformed codes tested below
    // still sit in well-formed links.
    void handle(const std::string& text) { runTask(handleContactProtocolLink(*Uri::parse(text))); }

    std::vector<std::string> calls;
    // Set by the success hook alone. Emptying `calls` does not reset it, so it still holds the
    // data when Bob accepts.
    std::optional<TrustedContactData> received;
};

TEST_F(TrustedContactStories, AnInvitationTravelsAsALinkAndIsAcceptedUnderTheChosenName)
{
    // Made of characters with a meaning in links, and ending in a space, so a fault in encoding or
    // any trimming on the way would show in the name Bob receives.
    const std::string inviterName = "Alice # & + % ";
    const std::string code = invite(inviterName, "Bob");
    // A code of another shape would end as "bad format" in the handler, before any vault is
    // chosen.
    ASSERT_TRUE(isWellFormedInvitationCode(code)) << "the server's invitation fits the link check";
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    ASSERT_TRUE(contact("Bob"));
    EXPECT_TRUE(contact("Bob")->invitationPending());

    // Bob's device handles the QR link with his own vault.
    installHooks(1);
    // Alice's vault is still the current one here. The handler goes by the hook's answer, vault 1;
    // with vault 0 it would end as a self-invitation, as the next test shows.
    handle(storyBuildContactProtocolUrlForQRDisplay(code, inviterName));
    EXPECT_THAT(calls, ElementsAre("choose vault", "success"));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->name, inviterName);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);

    // Accepting works on the current vault, unlike the link handler, which was told the vault by
    // its hook; so Bob's is made current first.
    setCurrentVault(1, false);
    calls.clear();
    runTask(storyChooseNewContactName(
        {.data = *received, .name = "My friend Alice", .onError = record("error"), .onSuccess = record("accepted")}));
    EXPECT_THAT(calls, ElementsAre("accepted"));
    ASSERT_TRUE(contact("My friend Alice"));

    // Alice's vault learns that Bob accepted.
    setCurrentVault(0, false);
    runTask(alice->launchFullSynchro());
    ASSERT_TRUE(contact("Bob"));
    EXPECT_FALSE(contact("Bob")->invitationPending());
    // Takes all that follows the first dash: of "abcd1234-ABCDEFGH-12345678" it searches the logs
    // for "ABCDEFGH-12345678". The first part is left out of the check.
    expectNoSecretInLogs({code.substr(code.find('-') + 1)});
}

TEST_F(TrustedContactStories, TheLinkHandlerAnswersEachOutcomeThroughItsHook)
{
    const std::string code = invite("Alice", "Bob");
    // Swaps the last character for one that surely differs: 'a' becomes 'b', anything else becomes
    // 'a'. The code keeps its shape, so it passes the format check and fails later.
    const std::string wrongLast = code.substr(0, code.size() - 1) + (code.back() == 'a' ? 'b' : 'a');
    // Keeps the first and last parts and replaces the middle one: "abcd1234-ABCDEFGH-12345678"
    // becomes "abcd1234-WRONGPRT-12345678". The new part has eight characters, so here too the
    // format check lets it through.
    const std::string wrongFirstPart = code.substr(0, code.find('-')) + "-WRONGPRT" + code.substr(code.rfind('-'));
    struct Case {
        std::string link;
        std::optional<std::int64_t> chosen;
        std::vector<std::string> calls;
        bool reported;
    };
    // The rows follow the handler's path. A code of the wrong shape ends before the vault is asked
    // for; no choice ends it without another callback; vault 0 is the inviter's own. A changed
    // middle part counts as revoked, while a changed last character, or index 7, which no vault of
    // the list has, ends as a bad code.
    const std::vector<Case> cases = {
        {"tessaly://contact-protocol?code=abc-12345678-ABCDEFGH", 1, {"bad format"}, false},
        {"tessaly://contact-protocol?code=abcd1234-12345678", 1, {"bad format"}, false},
        {storyBuildContactProtocolUrlForQRDisplay(code, "Alice"), std::nullopt, {"choose vault"}, false},
        {storyBuildContactProtocolUrlForQRDisplay(code, "Alice"), 0, {"choose vault", "self invitation"}, false},
        {storyBuildContactProtocolUrlForQRDisplay(wrongFirstPart, "Alice"), 1, {"choose vault", "revoked"}, false},
        {storyBuildContactProtocolUrlForQRDisplay(wrongLast, "Alice"), 1, {"choose vault", "bad code"}, true},
        {storyBuildContactProtocolUrlForQRDisplay(code, "Alice"), 7, {"choose vault", "bad code"}, true},
    };
    for (const Case& c : cases) {
        calls.clear();
        // Emptied for each row together with `calls`, or a report of one row would be counted
        // against the next.
        recorder().reports.clear();
        installHooks(c.chosen);
        handle(c.link);
        EXPECT_EQ(calls, c.calls) << c.link;
        // Only the two "bad code" endings are reported. The others are things a user can run into
        // in normal use, so they reach the screen and not the error reports.
        EXPECT_EQ(reportContexts(),
                  c.reported ? std::vector<std::string>{"handleContactProtocolLink"} : std::vector<std::string>{})
            << c.link;
        // Holds for the early exits too: a link refused for its format or left without a vault
        // must not leave the loading screen up.
        EXPECT_FALSE(loadingStateNotifier().value().isLoading) << c.link;
    }
    expectNoSecretInLogs({code.substr(code.find('-') + 1)});
}

TEST_F(TrustedContactStories, ReadingACodeTellsOwnAndRevokedInvitationsApartWithoutReport)
{
    const std::string code = invite("Alice", "Bob");
    // One way of reading for all the codes below; what changes between the calls is the current
    // vault and the text typed.
    const auto read = [this](const std::string& typed) {
        runTask(storyRetrieveContactName(
            {.code = typed,
             .onInvitationRevoked = record("revoked"),
             .onError = record("error"),
             .onSelfInvitation = record("self"),
             .onSuccess = [this](const TrustedContactData& data) { calls.push_back("read " + data.name); }}));
    };
    // Read in Alice's vault, her own invitation is recognised as such. This does not use it up:
    // Bob reads the same code two steps later and gets her name.
    read(code);
    setCurrentVault(1, false);
    read(code.substr(0, code.find('-')) + "-WRONGPRT" + code.substr(code.rfind('-')));
    read(code);
    EXPECT_THAT(calls, ElementsAre("self", "revoked", "read Alice"));
    EXPECT_THAT(reportContexts(), IsEmpty());
    // This text lacks the three parts, and it is the one reading here that is reported, under the
    // story's name. `calls` is not emptied, so the expectation repeats the three earlier endings.
    read("no-code");
    EXPECT_THAT(calls, ElementsAre("self", "revoked", "read Alice", "error"));
    EXPECT_THAT(reportContexts(), ElementsAre("storyRetrieveContactName"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(TrustedContactStories, ARenewedInvitationGoesToTheFirstContactOfThatNameUnderTheVaultName)
{
    // Two invitations under one name make two contacts, so the name cannot show which of them was
    // renewed; the relationship identifier compared at the end does.
    invite("Alice", "Sam");
    invite("Alice", "Sam");
    ASSERT_EQ(contacts().size(), 2u);
    // A copy taken before the renewal, kept for its identifier.
    const TrustedContactState first = contacts()[0];
    std::string renewed;
    std::string ownName;
    runTask(storyReinviteTrustedContact(
        {.contact = first,
         .onError = record("error"),
         .onSuccess = [&](const PhysicalDataTransferDTO& invitation, const std::string& myName) {
             renewed = invitation.physicalTransferCodes;
             ownName = myName;
         }}));
    EXPECT_THAT(calls, IsEmpty());
    // The request has no field for one's own name. The first invitations went out as "Alice"; the
    // renewed one takes the vault's name, and the story hands it to onSuccess along with the code.
    EXPECT_EQ(ownName, "Alice's vault");
    EXPECT_EQ(contacts().size(), 2u) << "no new contact";

    // Read on Bob's side, because in Alice's vault the code would count as her own invitation.
    setCurrentVault(1, false);
    TrustedContactData data = runTask(bob->retrieveContactDataFromPairingCode(renewed));
    EXPECT_EQ(data.contactRelationshipID, first.id());
    EXPECT_EQ(data.name, "Alice's vault");
}

TEST_F(TrustedContactStories, RenamingBackingUpAndRemovingAContact)
{
    // The identifier returned is the same on both sides: it names Bob in Alice's vault and,
    // further down, Alice in Bob's.
    const std::string relationship = becomeContacts(*alice, "Alice", *bob, "Bob");
    // The warning depends on it: a vault without a password of its own shows none, whatever its
    // contacts.
    runTask(alice->registerPassword(kAlicePassword));
    EXPECT_TRUE(shouldShowPasswordBackupWarning(contacts()));

    runTask(storyEditTrustedContactName({.contact = contactNamed(relationship, "Bob"),
                                         .newName = "Bobby",
                                         .onError = record("error"),
                                         .onSuccess = record("renamed")}));
    ASSERT_TRUE(contact("Bobby"));

    // The confirmation would answer no, yet the backup is made: this story does not put the
    // question. The list checked below has no "asked" between "renamed" and "backed up".
    runTask(storyInitMasterPasswordBackupWithContact({.contact = *contact("Bobby"),
                                                      .confirm = answer(false),
                                                      .onError = record("error"),
                                                      .onSuccess = record("backed up")}));
    EXPECT_TRUE(contact("Bobby")->hasMyMasterPasswordBackup());
    EXPECT_FALSE(shouldShowPasswordBackupWarning(contacts()));

    // The data backup does ask, so its confirmation has to answer yes for the story to go on.
    runTask(storyInitDataBackupWithContact({.contact = *contact("Bobby"),
                                            .confirm = answer(true),
                                            .onError = record("error"),
                                            .onSuccess = record("data")}));
    EXPECT_TRUE(contact("Bobby")->hasMyDataBackup());
    EXPECT_THAT(calls, ElementsAre("renamed", "backed up", "asked", "data"));

    // Bob hands the backup keys back as a one-time code; Alice's forgotten-password link carries it.
    runTask(bob->launchFullSynchro());
    setCurrentVault(1, false);
    calls.clear();
    std::optional<PhysicalDataTransferDTO> recovery;
    // Run in Bob's vault, as he holds the backup. Both questions use the same kind of answer, so
    // the two "asked" stand for the confirmation and for the whole key list, and a no to either
    // would be a different test.
    runTask(storyGenerateContactMasterPasswordBackupCode(
        {.contact = contactNamed(relationship, "Alice"),
         .confirm = answer(true),
         .acceptsWholeKeyList = answer(true),
         .onError = record("error"),
         .onSuccess = [&](const PhysicalDataTransferDTO& code) { recovery = code; }}));
    EXPECT_THAT(calls, ElementsAre("asked", "asked"));
    ASSERT_TRUE(recovery);
    const std::string link = buildPasswordBackupProtocolLink(recovery->physicalTransferCodes);
    // Reads the code back out of the link, which proves that the encoding leaves it unchanged.
    EXPECT_EQ(linkQueryParameter(*Uri::parse(link), "code"), recovery->physicalTransferCodes);

    setCurrentVault(0, false);
    calls.clear();
    // The data backup was not cancelled, and still the warning comes back afterwards: only a
    // backup of the master password keeps it away.
    runTask(storyCancelMasterPasswordBackupWithContact({.contact = *contact("Bobby"),
                                                        .confirm = answer(true),
                                                        .onError = record("error"),
                                                        .onSuccess = record("cancelled")}));
    EXPECT_FALSE(contact("Bobby")->hasMyMasterPasswordBackup());
    EXPECT_TRUE(shouldShowPasswordBackupWarning(contacts()));

    // Declined: the contact stays and neither callback is called, so this step adds a lone "asked"
    // to the list.
    runTask(storyDeleteTrustedContact({.contact = *contact("Bobby"),
                                       .confirm = answer(false),
                                       .onError = record("error"),
                                       .onSuccess = record("deleted")}));
    EXPECT_TRUE(contact("Bobby"));
    runTask(storyDeleteTrustedContact({.contact = *contact("Bobby"),
                                       .confirm = answer(true),
                                       .onError = record("error"),
                                       .onSuccess = record("deleted")}));
    // Read as three steps: "asked", "cancelled" from the cancellation, "asked" from the declined
    // deletion, then "asked", "deleted" from the one that went through.
    EXPECT_THAT(calls, ElementsAre("asked", "cancelled", "asked", "asked", "deleted"));
    EXPECT_THAT(contacts(), IsEmpty());
    EXPECT_THAT(reportContexts(), IsEmpty());
    expectNoSecretInLogs({kAlicePassword});
}

TEST_F(TrustedContactStories, AVaultWithoutPasswordOfItsOwnShowsNoBackupWarning)
{
    // The same empty contact list gives no warning before the password is registered and a warning
    // after it, so the password alone makes the difference.
    EXPECT_FALSE(shouldShowPasswordBackupWarning({}));
    runTask(alice->registerPassword(kAlicePassword));
    EXPECT_TRUE(shouldShowPasswordBackupWarning({}));
    TrustedContactState holder({.id = "r", .name = "Bob", .hasMyMasterPasswordBackup = true});
    // One contact with the master password backup is enough, wherever it stands in the list; here
    // it is the second of two.
    EXPECT_FALSE(shouldShowPasswordBackupWarning({contactNamed("q", "Carol"), holder}));
    // Without a current vault there is no password to ask about, and the answer is no warning
    // again.
    currentVault().setValue(std::nullopt);
    EXPECT_FALSE(shouldShowPasswordBackupWarning({}));
}

// A cancellation the server and the contact took is in force: when only the synchronisation of its
// event fails, the user is told it is done, and the event reaches the server once with the next one.
TEST_F(TrustedContactStories, ACancellationWhoseEventCannotBeSentYetIsToldDoneAndSentOnce)
{
    struct Case {
        const char* name;
        bool dataBackup;
        std::function<void(const TrustedContactState&)> run;
    };
    // The story has to hand over the reason why the synchronisation failed. A null pointer leaves
    // another text, so a missing reason fails the comparison of `calls`.
    const auto doneLater = [this](const TessalyException* error) {
        calls.push_back(error ? "done, synchronised later" : "done, synchronised later without reason");
    };
    // Makes a runner out of a story function, so that stories sharing one request type can stand
    // in the table. `story` is copied because it is a parameter, gone when the runner is called;
    // what is captured by reference belongs to the test body and outlives the table.
    const auto contactStory = [&](QCoro::Task<> (*story)(TrustedContactRequest)) {
        return [&, story](const TrustedContactState& contact) {
            runTask(story({.contact = contact,
                           .confirm = answer(true),
                           .onError = record("error"),
                           .onSuccess = record("done"),
                           .onDoneNotSynchronised = doneLater}));
        };
    };
    const std::vector<Case> cases = {
        {"data backup", true, contactStory(storyCancelDataBackupWithContact)},
        {"master password backup", false, contactStory(storyCancelMasterPasswordBackupWithContact)},
        {"forgotten password procedure", false,
         [&](const TrustedContactState& contact) {
             runTask(storyDeactivatForgottenPasswordProcedure(
                 {.contactRelationshipID = contact.id(),
                  .onError = [this](const TessalyException*) { calls.push_back("error"); },
                  .onSuccess = record("done"),
                  .confirm = answer(true),
                  .onDeactivatedNotSynchronised = doneLater}));
         }},
    };
    const std::string relationship = becomeContacts(*alice, "Alice", *bob, "Bob");
    runTask(alice->registerPassword(kAlicePassword));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the three rows share the password tag: deactivating the forgotten-password
        // procedure sends the same event as cancelling the master password backup.
        const std::string tag = c.dataBackup ? "cancelMyDataBackup" : "cancelMyPasswordBackup";
        // Made anew in each round, since the round before may have cancelled it, and made before
        // the fault, while the vault can still synchronise.
        if (c.dataBackup) runTask(alice->initDataBackupWithTrustedContact(relationship));
        else runTask(alice->initMasterPasswordBackupWithTrustedContact(relationship));
        // Counts this round's tag in the server's log of Alice's vault. An entry without an event
        // adds 0, one with the tag adds 1.
        const auto sent = [&] {
            long count = 0;
            for (const auto& [index, event] : serverLog(*alice)) count += event && event->tag() == tag;
            return count;
        };
        // The count is compared with this one and not with 1, because the log keeps the earlier
        // rounds: the second row takes the password tag from 0 to 1, the third from 1 to 2.
        const long before = sent();
        calls.clear();
        // Only the endpoint that serves the vault's events is cut, so the cancellation itself
        // still gets through and just the synchronisation after it fails.
        addFault({{"action", "drop"}, {"endpoint", "get-perso-vault-events"}, {"times", 0}});
        c.run(*contact("Bob"));
        EXPECT_THAT(calls, ElementsAre("asked", "done, synchronised later"));
        EXPECT_EQ(synchronizationState().value(), SyncState::failure);
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        // The backup is already gone from the contact as the user sees it, although the event has
        // not been sent.
        EXPECT_FALSE(c.dataBackup ? contact("Bob")->hasMyDataBackup() : contact("Bob")->hasMyMasterPasswordBackup());

        // The fault would last for ever otherwise; with it gone, one ordinary synchronisation has
        // to be enough, and must send the event once and not twice.
        server->control("DELETE", "faults");
        runTask(alice->launchDeviceSynchro());
        EXPECT_EQ(sent(), before + 1);
    }
}

// Each story on a contact without current vault, declined or failing: which callbacks, which
// report, what the synchronisation indicator shows.
TEST_F(TrustedContactStories, EachStoryEndsDeclinedOrFailedTheWayItShould)
{
    using Story = std::function<void(TrustedContactRequest)>;
    struct Case {
        std::string name;
        Story run;
        // True for stories that put the question before anything else, and so can be declined.
        bool asksFirst;
        // True for stories that move the synchronisation indicator, and so show their failure
        // there.
        bool setsIndicator;
    };
    const auto simple = [](QCoro::Task<> (*story)(TrustedContactRequest)) -> Story {
        return [story](TrustedContactRequest request) { runTask(story(std::move(request))); };
    };
    // Uses the one confirmation for both questions of this story, so a declined request is
    // declined at the first of them. The ending with a code is ignored, as no row gets that far.
    const auto masterPasswordCode = [](TrustedContactRequest request) {
        runTask(storyGenerateContactMasterPasswordBackupCode(
            {request.contact, request.confirm, request.confirm, request.onError, [](const auto&) {}}));
    };
    // Hands over no second question, since there is no key list to accept for the data backup's
    // code.
    const auto dataCode = [](TrustedContactRequest request) {
        runTask(storyGenerateContactDataBackupCode(
            {request.contact, request.confirm, nullptr, request.onError, [](const auto&) {}}));
    };
    // The names are more than labels: they are compared letter by letter with the line each story
    // logs and with the context of its report.
    const std::vector<Case> cases = {
        {"storyDeleteTrustedContact", simple(storyDeleteTrustedContact), true, true},
        {"storyInitMasterPasswordBackupWithContact", simple(storyInitMasterPasswordBackupWithContact), false, true},
        {"storyCancelMasterPasswordBackupWithContact", simple(storyCancelMasterPasswordBackupWithContact), true, true},
        {"storyInitDataBackupWithContact", simple(storyInitDataBackupWithContact), true, false},
        {"storyCancelDataBackupWithContact", simple(storyCancelDataBackupWithContact), true, true},
        {"storyGenerateContactMasterPasswordBackupCode", masterPasswordCode, true, false},
        {"storyGenerateContactDataBackupCode", dataCode, true, false},
    };
    const TrustedContactState unknown = contactNamed("no-such-relationship", "Nobody");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asksFirst) {
            calls.clear();
            recorder().logs.clear();
            // After the first row the current vault is still missing from the round before, and
            // these runs come out alike: the question is put, one line is logged and no callback
            // follows.
            c.run({unknown, answer(false), record("error"), record("success")});
            EXPECT_THAT(calls, ElementsAre("asked"));
            EXPECT_THAT(recorder().logs, ElementsAre(c.name));
            EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        }
        // A contact the vault does not know, then no current vault at all.
        for (const bool withVault : {true, false}) {
            if (withVault)
                setCurrentVault(0, false);
            else
                currentVault().setValue(std::nullopt);
            calls.clear();
            recorder().reports.clear();
            // Puts the indicator at success first. A story that does not touch it leaves it so,
            // and one that does must turn it to failure; without this the state of the last round
            // would decide.
            syncLoaderSuccess();
            c.run({unknown, answer(true), record("error"), record("success")});
            // Only the last entry is compared, because the stories that ask first leave an "asked"
            // before it.
            EXPECT_EQ(calls.back(), "error");
            EXPECT_THAT(reportContexts(), ElementsAre(c.name));
            EXPECT_FALSE(loadingStateNotifier().value().isLoading);
            EXPECT_EQ(synchronizationState().value(), c.setsIndicator ? SyncState::failure : SyncState::success);
        }
    }
}

}  // namespace
}  // namespace tessaly::testing
