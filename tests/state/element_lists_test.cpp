/*
 * Checks the lists derived from the current vault (accounts, codes, cards, bank accounts,
 * contacts, login suggestions, websites, payments) and the lookups that search them. A test
 * registers a fake vault, makes it current and publishes an unlocked or locked state through it,
 * then reads the list states; faults are read back from the fixture's reporter. Strengths come
 * from a replaceable estimator, which tests swap for ones that count, hold, fail or note their
 * thread. A small vault is rated by the time the unlock returns, while a big one is listed unrated
 * and rated in the background, so those tests spin until the ratings arrive. For them the
 * estimator and the account list must exist before the unlock.
 */
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/state_error.h"
#include "model/elements/credit_card_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/trusted_contact_dto.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/element_lookups.h"
#include "state/credentials/payment_search.h"
#include "state/credentials/search_state.h"
#include "state/vaults/current_vault.h"
#include "credential_state_fixture.h"
#include "credential_views.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ElementListsTest = CredentialStateTest;

// Works for each list whose elements have an id(), as T is deduced from the list's type. The order
// of the list is kept, so a comparison with ElementsAre also checks the order. The list pointer is
// dereferenced unchecked: an empty list must be an empty vector, not null.
template <class T>
std::vector<std::string> idsOf(const std::shared_ptr<const std::vector<std::shared_ptr<const T>>>& list)
{
    std::vector<std::string> ids;
    for (const auto& view : *list) ids.push_back(view->id());
    return ids;
}

// The id doubles as the name, so it is copied twice while the password and login are moved. The
// first part of the password (red, orange, green) chooses the colour that PrefixStrengthEstimator
// gives; an empty password stands for an account without one.
std::shared_ptr<const InternetAccountState> withPassword(std::string id, std::string password,
                                                         std::string login = "")
{
    return account(InternetAccountState::Fields{
        .id = id, .name = id, .parentID = "0_0", .login = std::move(login), .password = std::move(password)});
}

// Without a serverVaultID the contact has an empty one, which the invitation test uses for a
// contact that can match no recipient.
TrustedContactDTO contact(std::string id, bool dataBackup, bool passwordBackup,
                          std::string serverVaultID = "")
{
    return TrustedContactDTO{.id = id,
                             .name = "Contact " + id,
                             .serverVaultID = std::move(serverVaultID),
                             .hasMyDataBackup = dataBackup,
                             .hasMyMasterPasswordBackup = passwordBackup};
}

// Content shared by many tests, whose expected numbers depend on it. a1 and a2 share a password,
// so each has one duplicate; a3 has its own; a4 has none and is never rated. That makes three
// ratings per fresh publication. The logins of a1 and a2 differ only in case, a4 repeats a2's, and
// a3's is not an email address, which is what the suggestions test needs. Changing an entry here
// changes counts in several tests.
PersoVaultStateUnlocked::Fields sampleContent()
{
    PersoVaultStateUnlocked::Fields fields;
    fields.internetAccounts = {withPassword("a1", "orange-shared", "Jean@Example.com"),
                               withPassword("a2", "orange-shared", "jean@example.com"),
                               withPassword("a3", "red-own", "not an address"),
                               withPassword("a4", "", "jean@example.com")};
    fields.secureCodes = {code("c1", "0_0")};
    fields.connectorAccounts = {connector("k1", "0_0", "https://partner.test", "user-1")};
    fields.creditCards = {CreditCardDTO{.id = "card1", .cardTitle = "Visa Perso", .cardNumber = "4111 1111"}};
    fields.ibans = {IbanDTO{.id = "iban1", .ibanTitle = "Compte joint"}};
    fields.trustedContacts = {contact("t1", true, false)};
    return fields;
}

// The badge tells the two cases apart although the lists are empty in both: it is off without a
// current vault and on for a personal vault that is current but locked.
TEST_F(ElementListsTest, NoCurrentVaultOrALockedOneGivesEmptyLists)
{
    auto vault = addPerso(1, "Perso");
    // The lists are held by pointer and dereferenced here, so this also requires that an absent or
    // locked vault gives an empty list rather than a null one. The login suggestions are held as a
    // plain vector.
    const auto expectEmpty = [] {
        EXPECT_THAT(*internetAccountListState().value(), IsEmpty());
        EXPECT_THAT(*secureCodeListState().value(), IsEmpty());
        EXPECT_THAT(*connectorAccountListState().value(), IsEmpty());
        EXPECT_THAT(*creditCardListState().value(), IsEmpty());
        EXPECT_THAT(*ibanListState().value(), IsEmpty());
        EXPECT_THAT(*trustedContactListState().value(), IsEmpty());
        EXPECT_THAT(loginSuggestionsState().value(), IsEmpty());
    };
    expectEmpty();
    EXPECT_FALSE(warningBadgeState().value());
    // The vault is current but still locked: no contacts, so the badge is on.
    setCurrentVault(1, false);
    expectEmpty();
    EXPECT_TRUE(warningBadgeState().value());
}

// A fault of one value must not leave the values computed after it stale.
TEST_F(ElementListsTest, ACurrentVaultWithoutOrchestratorIsReportedAndListsNothing)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleContent());
    // No vault 9 was added, while vault 1 stays unlocked with content. Empty lists therefore show
    // that nothing of the previous vault is still served after the switch.
    currentVault().setValue(CurrentVault{9, false});
    EXPECT_THAT(*internetAccountListState().value(), IsEmpty());
    EXPECT_THAT(*secureCodeListState().value(), IsEmpty());
    EXPECT_THAT(loginSuggestionsState().value(), IsEmpty());
    const auto contexts = reportContexts(*reporter);
    EXPECT_THAT(contexts, ::testing::Contains("internetAccountListState"));
    EXPECT_THAT(contexts, ::testing::Contains("secureCodeListState"));
    // The list states report the fault and fall back to empty, but a direct lookup has no such
    // fallback: it throws to its caller.
    EXPECT_THROW(findSecureCode("c1"), StateError);
}

