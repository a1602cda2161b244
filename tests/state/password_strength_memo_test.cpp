/*
 * Exercises a memo that remembers password ratings under a digest of the account's fields and its
 * duplicate count, and calls the rater given to it when no rating is held. The raters passed in
 * count their calls, or offer a different answer the second time, so a remembered rating can be
 * told from a fresh one. Single ratings go through strengthOf and whole lists through strengthsOf,
 * and both share the same store. A PasswordStrengthListing in scope marks which ratings are in
 * use, and its end drops the others.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "state/credentials/password_strength_memo.h"

namespace tessaly::testing {
namespace {

// The id and parent are the same for every account built here, so two accounts differ just by the
// arguments a test passes.
InternetAccountState account(std::string password, std::string login = "jean@example.com",
                             std::string name = "Example", std::vector<std::string> urls = {"https://example.com"})
{
    return InternetAccountState(InternetAccountState::Fields{.id = "a1",
                                                             .name = std::move(name),
                                                             .parentID = "0_0",
                                                             .urls = std::move(urls),
                                                             .login = std::move(login),
                                                             .password = std::move(password)});
}

// The entropic part is fixed, so two ratings compare unequal through the colour or the duplicate
// count alone.
DetailedStrength rated(AggStrength agg, std::int64_t duplicates = 0)
{
    return DetailedStrength{agg, duplicates, EntropicStrength::medium};
}

TEST(PasswordStrengthMemoTest, TheDigestIsKeyedPerMemoAndStableWithinOne)
{
    PasswordStrengthMemo memo;
    PasswordStrengthMemo other;
    const auto sample = account("correct horse");
    // The second account is built afresh, so equal digests show that the content counts and not
    // the object.
    EXPECT_EQ(memo.digestOf(sample, 0), memo.digestOf(account("correct horse"), 0));
    // Another key, another digest: nothing outside this run can match a digest to a password.
    EXPECT_NE(memo.digestOf(sample, 0), other.digestOf(sample, 0));
}

TEST(PasswordStrengthMemoTest, EveryInputOfTheRatingChangesTheDigest)
{
    PasswordStrengthMemo memo;
    const auto base = memo.digestOf(account("secret1", "login", "name", {"https://a.test"}), 1);
    struct Case {
        const char* what;
        InternetAccountState account;
        std::optional<std::int64_t> duplicates;
    };
    // Each row is compared with the base digest. Moving a character turns "secret1" and "login"
    // into "secret" and "1login": joined together both read "secret1login", so the digest must
    // mark where a field ends. The extra empty address adds no characters either, so the number of
    // addresses has to count too.
    const std::vector<Case> cases = {
        {"password", account("secret2", "login", "name", {"https://a.test"}), 1},
        {"login", account("secret1", "logon", "name", {"https://a.test"}), 1},
        {"name", account("secret1", "login", "Name", {"https://a.test"}), 1},
        {"address", account("secret1", "login", "name", {"https://b.test"}), 1},
        {"one more address", account("secret1", "login", "name", {"https://a.test", ""}), 1},
        {"no address", account("secret1", "login", "name", {}), 1},
        {"a character moved from the password to the login", account("secret", "1login", "name", {"https://a.test"}), 1},
        {"duplicate count", account("secret1", "login", "name", {"https://a.test"}), 2},
        {"no duplicate count", account("secret1", "login", "name", {"https://a.test"}), std::nullopt},
    };
    for (const Case& change : cases) {
        EXPECT_NE(memo.digestOf(change.account, change.duplicates), base) << change.what;
    }
    // The rows above start from a count of 1, so this pair separately checks that a missing count
    // is not treated as 0.
    EXPECT_NE(memo.digestOf(account("x"), 0), memo.digestOf(account("x"), std::nullopt));
}

TEST(PasswordStrengthMemoTest, RatesOnceAndGivesBackTheRatersResult)
{
    PasswordStrengthMemo memo;
    int calls = 0;
    // Builds a rater for a chosen result. The count rises when the memo runs the rater, not when
    // it is built here.
    const auto rate = [&calls](DetailedStrength result) {
        return [&calls, result] {
            ++calls;
            return result;
        };
    };
    EXPECT_EQ(memo.strengthOf(account("red1"), 0, rate(rated(AggStrength::red))), rated(AggStrength::red));
    // This rater would answer green, so getting red back shows that the stored rating was used.
    EXPECT_EQ(memo.strengthOf(account("red1"), 0, rate(rated(AggStrength::green))), rated(AggStrength::red));
    EXPECT_EQ(calls, 1);
    // The same password shared by one more account is another rating.
    EXPECT_EQ(memo.strengthOf(account("red1"), 1, rate(rated(AggStrength::orange, 1))),
              rated(AggStrength::orange, 1));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(memo.size(), 2U);
}

TEST(PasswordStrengthMemoTest, AFailedRatingIsRatedAgain)
{
    PasswordStrengthMemo memo;
    // The rater's exception must reach the caller and leave nothing stored, otherwise the next
    // call could not return green.
    EXPECT_THROW(memo.strengthOf(account("p"), 0, []() -> DetailedStrength { throw std::runtime_error("down"); }),
                 std::runtime_error);
    EXPECT_EQ(memo.strengthOf(account("p"), 0, [] { return rated(AggStrength::green); }), rated(AggStrength::green));
}

TEST(PasswordStrengthMemoTest, AListingKeepsOnlyTheRatingsItUsed)
{
    PasswordStrengthMemo memo;
    int calls = 0;
    const auto rate = [&calls] {
        ++calls;
        return rated(AggStrength::green);
    };
    {
        const PasswordStrengthListing listing(memo);
        memo.strengthOf(account("kept"), 0, rate);
        memo.strengthOf(account("deleted"), 0, rate);
    }
    {
        // "deleted" is not asked for during this second listing, so its rating goes when the block
        // ends. "kept" is answered from the memo, which leaves the calls at 2.
        const PasswordStrengthListing listing(memo);
        memo.strengthOf(account("kept"), 0, rate);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(memo.size(), 1U);
    // An empty listing, as when the vault is locked, forgets everything.
    { const PasswordStrengthListing listing(memo); }
    EXPECT_EQ(memo.size(), 0U);
    memo.strengthOf(account("kept"), 0, rate);
    EXPECT_EQ(calls, 3);
}

TEST(PasswordStrengthMemoTest, AnotherRaterForgetsEveryRating)
{
    PasswordStrengthMemo memo;
    // Held until the end of the test, so the second rater cannot be allocated at the same address
    // and pass for the first.
    auto first = std::make_shared<int>(1);
    memo.useRater(first);
    memo.strengthOf(account("p"), 0, [] { return rated(AggStrength::red); });
    memo.useRater(first);
    EXPECT_EQ(memo.size(), 1U);
    memo.useRater(std::make_shared<int>(2));
    EXPECT_EQ(memo.size(), 0U);
    EXPECT_EQ(memo.strengthOf(account("p"), 0, [] { return rated(AggStrength::green); }), rated(AggStrength::green));
}

// What a listing asks: accounts with a password each, the given number of times over.
struct Listed {
    std::vector<InternetAccountState> accounts;
    // These point into accounts, so that vector must not grow or be replaced once they are filled
    // in. A copy of a Listed would still point at the accounts of its source.
    std::vector<PasswordStrengthMemo::Subject> subjects;

    explicit Listed(int distinct, int repeats = 1)
    {
        accounts.reserve(static_cast<std::size_t>(distinct));
        // Gives red-0, green-1, green-2, red-3 and so on, so that a result handed back in the
        // wrong place is likely to show.
        for (int i = 0; i < distinct; ++i) accounts.push_back(account((i % 3 == 0 ? "red-" : "green-") + std::to_string(i)));
        for (int r = 0; r < repeats; ++r) {
            // Even rounds ask with a count of 0 and odd rounds with none. With four repeats,
            // rounds 0 and 2 share digests, as do 1 and 3.
            for (const auto& listed : accounts) subjects.push_back({&listed, r % 2 == 0 ? std::optional<std::int64_t>(0) : std::nullopt});
        }
    }
};

// Depends on nothing but the subject, so a test can work out the expected rating again on its own.
// A missing count becomes -1 to stay distinct from 0.
DetailedStrength byPrefix(const PasswordStrengthMemo::Subject& subject)
{
    const bool red = subject.account->password().starts_with("red");
    return rated(red ? AggStrength::red : AggStrength::green, subject.duplicateCount.value_or(-1));
}

TEST(PasswordStrengthMemoTest, ManyAccountsAreRatedOnceEachAndGivenBackInOrder)
{
    struct Case {
        const char* what;
        int distinct;
        int repeats;
    };
    // Below and above the size from which ratings run on several threads; the repeats share
    // digests (same account, same count) and differ by count between odd and even rounds.
    const std::vector<Case> cases = {{"none", 0, 1}, {"a few", 5, 1}, {"many", 300, 1}, {"many, listed four times", 300, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PasswordStrengthMemo memo;
        const Listed listed(c.distinct, c.repeats);
        // Atomic because the larger lists may call the rater from several threads at once.
        std::atomic<int> calls = 0;
        const auto rate = [&calls](const PasswordStrengthMemo::Subject& subject) {
            ++calls;
            return byPrefix(subject);
        };
        const std::vector<DetailedStrength> strengths = memo.strengthsOf(listed.subjects, rate);
        ASSERT_EQ(strengths.size(), listed.subjects.size());
        for (std::size_t i = 0; i < strengths.size(); ++i) EXPECT_EQ(strengths[i], byPrefix(listed.subjects[i])) << i;
        // At most two different counts occur per account: 300 accounts listed four times make 1200
        // subjects but 300 * 2 = 600 digests.
        const int digests = c.distinct * std::min(c.repeats, 2);
        EXPECT_EQ(calls, digests);
        EXPECT_EQ(memo.size(), static_cast<std::size_t>(digests));
        // Remembered: neither the next listing nor the one-account path rates again.
        EXPECT_EQ(memo.strengthsOf(listed.subjects, rate), strengths);
        // The empty case has no last account to ask for.
        if (c.distinct > 0) {
            // Round 0 asks with a count of 0, so the last account's rating sits at index distinct
            // - 1, for example 4 of 5. The rater's unknown would show up if it ran.
            EXPECT_EQ(memo.strengthOf(listed.accounts.back(), 0, [] { return rated(AggStrength::unknown); }),
                      strengths[static_cast<std::size_t>(c.distinct) - 1]);
        }
        EXPECT_EQ(calls, digests);
    }
}

TEST(PasswordStrengthMemoTest, ManyAccountsRateOnSeveralThreadsAndAFewOnTheCallersOwn)
{
    // hardware_concurrency may also return 0 when the number is not known, and the test is skipped
    // then too.
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
    const auto threadsUsed = [](int accounts) {
        PasswordStrengthMemo memo;
        const Listed listed(accounts);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        memo.strengthsOf(listed.subjects, [&](const PasswordStrengthMemo::Subject& subject) {
            // Long enough that the helpers get their share before this thread is done.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Taken after the sleep, so that waiting raters overlap and just the insertion into
            // the set is serialised.
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            return byPrefix(subject);
        });
        return threads;
    };
    EXPECT_EQ(threadsUsed(4), std::set{std::this_thread::get_id()});
    const auto many = threadsUsed(64);
    EXPECT_GT(many.size(), 1U);
    // The calling thread rates its share as well, rather than just waiting for helpers.
    EXPECT_TRUE(many.contains(std::this_thread::get_id()));
}

TEST(PasswordStrengthMemoTest, AFailedRatingAmongManyIsThrownAndTheOthersAreKept)
{
    PasswordStrengthMemo memo;
    const Listed listed(100);
    // The account's address singles out one subject, since each account is listed once here.
    const auto* failing = listed.subjects[37].account;
    const auto rateFailing = [failing](const PasswordStrengthMemo::Subject& subject) {
        if (subject.account == failing) throw std::runtime_error("estimator down");
        return byPrefix(subject);
    };
    EXPECT_THROW(memo.strengthsOf(listed.subjects, rateFailing), std::runtime_error);
    std::atomic<int> calls = 0;
    const auto strengths = memo.strengthsOf(listed.subjects, [&calls](const PasswordStrengthMemo::Subject& subject) {
        ++calls;
        return byPrefix(subject);
    });
    // The other 99 ratings survived the exception, so the second pass rates the failed account
    // alone.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(strengths[37], byPrefix(listed.subjects[37]));
}

}  // namespace
}  // namespace tessaly::testing
