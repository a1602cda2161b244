#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "model/strength/detailed_strength.h"
#include "model/views/internet_account_state.h"

namespace tessaly {

// Rating a password is slow (thousands of accounts take seconds) and the extensions ask for the
// whole list after every change of a vault: ratings are remembered under a keyed hash of what
// they are computed from (password, login, name, addresses; the key is drawn at start), never
// under the password itself. A listing keeps only the ratings it used, so that those of deleted
// accounts and locked vaults go at the next listing.
class PasswordShieldMemo {
public:
    PasswordShieldMemo();

    // The account's strength, remembered until the next listing that does not use it.
    DetailedStrength strengthOf(const InternetAccountState& account);

    // A listing: between the two calls, strengthOf keeps what it is asked; at the end, everything
    // else is forgotten.
    void beginListing();
    void endListing();

    std::size_t size() const { return m_ratings.size(); }

private:
    using Digest = std::array<unsigned char, 16>;
    struct DigestHash {
        std::size_t operator()(const Digest& digest) const noexcept;
    };
    struct Rating {
        DetailedStrength strength;
        // The listing that last used it.
        std::uint64_t listing = 0;
    };

    Digest digestOf(const InternetAccountState& account) const;

    std::array<unsigned char, 16> m_key;
    std::unordered_map<Digest, Rating, DigestHash> m_ratings;
    std::uint64_t m_listing = 0;
    bool m_inListing = false;
};

// The one memo of the extension requests.
PasswordShieldMemo& passwordShieldMemo();

}  // namespace tessaly