// Covers what each list takes from the unlocked state: its order, which lists are shared with the
// state and which are rebuilt, and the strengths added to the accounts.
TEST_F(ElementListsTest, ListsFollowTheUnlockedStateInItsOrder)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleContent());
    EXPECT_THAT(idsOf(internetAccountListState().value()), ElementsAre("a1", "a2", "a3", "a4"));
    EXPECT_THAT(idsOf(creditCardListState().value()), ElementsAre("card1"));
    // The card was given as "4111 1111"; the listed card has its number without the space.
    EXPECT_EQ(creditCardListState().value()->front()->cardNumber(), "41111111");
    EXPECT_THAT(idsOf(ibanListState().value()), ElementsAre("iban1"));
    EXPECT_EQ(trustedContactListState().value()->front().name(), "Contact t1");
    // Codes and partners' accounts are the state's own lists.
    const auto state = vault->unlockedState();
    // Addresses are compared, not contents: the list must be the very vector inside the state.
    // This identity is what lets a recomputation be recognised as no change, as the next test
    // relies on.
    EXPECT_EQ(secureCodeListState().value().get(), &state->secureCodes());
    EXPECT_EQ(connectorAccountListState().value().get(), &state->connectorAccounts());

    // Accounts are copies carrying their strength; an empty password has none.
    const auto& accounts = *internetAccountListState().value();
    EXPECT_NE(accounts[0].get(), state->internetAccounts()[0].get());
    // The second value is the number of other accounts with the same password: 1 for a1 and a2,
    // which share theirs, and 0 for a3.
    EXPECT_EQ(accounts[0]->strength(), strengthOf(AggStrength::orange, 1));
    EXPECT_EQ(accounts[1]->strength(), strengthOf(AggStrength::orange, 1));
    EXPECT_EQ(accounts[2]->strength(), strengthOf(AggStrength::red, 0));
    EXPECT_EQ(accounts[3]->strength(), std::nullopt);
    // The account passed here is the state's own object, which carries no strength, so the rating
    // has to be found for it rather than read from the listed copy.
    EXPECT_EQ(getAccountStrength(*state->internetAccounts()[2]), strengthOf(AggStrength::red, 0));

    Subscriber subscriber([] {});
    // The counts are taken over the rated accounts: a1 and a2 are orange, a3 is red. a4 has no
    // strength at all and is not counted as unknown.
    EXPECT_EQ(useAccountCount(AggStrength::orange, subscriber), 2);
    EXPECT_EQ(useAccountCount(AggStrength::red, subscriber), 1);
    EXPECT_EQ(useAccountCount(AggStrength::unknown, subscriber), 0);
}

// Two unlocked vaults show that a publication by either one recomputes the lists, while their
// content comes from the current one alone. Subscribers hear of a recomputation only when the
// resulting list object differs.
TEST_F(ElementListsTest, AnyPublishedStateOrAnotherCurrentVaultRecomputesTheLists)
{
    auto first = addPerso(1, "First");
    auto second = addPerso(2, "Second");
    first->unlockWith(sampleContent());
    PersoVaultStateUnlocked::Fields other;
    other.secureCodes = {code("other", "0_0")};
    second->unlockWith(std::move(other));
    setCurrentVault(1, false);

    int accountChanges = 0;
    int codeChanges = 0;
    auto accountsWatch = internetAccountListState().subscribe([&] { ++accountChanges; });
    auto codesWatch = secureCodeListState().subscribe([&] { ++codeChanges; });
    // Another vault publishes a state: every list is recomputed; the codes are still the same
    // list object, the accounts are new copies.
    second->unlockWith({});
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(codeChanges, 0);

    auto changed = sampleContent();
    changed.secureCodes.push_back(code("c2", "0_0"));
    first->unlockWith(std::move(changed));
    // The new state has its own code list, so this time the object changes and the subscriber is
    // told once, even though c1 is in both lists.
    EXPECT_THAT(idsOf(secureCodeListState().value()), ElementsAre("c1", "c2"));
    EXPECT_EQ(codeChanges, 1);

    setCurrentVault(2, false);
    // Vault 2 was last published with no fields at all, so its lists are empty although it is
    // unlocked.
    EXPECT_THAT(idsOf(secureCodeListState().value()), IsEmpty());
    EXPECT_THAT(idsOf(internetAccountListState().value()), IsEmpty());
    // Vault 1 is locked while vault 2 is current. Coming back to it must show the lock and not the
    // accounts listed when it was last current.
    first->setValue(std::make_shared<const PersoVaultStateLocked>());
    setCurrentVault(1, false);
    EXPECT_THAT(idsOf(internetAccountListState().value()), IsEmpty());
}

// Counts the ratings it gives, rating as PrefixStrengthEstimator does.
class CountingEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override
    {
        // Counted before rating, so a call counts whether or not its result is used. The counter
        // is mutable because the estimator's interface is const.
        ++calls;
        return PrefixStrengthEstimator().getAccountDTOPasswordStrength(account, duplicateCount);
    }
    // Rated on several threads at once in big listings.
    mutable std::atomic<int> calls = 0;
};

