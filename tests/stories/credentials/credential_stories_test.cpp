/*
 * Runs the credential stories on a personal vault with a local server and checks what each leaves
 * behind: the callbacks, the events the server received, the log and the loading and
 * synchronisation indicators. An Ending gathers the callbacks; sentSince reads the server's log
 * from a mark, which has to be taken after the set-up and before the story. Where the vault must
 * behave otherwise, a wrapper is put in front of it through credentialStoryHooks, which is global
 * and has to be restored. The parameterised tests repeat five saves with the server cut off, with
 * and without a usable data file.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/connector_account_state.h"
#include "model/views/credit_card_state.h"
#include "model/views/iban_state.h"
#include "model/views/internet_account_state.h"
#include "platform/errors/sentry_error_reporter.h"
#include "platform/log/local_logger.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_stories.h"
#include "stories/credentials/credential_vault.h"
#include "stories/story_pattern.h"
#include "support/run_task.h"
#include "tests/stories/current_vault_fixture.h"
#include "tests/stories/forwarding_credential_vault.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;

// What a story ended with.
struct Ending {
    int successes = 0;
    int errors = 0;
    // Stays empty until an edit succeeds, so a test can tell "no change" from an edit that never
    // ended well.
    std::optional<bool> hasChange;

    StoryCallbacks callbacks()
    {
        // The callbacks point at this object, so it must stay where it is until the story has
        // ended. Assigning a new value to it in place is fine; copying it does not take the
        // callbacks along.
        return {.onSuccess = [this] { ++successes; }, .onError = [this] { ++errors; }};
    }
    EditCallbacks editCallbacks()
    {
        // The comma joins two statements: the success is counted and the answer kept. A later
        // success overwrites the answer while the count goes on.
        return {.onSuccess = [this](bool changed) { ++successes, hasChange = changed; },
                .onError = [this] { ++errors; }};
    }
};

class CredentialStories : public testing::CurrentPersoVaultTest {
protected:
    // Adds an account with fixed texts and returns it as the vault now holds it, found at the end
    // of the list. Edits that mean to leave a field alone have to repeat these texts: "Mail",
    // "ann", "pw-1" and "a note". A failed creation is noted without stopping, so the list must
    // not be empty.
    std::shared_ptr<const InternetAccountState> addAccount(std::vector<std::string> urls)
    {
        Ending ending;
        runTask(storyAddInternetAccount({.name = "Mail",
                                         .login = "ann",
                                         .password = "pw-1",
                                         .urls = std::move(urls),
                                         .note = "a note",
                                         .totp = std::nullopt,
                                         .parentID = "",
                                         .callbacks = ending.callbacks()}));
        EXPECT_EQ(ending.successes, 1);
        return vault->unlockedState()->internetAccounts().back();
    }

    void expectIndicatorsEnded(SyncState sync)
    {
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
        EXPECT_EQ(synchronizationState().value(), sync);
    }
};

TEST_F(CredentialStories, AddingWithoutCurrentVaultIsLoggedNotReported)
{
    // Stands for a vault that was locked or closed between opening the form and saving it.
    currentVault().setValue(std::nullopt);
    Ending ending;
    runTask(storyAddInternetAccount({.name = "Mail", .password = "pw-secret", .callbacks = ending.callbacks()}));
    EXPECT_EQ(ending.errors, 1);
    EXPECT_EQ(ending.successes, 0);
    expectIndicatorsEnded(SyncState::failure);
    // For this story a missing vault is an expected ending: one line in the log and no error
    // report, though the user still gets onError and the indicator shows the failure.
    EXPECT_THAT(recorder().reports, IsEmpty());
    EXPECT_THAT(
        recorder().logs,
        ::testing::Contains("storyAddInternetAccount aborted because selected vault is locked or no longer current."));

    // Any other story reports the missing vault under its own name.
    runTask(storyAddIban({.ibanNumber = "FR76", .callbacks = ending.callbacks()}));
    // The second error on the same Ending, the first being the account's.
    EXPECT_EQ(ending.errors, 2);
    expectIndicatorsEnded(SyncState::failure);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"storyAddIban"});
}

TEST_F(CredentialStories, AddedAccountTakesCleanedUrlsAndDuplicatesAreCreated)
{
    // Taken before the two creations, so that both events fall after the mark.
    const std::size_t before = serverLog(*vault).size();
    const auto first = addAccount({"https://", "mail.example"});
    const auto second = addAccount({"https://", "mail.example"});
    EXPECT_THAT(first->urls(), ElementsAre("https://mail.example"));
    // The same texts twice make two accounts with two identifiers, and the server receives two
    // creations.
    EXPECT_NE(first->id(), second->id());
    EXPECT_THAT(sentSince(before), ElementsAre("createInternetAccount", "createInternetAccount"));
    expectIndicatorsEnded(SyncState::success);
    // Both creations were logged, so the login and password are looked for in every line.
    for (const auto& line : recorder().logs) {
        EXPECT_EQ(line.find("pw-1"), std::string::npos) << line;
        EXPECT_EQ(line.find("ann"), std::string::npos) << line;
    }
}

// The log goes with support requests: it names the elements the user created, edited and deleted by
// their identifiers, never by what the user typed into them.
TEST_F(CredentialStories, TheLogNamesElementsByIdentifierNeverByTheirTexts)
{
    // Every text typed below begins with "Orchard" or "orchard", so two searches are enough to
    // find any name, login or address that slipped into the log.
    Ending ending;
    runTask(storyAddInternetAccount({.name = "Orchard-name-1",
                                     .login = "orchard.login.1@example.org",
                                     .password = "pw-1",
                                     .urls = {"https://orchard-site-1.example/in"},
                                     .parentID = "0_0",
                                     .callbacks = ending.callbacks()}));
    // The identifier is what the log may hold, so it is kept to build the expected lines.
    const std::string accountId = vault->unlockedState()->internetAccounts().back()->id();
    runTask(storyEditInternetAccount({.id = accountId,
                                      .name = "Orchard-name-2",
                                      .login = "orchard.login.2@example.org",
                                      .password = "pw-1",
                                      .urls = {"https://orchard-site-2.example/in"},
                                      .callbacks = ending.editCallbacks()}));
    runTask(storyAddSecureCode(
        {.code = "1234", .name = "Orchard-code-1", .parentID = "0_0", .callbacks = ending.callbacks()}));
    const std::string codeId = vault->unlockedState()->secureCodes().back()->id();
    runTask(storyEditSecureCode(
        {.id = codeId, .code = "1234", .name = "Orchard-code-2", .note = std::nullopt, .callbacks = ending.editCallbacks()}));
    runTask(storyDeleteCredential({.credential = vault->unlockedState()->internetAccounts().back(),
                                   .callbacks = ending.callbacks(),
                                   .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; }}));
    // Two creations, two edits and a deletion make five. Without this, a story that failed early
    // would pass the search simply by having logged little.
    ASSERT_EQ(ending.successes, 5);
    ASSERT_EQ(ending.errors, 0);

    // The messages of the error reports are searched along with the log lines.
    std::vector<std::string> lines = recorder().logs;
    for (const auto& report : recorder().reports) lines.push_back(report.message);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("Orchard"), std::string::npos) << line;
        EXPECT_EQ(line.find("orchard"), std::string::npos) << line;
    }
    // Other lines may be there too. These four make sure that the log still says which element was
    // meant, and has not merely gone silent.
    EXPECT_THAT(lines, ::testing::IsSupersetOf(std::vector<std::string>{
                           "storyAddInternetAccount: parentID=0_0",
                           "storyEditInternetAccount: internetAccountID=" + accountId,
                           "storyEditSecureCode: secureCodeId=" + codeId,
                           "storyDeleteCredential: credentialID=" + accountId}));
}

// Every answer of the personal server replaced by a gateway's error page: the log files each
// failure as a server's, without a stack trace, and holds the page's title at most, never its
// markup nor its text.
TEST_F(CredentialStories, AServersErrorPageReachesTheLogAsAServerFailureWithItsTitleOnly)
{
    // The title sits near the front and the text behind 2000 spaces, so the page is long and its
    // three kinds of content, markup, title and text, can be searched for separately.
    const std::string page = "<!DOCTYPE html>\n<html><head><title>Gateway down</title></head><body>" +
                             std::string(2000, ' ') + "<p>page-text-71c3</p></body></html>";
    addFault({{"action", "error"}, {"status", 502}, {"body", page}, {"times", 0}});
    // Takes the place of the recording reporter, so that the failure goes all the way into the log
    // files read back below.
    setErrorReporter(std::make_shared<SentryErrorReporter>(ErrorReportingConfiguration{}));
    Ending ending;
    runTask(storyAddInternetAccount({.name = "Mail", .password = "pw-1", .callbacks = ending.callbacks()}));
    // Shows that the server's answer was really replaced; otherwise the searches below could pass
    // on a log with no failure in it.
    EXPECT_GT(faultMatches(), 0);

    std::string log;
    for (const auto& [name, text] : LocalLogger::readLogsLimited()) log += text;
    EXPECT_THAT(log, ::testing::HasSubstr(" SERVER ERROR: ServerInternalErrorException: "));
    // The size is worked out from the page itself, so the expectation holds if the page is
    // changed.
    EXPECT_THAT(log, ::testing::HasSubstr(R"( returned 502, HTML page "Gateway down" ()" + std::to_string(page.size()) +
                                          " bytes)"));
    // The first entry is the heading of the wrong kind of failure, the others are pieces of the
    // page. The title's words are not among them, since the log may hold those.
    for (const char* part : {"PROGRAMMING ERROR", "DOCTYPE", "<html", "<title", "page-text-71c3"}) {
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(part))) << log;
    }
}

TEST_F(CredentialStories, AccountEditQueuesOnlyChangedFieldsInOrder)
{
    const auto account = addAccount({"https://a.example", "https://b.example"});
    struct Case {
        const char* what;
        std::string login;
        std::string password;
        std::vector<std::string> urls;
        std::vector<std::string> sent;
    };
    // The rows run on one account and build on each other: the third repeats the order of URLs
    // that the second saved, so that only login and password differ. A change of order alone
    // counts as an edit, and the login goes before the password however the row is named.
    const std::vector<Case> cases = {
        {"nothing", "ann", "pw-1", {"https://a.example", "https://b.example"}, {}},
        {"reordered URLs", "ann", "pw-1", {"https://b.example", "https://a.example"}, {"editInternetAccountUrls"}},
        {"password and login",
         "bob",
         "pw-2",
         {"https://b.example", "https://a.example"},
         {"editInternetAccountLogin", "editInternetAccountPassword"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mark for each row, so the events of the rows before do not count.
        const std::size_t before = serverLog(*vault).size();
        Ending ending;
        std::vector<std::string> order;
        runTask(storyEditInternetAccount({.id = account->id(),
                                          .name = "Mail",
                                          .login = c.login,
                                          .password = c.password,
                                          .urls = c.urls,
                                          .note = "a note",
                                          .totp = std::nullopt,
                                          .callbacks = ending.editCallbacks(),
                                          .leaveScreen = [&order] { order.push_back("leave"); }}));
        EXPECT_EQ(ending.successes, 1);
        // The story must speak of a change exactly when the row expects something to be sent.
        EXPECT_EQ(ending.hasChange, !c.sent.empty());
        // The screen is left once in each row, also when nothing was changed.
        EXPECT_EQ(order, std::vector<std::string>{"leave"});
        EXPECT_EQ(sentSince(before), c.sent);
        expectIndicatorsEnded(SyncState::success);
    }
    // Read from the vault again, because `account` is the state as it was created and does not
    // follow the edits.
    const auto edited = vault->unlockedState()->internetAccounts().back();
    EXPECT_THAT(edited->urls(), ElementsAre("https://b.example", "https://a.example"));
    EXPECT_EQ(edited->login(), "bob");
}

TEST_F(CredentialStories, SecureCodeEditIsLoggedByItsIdentifierOnly)
{
    Ending ending;
    runTask(storyAddSecureCode(
        {.code = "1234", .name = "Door", .note = std::nullopt, .parentID = "0_0", .callbacks = ending.callbacks()}));
    const std::string id = vault->unlockedState()->secureCodes().back()->id();
    const std::size_t before = serverLog(*vault).size();
    runTask(storyEditSecureCode(
        {.id = id, .code = "5678", .name = "Gate", .note = std::nullopt, .callbacks = ending.editCallbacks()}));
    EXPECT_EQ(ending.hasChange, true);
    // Both fields changed, and the events come in a fixed order, name before code.
    EXPECT_THAT(sentSince(before), ElementsAre("editSecureCodeName", "editSecureCodeCode"));
    EXPECT_THAT(recorder().logs, ::testing::Contains("storyEditSecureCode: secureCodeId=" + id));
    // Looks for the new code, which only the edit could have brought into the log.
    for (const auto& line : recorder().logs) EXPECT_EQ(line.find("5678"), std::string::npos) << line;
}

TEST_F(CredentialStories, EditingAnUnknownAccountOnlyCallsOnError)
{
    // The number of lines before the story, to show below that it adds none. An unknown account
    // ends with onError alone and leaves the indicator at success, unlike an unknown IBAN, which
    // is reported and turns it to failure.
    const std::size_t logs = recorder().logs.size();
    Ending ending;
    runTask(storyEditInternetAccount({.id = "nope", .name = "Mail", .callbacks = ending.editCallbacks()}));
    EXPECT_EQ(ending.errors, 1);
    EXPECT_EQ(ending.successes, 0);
    EXPECT_EQ(recorder().logs.size(), logs);
    expectIndicatorsEnded(SyncState::success);
}

// The synchronisation after the edits takes the element away, as a shared vault the user was
// taken out of leaves with the edits it held.
class SynchronisationTakesAway final : public testing::ForwardingCredentialVault {
public:
    using TakeAway = std::function<QCoro::Task<>(CredentialVault& vault)>;
    // An empty `takeAway` is allowed; the wrapper then only passes the calls on.
    SynchronisationTakesAway(std::shared_ptr<CredentialVault> wrapped, TakeAway takeAway)
        : ForwardingCredentialVault(std::move(wrapped)), m_takeAway(std::move(takeAway))
    {
    }
    QCoro::Task<> launchFullSynchro() override
    {
        // The real synchronisation comes first, so the edit is sent before the element goes. Taken
        // away earlier, the edit itself would have nothing to work on, which is another case.
        co_await inner->launchFullSynchro();
        if (m_takeAway) co_await m_takeAway(*inner);
    }

private:
    TakeAway m_takeAway;
};

TEST_F(CredentialStories, AnEditWhoseElementLeftWithItsSynchronisationIsNotCalledEdited)
{
    // Only the identifiers are kept, since the lambdas of the table need them after the elements
    // have been edited.
    const std::string account = addAccount({"https://a.example"})->id();
    Ending codeAdded;
    runTask(storyAddSecureCode(
        {.code = "1234", .name = "Door", .note = std::nullopt, .parentID = "0_0", .callbacks = codeAdded.callbacks()}));
    const std::string code = vault->unlockedState()->secureCodes().back()->id();
    struct Case {
        const char* what;
        bool isCode;
        SynchronisationTakesAway::TakeAway takeAway;
        bool toldEdited;
    };
    // The order matters: the row in which the account stays comes before the one that deletes it,
    // and the last row turns to the code because the account is gone by then. A null `takeAway`
    // becomes an empty function, which the wrapper skips.
    const Case cases[] = {
        {"an account that stays", false, nullptr, true},
        {"an account taken away", false,
         [account](CredentialVault& inner) { return inner.deleteInternetAccount(account); }, false},
        {"a code taken away", true, [code](CredentialVault& inner) { return inner.deleteSecureCode(code); }, false},
    };
    const auto saved = credentialStoryHooks();
    // Puts the hooks back when the test is left by whatever way, so the next test does not get a
    // vault that loses its elements.
    struct Restore {
        CredentialStoryHooks saved;
        ~Restore() { credentialStoryHooks() = saved; }
    } restore{saved};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wraps the vault that the saved hook gives. Asking credentialStoryHooks() here instead
        // would call this very lambda again without end. The references it holds stay good until
        // the next round replaces it.
        credentialStoryHooks().currentVault = [&] {
            return std::make_shared<SynchronisationTakesAway>(saved.currentVault(), c.takeAway);
        };
        // A new name in every round, "Edited 1" to "Edited 3", so there is a change to save each
        // time. With the same name, "no change" could be the true answer and prove nothing.
        const std::string name = "Edited " + std::to_string(++round);
        Ending edited;
        if (c.isCode) {
            runTask(storyEditSecureCode(
                {.id = code, .code = "1234", .name = name, .note = std::nullopt, .callbacks = edited.editCallbacks()}));
        } else {
            runTask(storyEditInternetAccount({.id = account,
                                              .name = name,
                                              .login = "ann",
                                              .password = "pw-1",
                                              .urls = {"https://a.example"},
                                              .note = "a note",
                                              .callbacks = edited.editCallbacks()}));
        }
        // An element that left is not an error: the story ends in success, and only its answer,
        // true or false, says whether the user is told of an edit.
        EXPECT_EQ(edited.successes, 1);
        EXPECT_EQ(edited.errors, 0);
        EXPECT_EQ(edited.hasChange, c.toldEdited);
        expectIndicatorsEnded(SyncState::success);
    }
}

TEST_F(CredentialStories, PaymentEditsQueueChangedFieldsThenSynchronise)
{
    Ending ending;
    // Kept in a variable and handed to the edit again, so that the date counts as unchanged.
    const DateTime expiry = DateTime::utc(2030, 5);
    runTask(storyAddCreditCard({.cardNumber = "4111 1111 1111 1111",
                                .cardTitle = "Visa",
                                .cvv = "123",
                                .expiryDate = expiry,
                                .nameOnCard = "Ann",
                                .postalCode = "75001",
                                .callbacks = ending.callbacks()}));
    runTask(storyAddIban({.bic = "BIC1",
                          .holderName = "Ann",
                          .ibanNumber = "FR76 1234",
                          .ibanTitle = "Bank",
                          .callbacks = ending.callbacks()}));
    ASSERT_EQ(ending.successes, 2);
    const std::string cardId = vault->unlockedState()->creditCards().back().id;
    const std::string ibanId = vault->unlockedState()->ibans().back().id;

    std::size_t before = serverLog(*vault).size();
    // The number is the stored one without its spaces, and no event is expected for it, so spacing
    // is not a change. The title differs, and leaving out the CVV, "123" before, counts as
    // clearing it: two events.
    runTask(storyEditCreditCard({.id = cardId,
                                 .cardNumber = "4111111111111111",
                                 .cardTitle = "Visa pro",
                                 .cvv = std::nullopt,
                                 .expiryDate = expiry,
                                 .nameOnCard = "Ann",
                                 .postalCode = "75001",
                                 .callbacks = ending.editCallbacks()}));
    EXPECT_EQ(ending.hasChange, true);
    EXPECT_THAT(sentSince(before), ElementsAre("editCreditCardTitle", "editCreditCardCvv"));

    // The mark is moved on, past the two events of the card.
    before = serverLog(*vault).size();
    runTask(storyEditIban({.id = ibanId,
                           .bic = "BIC1",
                           .holderName = "Ann",
                           .ibanNumber = "FR76 1234",
                           .ibanTitle = "Bank",
                           .callbacks = ending.editCallbacks()}));
    // All the fields are as they were created: the story succeeds, reports no change and sends
    // nothing.
    EXPECT_EQ(ending.hasChange, false);
    EXPECT_THAT(sentSince(before), IsEmpty());
    expectIndicatorsEnded(SyncState::success);

    // An identifier the lists do not hold is a reported failure of the story.
    runTask(storyEditIban({.id = "nope", .callbacks = ending.editCallbacks()}));
    // The counts go on from the earlier stories, which had no errors, so this is the first.
    EXPECT_EQ(ending.errors, 1);
    EXPECT_EQ(reportContexts(), std::vector<std::string>{"storyEditIban"});
    expectIndicatorsEnded(SyncState::failure);
}

TEST_F(CredentialStories, DeletionAsksFirstAndRefusesAccountsWithOneTimePasswords)
{
    Ending ending;
    runTask(storyAddInternetAccount(
        {.name = "Otp", .totp = TotpUrlDescriptor::fromSecret("JBSWY3DP"), .callbacks = ending.callbacks()}));
    const auto withTotp = vault->unlockedState()->internetAccounts().back();
    const auto plain = addAccount({"https://mail.example"});
    // Forgets the success of the creation above, so the counts below belong to the deletions
    // alone.
    ending = {};

    int asked = 0;
    int refusals = 0;
    // Builds one request for each attempt with the shared counters. `answer` is copied into the
    // confirmation, because that coroutine runs after this lambda has returned.
    auto request = [&](std::shared_ptr<const CredentialElementState> credential, bool answer) {
        return DeleteCredentialRequest{.credential = std::move(credential),
                                       .callbacks = ending.callbacks(),
                                       .requestConfirmation = [&asked, answer]() -> QCoro::Task<bool> {
                                           ++asked;
                                           co_return answer;
                                       },
                                       .onTotpRefusal = [&refusals] { ++refusals; }};
    };
    // An account with a one-time password is refused before the question is put, so the yes it
    // would have got does not matter.
    runTask(storyDeleteCredential(request(withTotp, true)));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(asked, 0);

    // One mark for both attempts: nothing is sent after the no, and one deletion after the yes.
    const std::size_t before = serverLog(*vault).size();
    runTask(storyDeleteCredential(request(plain, false)));
    EXPECT_EQ(asked, 1);
    EXPECT_THAT(sentSince(before), IsEmpty());
    // Declining is not an ending the caller hears of: neither success nor error is called.
    EXPECT_EQ(ending.successes + ending.errors, 0);

    runTask(storyDeleteCredential(request(plain, true)));
    EXPECT_EQ(ending.successes, 1);
    EXPECT_THAT(sentSince(before), ElementsAre("deleteInternetAccount"));
    expectIndicatorsEnded(SyncState::success);
}

// The current vault, with a partner that answers `status` to every connector deletion.
class PartnerAnswers final : public testing::ForwardingCredentialVault {
public:
    // The list is not owned and must outlive the wrapper. It is the same one the story's callbacks
    // write into, so the order between vault and screen can be checked.
    PartnerAnswers(std::shared_ptr<CredentialVault> wrapped, DeletionStatus answer, std::vector<std::string>* calls)
        : ForwardingCredentialVault(std::move(wrapped)), m_answer(answer), m_calls(calls)
    {
    }
    // Answers without asking a partner or touching the wrapped vault; the identifier noted shows
    // which account the story handed over.
    QCoro::Task<DeletionStatus> deleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override
    {
        m_calls->push_back("partner asked for " + account->id());
        co_return m_answer;
    }
    // Only notes the call. The co_return makes it a coroutine, as the return type needs.
    QCoro::Task<> forceDeleteConnectorAccount(std::shared_ptr<const ConnectorAccountState> account) override
    {
        m_calls->push_back("deleted from the vault only");
        co_return;
    }

private:
    DeletionStatus m_answer;
    std::vector<std::string>* m_calls;
};

TEST_F(CredentialStories, ConnectorDeletionEndsAsThePartnerAnswered)
{
    struct Case {
        DeletionStatus status;
        bool forceAnswer;
        std::vector<std::string> calls;
    };
    // Each answer of the partner leads to its own callback. After an error the user is asked
    // whether to delete anyway: a no ends it there, a yes goes on to the deletion in the vault
    // alone. In both of these rows neither success nor error is called.
    const std::vector<Case> cases = {
        {DeletionStatus::done, false, {"partner asked for c1", "success"}},
        {DeletionStatus::pending, false, {"partner asked for c1", "pending"}},
        {DeletionStatus::denied, false, {"partner asked for c1", "refused"}},
        {DeletionStatus::canceled, false, {"partner asked for c1", "cancelled"}},
        {DeletionStatus::error, false, {"partner asked for c1", "force?"}},
        {DeletionStatus::error, true, {"partner asked for c1", "force?", "deleted from the vault only"}},
    };
    const auto saved = credentialStoryHooks();
    // Made by hand and never stored in the vault; this is enough because the wrapper answers both
    // deletion calls itself.
    const auto connector = std::make_shared<const ConnectorAccountState>(
        ConnectorAccountState::Fields{.id = "c1", .name = "Partner", .parentID = "0_0"});
    for (const Case& c : cases) {
        // Gives each row a number of its own: a status worth n becomes 2n, or 2n + 1 with the
        // forced answer, which tells the two error rows apart.
        SCOPED_TRACE(static_cast<int>(c.status) * 2 + c.forceAnswer);
        std::vector<std::string> calls;
        // The new wrapper replaces the one of the round before, whose list has already gone.
        credentialStoryHooks().currentVault = [&] {
            return std::make_shared<PartnerAnswers>(saved.currentVault(), c.status, &calls);
        };
        runTask(storyDeleteCredential(
            {.credential = connector,
             .callbacks = {.onSuccess = [&] { calls.push_back("success"); }, .onError = [&] { calls.push_back("error"); }},
             .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; },
             .onPartnerPending = [&] { calls.push_back("pending"); },
             .onPartnerRefused = [&] { calls.push_back("refused"); },
             .onPartnerCancelled = [&] { calls.push_back("cancelled"); },
             .confirmForceDeletion = [&]() -> QCoro::Task<bool> {
                 calls.push_back("force?");
                 co_return c.forceAnswer;
             }}));
        EXPECT_EQ(calls, c.calls);
        // The indicator ends at success even where the partner refused or failed: those are
        // answers to the user, not failures of the synchronisation.
        expectIndicatorsEnded(SyncState::success);
    }
    // The last hook still refers to a list that ended with its round, so it has to go before
    // anything asks for the vault again.
    credentialStoryHooks() = saved;
    EXPECT_THAT(reportContexts(), IsEmpty());
}

// What one save of the user does, on an account and a folder made while the server was reached.
struct SaveCase {
    // Becomes part of a test's name, where GoogleTest takes only letters, digits and underscores.
    const char* name;
    // What reaches the server for it.
    const char* sent;
    // Runs the save to its end. Each row gets the same three arguments and leaves unnamed the ones
    // it has no use for.
    std::function<void(std::shared_ptr<const InternetAccountState> account, const std::string& folderId,
                       StoryCallbacks callbacks)>
        save;
};

// GoogleTest finds this by the type's namespace and prints the name with a failing case, where it
// would otherwise show the bytes of the struct.
void PrintTo(const SaveCase& save, std::ostream* os)
{
    *os << save.name;
}

const SaveCase kSaves[] = {
    {"account_creation", "createInternetAccount",
     [](auto, const std::string&, StoryCallbacks callbacks) {
         runTask(storyAddInternetAccount({.name = "Bank", .password = "pw-2", .callbacks = std::move(callbacks)}));
     }},
    {"account_edition", "editInternetAccountName",
     [](auto account, const std::string&, StoryCallbacks callbacks) {
         // Every field but the name is taken from the account, so the save is one event. The
         // edit's answer about a change is dropped, to fit the plain callbacks that all the rows
         // share.
         runTask(storyEditInternetAccount({.id = account->id(),
                                           .name = "Mail at work",
                                           .login = account->login(),
                                           .password = account->password(),
                                           .urls = account->urls(),
                                           .note = account->note(),
                                           .callbacks = {.onSuccess = [callbacks](bool) { callbacks.onSuccess(); },
                                                         .onError = callbacks.onError}}));
     }},
    {"account_deletion", "deleteInternetAccount",
     [](auto account, const std::string&, StoryCallbacks callbacks) {
         runTask(storyDeleteCredential({.credential = account,
                                        .callbacks = std::move(callbacks),
                                        .requestConfirmation = []() -> QCoro::Task<bool> { co_return true; }}));
     }},
    {"account_move", "moveInternetAccount",
     [](auto account, const std::string& folderId, StoryCallbacks callbacks) {
         // Both values are captured by copy, since the step runs as a coroutine. The vault is
         // looked up inside the step, so a missing one would be a failure of the step and not of
         // the row.
         std::function<QCoro::Task<>()> move = [account, folderId]() -> QCoro::Task<> {
             co_await requireCredentialVault()->moveInternetAccount(account->id(), folderId);
         };
         runTask(runStoryStepThen("move", std::move(move), callbacks.onSuccess, callbacks.onError));
     }},
    {"card_creation", "createCreditCard",
     [](auto, const std::string&, StoryCallbacks callbacks) {
         runTask(storyAddCreditCard({.cardNumber = "4111 1111 1111 1111",
                                     .cardTitle = "Visa",
                                     .cvv = "123",
                                     .expiryDate = DateTime::utc(2030, 5),
                                     .nameOnCard = "Ann",
                                     .postalCode = "75001",
                                     .callbacks = std::move(callbacks)}));
     }},
};

class SavesWhileTheServerIsDown : public CredentialStories, public ::testing::WithParamInterface<SaveCase> {
protected:
    // Saves once while every request to the server is dropped; `sentBefore`: the server's log
    // before. When asked, the data file's name holds a folder then: no write replaces it.
    Ending saveWhileDown(bool dataFileBlocked = false)
    {
        // The account and its folder need the server, so they are made before the fault is set.
        const auto account = addAccount({"https://mail.example"});
        const std::string folderId = runTask(vault->createFolder("Family", "0_0"));
        // Taken after the preparation, so that only the save itself is counted later.
        sentBefore = serverLog(*vault).size();
        if (dataFileBlocked) {
            // The file is removed and a folder takes its name. The inner folder "blocked" keeps it
            // from being empty, so it cannot be cleared away as an empty folder or be replaced by
            // renaming a file over it.
            const std::filesystem::path file = stored("vault0.DATA.txt");
            std::filesystem::remove(file);
            std::filesystem::create_directories(file / "blocked");
        }
        addFault({{"action", "drop"}, {"times", 0}});
        Ending ending;
        GetParam().save(account, folderId, ending.callbacks());
        // Makes sure that the save did try to reach the server; without an attempt neither test
        // would say anything about a lost connection.
        EXPECT_GT(faultMatches(), 0);
        return ending;
    }

    // Has a meaning only after saveWhileDown, which sets it.
    std::size_t sentBefore = 0;
};

// The change is in the data file: the save is a success that waits for the server, as any save,
// and reaches the server once when it is back, here from the app started again.
TEST_P(SavesWhileTheServerIsDown, ASaveKeptInTheDataFileSucceedsAndReachesTheServerOnce)
{
    const Ending ending = saveWhileDown();
    EXPECT_EQ(ending.successes, 1);
    EXPECT_EQ(ending.errors, 0);
    // The two signs differ on purpose: the user is told that the save succeeded, while the
    // indicator shows that the server does not have it yet.
    expectIndicatorsEnded(SyncState::failure);

    // A second vault object, read back from storage: what it sends can only come from the data
    // file, not from the memory of the first.
    const auto again = reloaded(*vault);
    runTask(again->authWithoutPassword());
    // Lifted only now, after the vault has been loaded and opened, so both of these steps worked
    // without the server.
    server->control("DELETE", "faults");
    runTask(again->launchDeviceSynchro());
    // Exactly one event and of the expected kind: the change was neither lost with the first
    // object nor sent twice.
    EXPECT_THAT(sentSince(sentBefore), ElementsAre(GetParam().sent));
}

// Nor the server nor the data file took the change: the save failed.
TEST_P(SavesWhileTheServerIsDown, ASaveTheDataFileCannotKeepFails)
{
    // With the data file blocked as well, the change has no place to stay, and the same save that
    // succeeded above must call onError instead.
    const Ending ending = saveWhileDown(true);
    EXPECT_EQ(ending.successes, 0);
    EXPECT_EQ(ending.errors, 1);
    expectIndicatorsEnded(SyncState::failure);
}

// Each of the five rows runs in both tests, ten in all, and the row's name ends the test's name,
// so a single save can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(EachSave, SavesWhileTheServerIsDown, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(CredentialStories, UtilityComparisons)
{
    // Order and length both count for sameLists: the same two entries swapped are different, and
    // so is a repeated entry. This is why URLs put in another order are sent as an edit.
    EXPECT_TRUE(sameLists({}, {}));
    EXPECT_FALSE(sameLists({"a", "b"}, {"b", "a"}));
    EXPECT_FALSE(sameLists({"a"}, {"a", "a"}));
    // An empty text and no value at all count as equal, so a field left blank is not taken for a
    // change; a text against no value is one.
    EXPECT_TRUE(areEqualOrBothEmptyOrNull("", std::nullopt));
    EXPECT_TRUE(areEqualOrBothEmptyOrNull("x", std::string("x")));
    EXPECT_FALSE(areEqualOrBothEmptyOrNull("x", std::nullopt));
}

}  // namespace
}  // namespace tessaly
