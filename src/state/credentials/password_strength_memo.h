#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "model/strength/detailed_strength.h"
#include "model/views/internet_account_state.h"

namespace tessaly {

// Rating a password is slow (ten thousand accounts take most of a second) and the lists are
// rebuilt after every change and every synchronisation: ratings are remembered under a keyed hash
// of what they are computed from (password, login, name, addresses, duplicate count; the key is
// drawn when the memo is made and never leaves memory), never under the password itself. A
// listing keeps only the ratings it used, so that those of deleted accounts and locked vaults go
// at the next listing. GUI thread only; only the raters run elsewhere.
class PasswordStrengthMemo {
public:
    using Digest = std::array<unsigned char, 16>;

    PasswordStrengthMemo();
    ~PasswordStrengthMemo();
    PasswordStrengthMemo(const PasswordStrengthMemo&) = delete;
    PasswordStrengthMemo& operator=(const PasswordStrengthMemo&) = delete;

    // The account's strength: the remembered one, or rate() remembered until the next listing
    // that does not use it.
    template <class Rate>
    DetailedStrength strengthOf(const InternetAccountState& account, std::optional<std::int64_t> duplicateCount,
                                Rate&& rate)
    {
        Rating& rating = ratingFor(digestOf(account, duplicateCount));
        if (!rating.rated) {
            rating.strength = std::forward<Rate>(rate)();
            rating.rated = true;
        }
        return rating.strength;
    }

    // One account of a listing and its duplicate count.
    struct Subject {
        const InternetAccountState* account;
        std::optional<std::int64_t> duplicateCount;
    };
    using ConcurrentRate = std::function<DetailedStrength(const Subject&)>;

    // The strengths of many accounts, in their order: the remembered ones, and the others rated
    // once each by rate, on every core when there are many (the first listing after an unlock
    // rates the whole vault). rate is called from several threads at once and must only read the
    // subject and what nobody changes meanwhile. When a rating fails, the others are remembered
    // and the first failure is thrown.
    std::vector<DetailedStrength> strengthsOf(std::span<const Subject> subjects, const ConcurrentRate& rate);

    // As strengthsOf, except that more than a few ratings to make (an unlock's whole vault) do not
    // hold up the caller: they are made on background threads, below the caller's priority, which
    // start once the caller's event loop has handled the events posted to it before (what the
    // listing made the screens schedule), and are answered as none meanwhile (a rating already
    // under way is not started again). Once all are made, those the latest listing still uses are
    // remembered and `rated` runs on this thread, so that the listing made again finds them.
    // `owner` keeps the subjects' accounts alive until then. A listing that keeps nothing (a lock),
    // clear() and another rater stop the ratings under way. A failed rating is reported and left
    // unrated (a later listing tries it again).
    std::vector<std::optional<DetailedStrength>> strengthsNowOrLater(std::span<const Subject> subjects,
                                                                     std::shared_ptr<const void> owner,
                                                                     ConcurrentRate rate, std::function<void()> rated);

    // Ratings are only worth what made them: another rater forgets them all. The rater is kept
    // alive so that a new one never takes its address.
    void useRater(std::shared_ptr<const void> rater);

    // A listing: between the two calls, strengthOf keeps what it is asked; at the end, everything
    // else is forgotten.
    void beginListing();
    void endListing();

    void clear();
    std::size_t size() const { return m_ratings.size(); }
    // Whether background ratings are under way for this memo.
    bool ratingLater() const { return m_batchesUnderWay > 0; }

    // The key a rating is remembered under.
    Digest digestOf(const InternetAccountState& account, std::optional<std::int64_t> duplicateCount) const;

private:
    struct DigestHash {
        // A keyed siphash already: its first word is as good a hash as any.
        using is_avalanching = void;
        std::size_t operator()(const Digest& digest) const noexcept;
    };
    // Two words compared in place, not a call to memcmp for each probe.
    struct DigestEqual {
        bool operator()(const Digest& a, const Digest& b) const noexcept;
    };
    struct Rating {
        DetailedStrength strength;
        bool rated = false;
        // The listing that last used it.
        std::uint64_t listing = 0;
        // The background batch rating it, 0 for none.
        std::uint64_t batch = 0;
    };
    struct Batch;
    struct Gathered;

    Rating& ratingFor(const Digest& digest);
    // The remembered strengths of the subjects, and the ratings to make (one per digest); with
    // `skipUnderWay`, what a background batch is rating is neither answered nor to make.
    Gathered gather(std::span<const Subject> subjects, bool skipUnderWay);
    // Makes the ratings on this thread and its helpers, remembers and answers those made; the
    // first failure is given back.
    std::exception_ptr rateHere(std::span<const Subject> subjects, Gathered& gathered, const ConcurrentRate& rate);
    void receive(const Batch& batch);
    // Stops the background ratings under way.
    void forgetBatches();

    std::array<unsigned char, 16> m_key;
    // Flat: a listing looks up every account, and a node per rating misses the cache at 100,000.
    boost::unordered_flat_map<Digest, Rating, DigestHash, DigestEqual> m_ratings;
    std::shared_ptr<const void> m_rater;
    std::uint64_t m_listing = 0;
    bool m_inListing = false;
    std::uint64_t m_lastBatch = 0;
    int m_batchesUnderWay = 0;
    // Set for the batches under way when their ratings are no longer wanted.
    std::shared_ptr<std::atomic<bool>> m_stopBatches;
    // Dropped with the memo: a batch finishing later finds nobody to give its ratings to.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Opens a listing for its lifetime, closed even when the listing fails.
class PasswordStrengthListing {
public:
    explicit PasswordStrengthListing(PasswordStrengthMemo& memo) : m_memo(memo) { m_memo.beginListing(); }
    ~PasswordStrengthListing() { m_memo.endListing(); }
    PasswordStrengthListing(const PasswordStrengthListing&) = delete;
    PasswordStrengthListing& operator=(const PasswordStrengthListing&) = delete;

private:
    PasswordStrengthMemo& m_memo;
};

}  // namespace tessaly