// Ratings are remembered from one publication to the next and reused while an account's password
// and duplicate count stay the same. The running total of estimator calls shows it: 3 after the
// unlock, 5 after two accounts change, 8 after a password becomes shared by three.
TEST_F(ElementListsTest, PublicationsRateOnlyWhatChangedAndLockingForgetsTheRatings)
{
    const auto estimator = std::make_shared<CountingEstimator>();
    setPasswordStrengthEstimator(estimator);
    // The list exists before the vault opens, as in the app.
    internetAccountListState();
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleContent());
    // Three accounts with a password, two of them sharing it.
    EXPECT_EQ(estimator->calls, 3);

    auto changed = sampleContent();
    // Of the five accounts, a1 and a2 keep both password and duplicate count, a4 still has no
    // password, and only a3 and a5 need rating: 3 + 2 = 5 calls.
    changed.internetAccounts[2] = withPassword("a3", "orange-now", "not an address");
    changed.internetAccounts.push_back(withPassword("a5", "red-again"));
    vault->unlockWith(std::move(changed));
    EXPECT_EQ(estimator->calls, 5);
    const auto& accounts = *internetAccountListState().value();
    ASSERT_EQ(accounts.size(), 5U);
    EXPECT_EQ(accounts[0]->strength(), strengthOf(AggStrength::orange, 1));
    EXPECT_EQ(accounts[2]->strength(), strengthOf(AggStrength::orange, 0));
    EXPECT_EQ(accounts[4]->strength(), strengthOf(AggStrength::red, 0));
    EXPECT_EQ(getAccountStrength(*accounts[1]), strengthOf(AggStrength::orange, 1));
    // The lookup of a1's neighbour just above was answered from the remembered ratings, so the
    // total has not moved.
    EXPECT_EQ(estimator->calls, 5);

    // A third account sharing the password changes the duplicate count of the other two.
    auto shared = sampleContent();
    shared.internetAccounts[2] = withPassword("a3", "orange-shared");
    vault->unlockWith(std::move(shared));
    // Each of a1, a2 and a3 now has two duplicates. a3 has a new password and the other two went
    // from one duplicate to two, so all three are rated again: 5 + 3 = 8.
    EXPECT_EQ(estimator->calls, 8);
    EXPECT_EQ(internetAccountListState().value()->front()->strength(), strengthOf(AggStrength::orange, 2));
    // Only the ratings of the current publication are kept.
    EXPECT_EQ(accountStrengthMemo().size(), 3U);

    vault->setValue(std::make_shared<const PersoVaultStateLocked>());
    // Locking empties the memo, so that nothing derived from the passwords outlives the unlocked
    // state.
    EXPECT_EQ(accountStrengthMemo().size(), 0U);
}

// A vault too big to rate before the list is shown: 300 accounts (or as many as asked), some
// without a password and a tenth sharing one, with the strengths the estimator gives them in list
// order.
struct BigVault {
    // Tests move this member into the vault and go on using expected, which stays intact. Anything
    // still needed from the accounts must be copied before that move.
    PersoVaultStateUnlocked::Fields fields;
    // One entry per account with a password, in list order; accounts without one leave no gap. It
    // lines up with what listedStrengths() returns, not with the positions in the full list.
    std::vector<DetailedStrength> expected;

    explicit BigVault(int accounts = 300)
    {
        const char* const prefixes[] = {"red", "orange", "green"};
        const AggStrength colours[] = {AggStrength::red, AggStrength::orange, AggStrength::green};
        // An empty entry marks an account with the shared password. Its strength depends on how
        // many accounts share it, which is known only after the loop.
        std::vector<std::optional<AggStrength>> expectedColours;
        int shared = 0;
        for (int i = 0; i < accounts; ++i) {
            const std::string id = "a" + std::to_string(i);
            // Tested before the shared password, so an account matching both rules, such as a10,
            // has no password. Of 300 accounts, 43 fall here and 257 have a password.
            if (i % 7 == 3) {
                fields.internetAccounts.push_back(withPassword(id, ""));
                continue;
            }
            // With 300 accounts, 30 indexes are multiples of ten and 5 of these (10, 80, 150, 220,
            // 290) were already left without a password, so 25 accounts share this one.
            if (i % 10 == 0) {
                fields.internetAccounts.push_back(withPassword(id, "orange-shared"));
                expectedColours.emplace_back();
                ++shared;
            } else {
                // The id makes each password unique, so these accounts have no duplicates. The
                // index modulo 3 picks the same position in both arrays: a1 gets "orange-a1" and
                // the colour orange.
                fields.internetAccounts.push_back(withPassword(id, std::string(prefixes[i % 3]) + "-" + id));
                expectedColours.emplace_back(colours[i % 3]);
            }
        }
        for (const auto& colour : expectedColours) {
            // A shared password counts the other accounts using it, not the account itself: 25
            // sharers have 24 duplicates each. A password of its own has 0.
            expected.push_back(colour ? strengthOf(*colour, 0) : strengthOf(AggStrength::orange, shared - 1));
        }
    }
};

// Accounts without a password are left out, so an empty optional here means a rating that has not
// arrived, and positions match BigVault::expected.
std::vector<std::optional<DetailedStrength>> listedStrengths()
{
    std::vector<std::optional<DetailedStrength>> strengths;
    for (const auto& account : *internetAccountListState().value()) {
        if (account->hasPassword()) strengths.push_back(account->strength());
    }
    return strengths;
}

bool everyPasswordRated()
{
    const auto strengths = listedStrengths();
    // all_of is true for an empty range, so the check for emptiness keeps a locked or not yet
    // filled list from passing as fully rated.
    return !strengths.empty() && std::ranges::all_of(strengths, [](const auto& strength) { return strength.has_value(); });
}

