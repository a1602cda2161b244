#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
// at the next listing. GUI thread only; only strengthsOf's digests and raters run elsewhere.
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

    // Ratings are only worth what made them: another rater forgets them all. The rater is kept
    // alive so that a new one never takes its address.
    void useRater(std::shared_ptr<const void> rater);

    // A listing: between the two calls, strengthOf keeps what it is asked; at the end, everything
    // else is forgotten.
    void beginListing();
    void endListing();

    void clear();
    std::size_t size() const { return m_ratings.size(); }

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
    };

    Rating& ratingFor(const Digest& digest);

    std::array<unsigned char, 16> m_key;
    // Flat: a listing looks up every account, and a node per rating misses the cache at 100,000.
    boost::unordered_flat_map<Digest, Rating, DigestHash, DigestEqual> m_ratings;
    std::shared_ptr<const void> m_rater;
    std::uint64_t m_listing = 0;
    bool m_inListing = false;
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