// The current personal vault, locked, rated by the estimator; its list exists before it opens,
// as in the app.
class BackgroundRatingsTest : public ElementListsTest {
protected:
    std::shared_ptr<FakePersoOrchestrator> currentVaultRatedBy(std::shared_ptr<const PasswordStrengthEstimator> estimator)
    {
        // The order matters: the estimator has to be in place before anything is rated, and
        // reading the list state creates it, so that the later unlock reaches it as a publication
        // and not as a first computation.
        setPasswordStrengthEstimator(std::move(estimator));
        internetAccountListState();
        auto vault = addPerso(1, "Perso");
        setCurrentVault(1, false);
        return vault;
    }
};

// The unlock's list is published before its ratings; they follow once the background has made
// them, each in its place, each made once.
TEST_F(BackgroundRatingsTest, ABigVaultIsListedAtOnceAndItsRatingsFollow)
{
    const auto estimator = std::make_shared<CountingEstimator>();
    auto vault = currentVaultRatedBy(estimator);
    BigVault big;
    vault->unlockWith(std::move(big.fields));
    // useAccountCount needs a subscriber; this one does nothing when told of a change, as the
    // counts are simply read again.
    Subscriber subscriber([] {});
    // Read straight after the unlock, before anything spins: each account with a password is
    // already listed, and none has its strength yet.
    const auto pending = listedStrengths();
    ASSERT_EQ(pending.size(), big.expected.size());
    EXPECT_TRUE(std::ranges::none_of(pending, [](const auto& strength) { return strength.has_value(); }));
    EXPECT_EQ(useAccountCount(AggStrength::red, subscriber), 0);

    spinUntil(everyPasswordRated);
    std::vector<DetailedStrength> listed;
    for (const auto& strength : listedStrengths()) listed.push_back(*strength);
    EXPECT_EQ(listed, big.expected);
    // 257 passwords give exactly 257 calls: the list remade with the arrived ratings did not ask
    // the estimator for them again.
    EXPECT_EQ(estimator->calls, static_cast<int>(big.expected.size()));
    EXPECT_EQ(useAccountCount(AggStrength::red, subscriber),
              std::ranges::count(big.expected, AggStrength::red, &DetailedStrength::agg));
    EXPECT_THAT(reporter->reports, IsEmpty());
}

// Until the background has rated them, the list holds the vault's own accounts rather than a
// copy of each; once rated, each rated account is a copy carrying its rating.
TEST_F(BackgroundRatingsTest, TheUnlocksListHoldsTheVaultsOwnAccountsUntilTheyAreRated)
{
    auto vault = currentVaultRatedBy(std::make_shared<CountingEstimator>());
    BigVault big;
    // Copies the pointers before the fields are moved away. Comparing them later tells the vault's
    // own objects from copies, which equal content could not.
    const std::vector<std::shared_ptr<const InternetAccountState>> own = big.fields.internetAccounts;
    vault->unlockWith(std::move(big.fields));
    const auto listedNow = internetAccountListState().value();
    ASSERT_EQ(listedNow->size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) EXPECT_EQ((*listedNow)[i], own[i]) << own[i]->id();

    spinUntil(everyPasswordRated);
    const auto& rated = *internetAccountListState().value();
    ASSERT_EQ(rated.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        // The pointers must be equal exactly when the account has no password. a3, which has none,
        // stays the vault's own object after the ratings arrive, while a1 is replaced by a copy
        // with its strength.
        EXPECT_EQ(rated[i] == own[i], !own[i]->hasPassword()) << own[i]->id();
        EXPECT_EQ(rated[i]->strength().has_value(), own[i]->hasPassword()) << own[i]->id();
    }
}

// On Linux this directory has one entry per thread of the process, named by its thread id. The set
// is sorted, as std::ranges::includes requires of both its ranges.
std::set<std::string> threadsOfThisProcess()
{
    std::set<std::string> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        threads.insert(entry.path().filename().string());
    }
    return threads;
}

// Rates as PrefixStrengthEstimator does, each rating held until the test lets it through.
class HeldEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override
    {
        // Raised before the wait, so a test can see that a rating is under way while it is still
        // held.
        ++started;
        // Blocks while the flag is false. Once released the flag stays true, so later ratings pass
        // without waiting.
        released.wait(false);
        return PrefixStrengthEstimator().getAccountDTOPasswordStrength(account, duplicateCount);
    }
    void release()
    {
        released = true;
        // Every waiting thread has to be woken, as several may be held at once; the flag is set
        // first so that they find it changed.
        released.notify_all();
    }
    mutable std::atomic<int> started = 0;
    std::atomic<bool> released = false;
};

// Lets every held rating through when the test ends, also when it fails half-way.
struct ReleasedAtEnd {
    // A reference, so the estimator must outlive this guard. The tests declare the guard after the
    // estimator and before the vault: on leaving the test the vault's handle goes first, then the
    // ratings are released, then the test's hold on the estimator ends.
    HeldEstimator& estimator;
    ~ReleasedAtEnd() { estimator.release(); }
};

TEST_F(BackgroundRatingsTest, RatingsUnderWayAreDroppedWhenTheVaultLocks)
{
    const auto estimator = std::make_shared<HeldEstimator>();
    const ReleasedAtEnd releasedAtEnd{*estimator};
    auto vault = currentVaultRatedBy(estimator);
    BigVault big;
    vault->unlockWith(std::move(big.fields));
    // Locking any earlier could find no rating under way, and the test would then say nothing
    // about dropping one.
    spinUntil([&] { return estimator->started > 0; });
    vault->setValue(std::make_shared<const PersoVaultStateLocked>());
    // Released only after the lock, so the ratings under way finish when the vault is already
    // closed. Their results must reach neither the memo nor the list, which the checks below
    // confirm.
    estimator->release();
    spinUntil([] { return !accountStrengthMemo().ratingLater(); });
    // The threads stopped at the lock rather than rating the whole vault for nobody.
    EXPECT_LT(estimator->started, static_cast<int>(big.expected.size()));
    EXPECT_EQ(accountStrengthMemo().size(), 0U);
    EXPECT_THAT(idsOf(internetAccountListState().value()), IsEmpty());
}

// An unlock's list is made on the interface thread alone, and its ratings start only once the
// screens have rebuilt from it: threads started earlier take processors, memory and the interface
// thread's own time from the list the user is waiting for.
TEST_F(BackgroundRatingsTest, AnUnlockStartsNoThreadUntilTheScreensHaveRebuilt)
{
    const auto estimator = std::make_shared<HeldEstimator>();
    const ReleasedAtEnd releasedAtEnd{*estimator};
    auto vault = currentVaultRatedBy(estimator);
    // Enough passwords for their digests to have been shared out among threads.
    BigVault big(1500);
    const std::set<std::string> before = threadsOfThisProcess();
    std::optional<std::set<std::string>> threadsAtRebuild;
    // Starts at -1 so that the 0 expected later can only have been written by the queued rebuild.
    int ratingsAtRebuild = -1;
    // A screen schedules its rebuild as the app's do.
    Subscriber screen([&] {
        // The queued connection defers the call to the application's event loop instead of running
        // it inside the notification. It thus runs after the unlock has returned, like a real
        // rebuild, and records the threads and ratings at that moment.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                threadsAtRebuild = threadsOfThisProcess();
                ratingsAtRebuild = estimator->started;
            },
            Qt::QueuedConnection);
    });
    screen.listen(internetAccountListState());

    vault->unlockWith(std::move(big.fields));
    // Asks that each thread running now was already there before the unlock. A thread that ended
    // meanwhile does no harm, which a test for equality would not allow.
    EXPECT_TRUE(std::ranges::includes(before, threadsOfThisProcess()));
    spinUntil([&] { return threadsAtRebuild.has_value(); });
    EXPECT_TRUE(std::ranges::includes(before, *threadsAtRebuild));
    EXPECT_EQ(ratingsAtRebuild, 0);

    // The ratings do start once the rebuild is over. They were held until here, so none could have
    // finished unnoticed before.
    spinUntil([&] { return estimator->started > 0; });
    estimator->release();
    spinUntil(everyPasswordRated);
    std::vector<DetailedStrength> listed;
    for (const auto& strength : listedStrengths()) listed.push_back(*strength);
    EXPECT_EQ(listed, big.expected);
}

// Rates as PrefixStrengthEstimator does, noting the niceness of every thread it rates on.
class NicenessNotingEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override
    {
        // On Linux niceness belongs to a thread, and getpriority accepts a thread id here; the
        // process id would give the main thread's value instead of the rater's.
        const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        {
            // The lock covers just the insertion, so raters are not made to wait for each other's
            // estimates.
            const std::lock_guard lock(mutex);
            nicenesses.insert(niceness);
        }
        return PrefixStrengthEstimator().getAccountDTOPasswordStrength(account, duplicateCount);
    }
    mutable std::mutex mutex;
    mutable std::set<int> nicenesses;
};

// Every background rater, also one started by another rater, is ten steps below the interface.
TEST_F(BackgroundRatingsTest, EveryBackgroundRaterIsTenNicenessStepsBelowTheInterface)
{
    const auto estimator = std::make_shared<NicenessNotingEstimator>();
    auto vault = currentVaultRatedBy(estimator);
    // Read on the test's own thread, which plays the interface thread, rather than assuming 0: the
    // tests may themselves be run at a raised niceness.
    const int interface = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    // Enough ratings for every rater to take some.
    BigVault big(1500);
    vault->unlockWith(std::move(big.fields));
    spinUntil(everyPasswordRated);
    const std::lock_guard lock(estimator->mutex);
    // A set with a single value means that every rating ran at that niceness, none on the
    // interface thread. Linux stops at 19: starting from 0 the raters are at 10, starting from 12
    // they are at 19 and not 22.
    EXPECT_EQ(estimator->nicenesses, std::set<int>{std::min(interface + 10, 19)});
}

// A publication while the unlock's ratings are made (a synchronisation adding an account) rates
// only its new account; the others are not started again.
TEST_F(BackgroundRatingsTest, APublicationDuringTheBackgroundRatingsRatesOnlyWhatIsNew)
{
    const auto estimator = std::make_shared<HeldEstimator>();
    const ReleasedAtEnd releasedAtEnd{*estimator};
    auto vault = currentVaultRatedBy(estimator);
    BigVault big;
    // Copied before the fields are moved. The copy holds the same account objects, as a
    // synchronisation that left them unchanged would, plus one new account at the end.
    auto synchronised = big.fields;
    synchronised.internetAccounts.push_back(withPassword("new", "red-new"));
    vault->unlockWith(std::move(big.fields));
    spinUntil([&] { return estimator->started > 0; });
    // Must come before the second publication: the new account is rated while that list is made,
    // and a held estimator would block this thread there.
    estimator->release();
    vault->unlockWith(std::move(synchronised));
    // Read without spinning: a single new account is few enough to be rated at once, even while
    // the others are still being rated in the background.
    EXPECT_EQ(internetAccountListState().value()->back()->strength(), strengthOf(AggStrength::red, 0));
    spinUntil(everyPasswordRated);
    // 257 ratings for the unlock and one for the new account. A larger number would mean that the
    // second publication had restarted ratings already under way.
    EXPECT_EQ(estimator->started, static_cast<int>(big.expected.size()) + 1);
    auto listed = listedStrengths();
    // The new account is last and has no entry in expected, so it is removed before the
    // comparison.
    listed.pop_back();
    EXPECT_EQ(listed, std::vector<std::optional<DetailedStrength>>(big.expected.begin(), big.expected.end()));
}

// An estimator that fails on one password: the failure is reported (in the background, then
// again as the list made with the others' ratings tries it once more), that account stays
// unrated and every other rating arrives.
class FailingOnceEstimator final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO& account,
                                                   std::optional<std::int64_t> duplicateCount) const override
    {
        // This is the password BigVault gives its account a1, the second in the list. a0 and a1
        // both have passwords, so it is also index 1 among the listed strengths.
        if (account.password == "orange-a1") throw std::runtime_error("estimator down");
        return PrefixStrengthEstimator().getAccountDTOPasswordStrength(account, duplicateCount);
    }
};

TEST_F(BackgroundRatingsTest, ABackgroundRatingThatFailsIsReportedAndTheOthersArrive)
{
    auto vault = currentVaultRatedBy(std::make_shared<FailingOnceEstimator>());
    BigVault big;
    vault->unlockWith(std::move(big.fields));
    spinUntil([] { return !accountStrengthMemo().ratingLater(); });
    // everyPasswordRated() would never hold here, as one account stays unrated. The last account,
    // a299, has a password, so its strength shows that the list has been remade with the ratings.
    spinUntil([] { return listedStrengths().back().has_value(); });
    const auto listed = listedStrengths();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i == 1) {
            EXPECT_EQ(listed[i], std::nullopt);
        } else {
            EXPECT_EQ(listed[i], big.expected[i]) << i;
        }
    }
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("PasswordStrengthMemo", "PasswordStrengthMemo"));
}

// An estimator is needed only when there is a password to rate: with none set and two accounts
// without passwords, the list is made and nothing is reported.
TEST_F(ElementListsTest, AccountsWithoutPasswordsNeedNoEstimator)
{
    setPasswordStrengthEstimator(nullptr);
    internetAccountListState();
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    PersoVaultStateUnlocked::Fields fields;
    fields.internetAccounts = {withPassword("a1", ""), withPassword("a2", "")};
    vault->unlockWith(std::move(fields));
    EXPECT_THAT(idsOf(internetAccountListState().value()), ElementsAre("a1", "a2"));
    EXPECT_THAT(reporter->reports, IsEmpty());
}

// Ratings of one estimator are never given for another.
TEST_F(ElementListsTest, AnotherEstimatorRatesTheAccountsAgain)
{
    internetAccountListState();
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleContent());
    const auto estimator = std::make_shared<CountingEstimator>();
    setPasswordStrengthEstimator(estimator);
    // The content is the same as before, so the remembered ratings would have served had the
    // estimator not changed. Three calls show that all three passwords were rated afresh.
    vault->unlockWith(sampleContent());
    EXPECT_EQ(estimator->calls, 3);
}

// A professional vault has no trusted contacts, and its badge stays off, whereas a personal vault
// with no contacts turns it on.
TEST_F(ElementListsTest, ProfessionalVaultsListTheirElementsButNoContacts)
{
    auto vault = addPro(3, "Acme", "me@acme.test");
    ProVaultStateUnlocked::Fields fields;
    fields.internetAccounts = {withPassword("p1", "green")};
    fields.ibans = {IbanDTO{.id = "iban"}};
    vault->unlock(std::move(fields));
    setCurrentVault(3, true);
    EXPECT_THAT(idsOf(internetAccountListState().value()), ElementsAre("p1"));
    EXPECT_EQ(internetAccountListState().value()->front()->strength(), strengthOf(AggStrength::green));
    EXPECT_THAT(idsOf(ibanListState().value()), ElementsAre("iban"));
    EXPECT_THAT(*trustedContactListState().value(), IsEmpty());
    EXPECT_FALSE(warningBadgeState().value());
}

// The table gives the rule: the badge is on unless some contact holds the data backup and, when
// the vault has a password of its own, some contact also holds the master password backup. The two
// backups may be with different contacts.
TEST_F(ElementListsTest, WarningBadgeAsksForContactsHoldingTheBackups)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    struct Case {
        const char* name;
        std::vector<TrustedContactDTO> contacts;
        bool vaultHasPassword;
        bool badge;
    };
    const std::vector<Case> cases = {
        {"no contact", {}, false, true},
        {"no data backup", {contact("t1", false, true)}, false, true},
        {"both backups", {contact("t1", true, true)}, true, false},
        {"data only, no own password", {contact("t1", true, false)}, false, false},
        {"data only, own password", {contact("t1", true, false)}, true, true},
        {"backups spread over two contacts",
         {contact("t1", true, false), contact("t2", false, true)}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the publication, so that the badge computed from it sees the right value. The
        // same vault is used for all cases, and each one replaces the contacts of the case before.
        vault->withPassword = c.vaultHasPassword;
        PersoVaultStateUnlocked::Fields fields;
        fields.trustedContacts = c.contacts;
        vault->unlockWith(std::move(fields));
        EXPECT_EQ(warningBadgeState().value(), c.badge);
    }
}

// Two ways of handling a bad id are pinned down. Account and code lookups report it and carry on,
// with the first match for a repeated id and null for an unknown one; card and bank account
// lookups throw.
TEST_F(ElementListsTest, LookupsReportOrFailOnMissingAndRepeatedIdentifiers)
{
    auto vault = addPerso(1, "Perso");
    // No current vault: the direct lookups give nothing and report nothing.
    EXPECT_EQ(findInternetAccount("a1"), nullptr);
    EXPECT_EQ(findSecureCode("c1"), nullptr);
    EXPECT_THAT(reporter->reports, IsEmpty());

    setCurrentVault(1, false);
    auto fields = sampleContent();
    fields.internetAccounts.push_back(withPassword("a1", "red-duplicate-id"));
    fields.secureCodes.push_back(code("c1", "0_0", "Second"));
    fields.creditCards.push_back(CreditCardDTO{.id = "card1"});
    vault->unlockWith(std::move(fields));

    Subscriber subscriber([] {});
    // Both accounts have the id a1; the password shows that the first in list order is the one
    // returned.
    EXPECT_EQ(useInternetAccount("a1", subscriber)->password(), "orange-shared");
    EXPECT_EQ(useInternetAccount("zz", subscriber), nullptr);
    const auto found = findInternetAccount("a1");
    EXPECT_EQ(found->strength(), strengthOf(AggStrength::orange, 1));
    EXPECT_EQ(findInternetAccount("zz"), nullptr);
    EXPECT_EQ(useSecureCode("c1", subscriber)->name(), "c1");
    EXPECT_EQ(useSecureCode("zz", subscriber), nullptr);
    EXPECT_EQ(findSecureCode("c1")->name(), "c1");
    EXPECT_EQ(findSecureCode("zz"), nullptr);
    std::vector<std::string> reports;
    for (const auto& report : reporter->reports) reports.push_back(report.context + ": " + report.message);
    // The texts and their order are compared exactly, one report per failed or ambiguous lookup
    // above. The wording differs between the two account lookups: "No internet account" from one
    // and "No account" from the other.
    EXPECT_THAT(reports, ElementsAre("useInternetAccount: Several accounts with same ID a1",
                                     "useInternetAccount: No internet account with id zz",
                                     "findInternetAccount: Several accounts with same ID a1",
                                     "findInternetAccount: No account with id zz",
                                     "useSecureCode: Several codes with same ID c1",
                                     "useSecureCode: No secure code with id zz",
                                     "findSecureCode: Several codes with same ID c1",
                                     "findSecureCode: No secure code with id zz"));

    EXPECT_EQ(useIban("iban1", nullptr)->ibanTitle(), "Compte joint");
    // Returns the message of the exception, or a fixed text when nothing was thrown, so that a
    // lookup that wrongly succeeds shows up as a readable difference.
    const auto failure = [](auto lookup) {
        try {
            lookup();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(failure([] { useCreditCard("nope", nullptr); }), "No credit card with id nope");
    EXPECT_EQ(failure([] { useCreditCard("card1", nullptr); }),
              "Several credit cards with same ID card1");
    EXPECT_EQ(failure([] { useIban("nope", nullptr); }), "No iban with id nope");
}

TEST_F(ElementListsTest, SubscribingLookupsRebuildTheScreenWhenTheirListChanges)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    vault->unlockWith(sampleContent());
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    // Passing the screen subscribes it to the card list, while the null passed for the bank
    // account reads without subscribing. Hence a single subscription below.
    useCreditCard("card1", &screen);
    useIban("iban1", nullptr);
    EXPECT_EQ(screen.size(), 1u);
    vault->unlockWith(sampleContent());
    // The second publication has equal content but is a new state, and that is enough to rebuild
    // the screen, once.
    EXPECT_EQ(rebuilds, 1);
}

// The address is compared exactly, so a trailing slash makes it another address. An absent or
// empty login accepts the first account at that address; a given login must match too, and u3
// finds nothing although the address is known.
TEST_F(ElementListsTest, FindConnectorAccountMatchesAddressThenLogin)
{
    auto vault = addPerso(1, "Perso");
    EXPECT_EQ(findConnectorAccount("https://partner.test"), nullptr);
    setCurrentVault(1, false);
    PersoVaultStateUnlocked::Fields fields;
    fields.connectorAccounts = {connector("k1", "0_0", "https://partner.test", "u1"),
                                connector("k2", "0_0", "https://partner.test", "u2"),
                                connector("k3", "0_0", "https://partner.test/", "u2")};
    vault->unlockWith(std::move(fields));
    EXPECT_EQ(findConnectorAccount("https://partner.test")->id(), "k1");
    EXPECT_EQ(findConnectorAccount("https://partner.test", "")->id(), "k1");
    EXPECT_EQ(findConnectorAccount("https://partner.test", "u2")->id(), "k2");
    EXPECT_EQ(findConnectorAccount("https://partner.test/", "u2")->id(), "k3");
    EXPECT_EQ(findConnectorAccount("https://partner.test", "u3"), nullptr);
}

// Suggestions begin with the logins of the accounts, then add the addresses shared by connector
// accounts. Repeats are dropped with regard to case: the two spellings of the same address in a1
// and a2 both stay, while a4's login and the connector's copy of it add nothing.
TEST_F(ElementListsTest, LoginSuggestionsAreEmailShapedLoginsThenSharedAddresses)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    auto fields = sampleContent();
    const auto emailEntry = [](std::string address) {
        return boost::json::object{{"type", "email"}, {"key", "mail"}, {"value", {{"address", address}}}};
    };
    fields.connectorAccounts = {std::make_shared<const ConnectorAccountState>(ConnectorAccountState::Fields{
        .id = "k1",
        .name = "Partner",
        .parentID = "0_0",
        .accountData = {emailEntry("partner@example.com"), emailEntry("jean@example.com"),
                        emailEntry(""),
                        boost::json::object{{"type", "firstname"}, {"key", "f"}, {"value", {{"address", "x@y.z"}}}}}})};
    vault->unlockWith(std::move(fields));
    EXPECT_THAT(loginSuggestionsState().value(),
                ElementsAre("Jean@Example.com", "jean@example.com", "partner@example.com"));

    LoginSuggestions suggestions;
    Subscriber subscriber([] {});
    // Matching the typed text ignores case, unlike the removal of repeats, so both spellings are
    // offered.
    EXPECT_THAT(suggestions.use("JEAN", subscriber), ElementsAre("Jean@Example.com", "jean@example.com"));
    // The login typed exactly as stored is not offered again.
    EXPECT_THAT(suggestions.use("jean@example.com", subscriber), ElementsAre("Jean@Example.com"));
    EXPECT_THAT(suggestions.use("", subscriber),
                ElementsAre("Jean@Example.com", "jean@example.com", "partner@example.com"));
    // The suggestions follow the vault while the typed text stays.
    vault->unlockWith({});
    EXPECT_THAT(suggestions.use("", subscriber), IsEmpty());
}

// The vault's key is the part of the path before the slash: "family/e1" finds the shared vault
// "family", and "other/e1" finds none and throws. Without a current vault, or with a professional
// one, the call throws as well, while a locked personal vault just gives an empty list.
TEST_F(ElementListsTest, InvitableContactsAreThoseNotYetInTheSharedVault)
{
    auto vault = addPerso(1, "Perso");
    EXPECT_THROW(invitableContactList("family/e1"), StateError);
    setCurrentVault(1, false);
    EXPECT_THAT(invitableContactList("family/e1"), IsEmpty());
    PersoVaultStateUnlocked::Fields fields;
    fields.trustedContacts = {contact("t1", false, false, "server-1"),
                              contact("t2", false, false, "server-2"),
                              contact("t3", false, false, "")};
    // The recipient matches t2 by server id and not by name, as the names differ. t3 has no server
    // id, so it matches no recipient and remains invitable.
    fields.sharedVaults = InsertionOrderedMap<SharedVaultDTO>(
        {{"family", SharedVaultDTO{.name = "Family", .recipients = {{.index = 0, .name = "Bob", .serverId = "server-2"}}}}});
    vault->unlockWith(std::move(fields));
    std::vector<std::string> ids;
    for (const auto& invitable : invitableContactList("family/e1")) ids.push_back(invitable.id());
    EXPECT_THAT(ids, ElementsAre("t1", "t3"));
    EXPECT_THROW(invitableContactList("other/e1"), StateError);

    addPro(2, "Acme", "me@acme.test")->unlock();
    setCurrentVault(2, true);
    EXPECT_THROW(invitableContactList("family/e1"), StateError);
}

// The website list changes when its initialisation runs, and the source depends on the vault that
// is current at that time: the organisation's own list for a professional vault, the provider's
// table for a personal one, nothing without a vault.
TEST_F(ElementListsTest, WebsiteListComesFromTheOrganisationOrTheBuiltInTable)
{
    auto perso = addPerso(1, "Perso");
    auto pro = addPro(2, "Acme", "me@acme.test");
    pro->urlList = {WebsiteConfig{"Intranet", "https://intranet.acme.test"}};
    setPersoWebsitesProvider([] {
        return std::vector<WebsiteConfig>{{"Fnac", "https://secure.fnac.test/login"}};
    });
    const auto names = [] {
        std::vector<std::string> found;
        for (const auto& website : websiteListState().value()) found.push_back(website.name);
        return found;
    };
    runTask(initWWebsiteList());
    EXPECT_THAT(names(), IsEmpty());
    setCurrentVault(2, true);
    runTask(initWWebsiteList());
    EXPECT_THAT(names(), ElementsAre("Intranet"));
    setCurrentVault(1, false);
    runTask(initWWebsiteList());
    EXPECT_THAT(names(), ElementsAre("Fnac"));

    setCurrentVault(2, true);
    pro->failure = std::make_exception_ptr(std::runtime_error("offline"));
    runTask(initWWebsiteList());
    // The failed load leaves the previous list in place, here still the personal vault's, and
    // reports the error instead of throwing it to the caller.
    EXPECT_THAT(names(), ElementsAre("Fnac"));
    EXPECT_THAT(reportContexts(*reporter), ElementsAre("initWebsiteList"));
}

// An empty query lists everything, cards first and then bank accounts, each group in the vault's
// order.
TEST_F(ElementListsTest, PaymentSearchIgnoresCaseAndListsCardsBeforeBankAccounts)
{
    auto vault = addPerso(1, "Perso");
    setCurrentVault(1, false);
    PersoVaultStateUnlocked::Fields fields;
    fields.ibans = {IbanDTO{.id = "i1", .ibanTitle = "Compte Épargne"}, IbanDTO{.id = "i2", .ibanTitle = "Joint"}};
    fields.creditCards = {CreditCardDTO{.id = "c1", .cardTitle = "VISA ÉPARGNE"},
                          CreditCardDTO{.id = "c2", .cardTitle = "Amex"}};
    vault->unlockWith(std::move(fields));
    EXPECT_THAT(idsOf(filteredPaymentListState().value()), ElementsAre("c1", "c2", "i1", "i2"));
    // The accented letter is lower case here and upper case in both titles, so ignoring case has
    // to cover letters beyond ASCII. One card and one bank account match, still in that order.
    storySetPaymentSearchQuery("épargne");
    EXPECT_THAT(idsOf(filteredPaymentListState().value()), ElementsAre("c1", "i1"));
    storySetPaymentSearchQuery("AMEX");
    EXPECT_THAT(idsOf(filteredPaymentListState().value()), ElementsAre("c2"));
}

}  // namespace
}  // namespace tessaly::testing
