#include "browser/requests/password_shield_memo.h"

#include <cstring>
#include <string_view>

#include <sodium.h>

#include "stories/strength/password_strength.h"

namespace tessaly {

namespace {

void hashField(crypto_generichash_state& state, std::string_view text)
{
    // Length-prefixed, so that moving characters between fields changes the digest.
    const std::uint64_t size = text.size();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

PasswordShieldMemo::PasswordShieldMemo()
{
    randombytes_buf(m_key.data(), m_key.size());
}

std::size_t PasswordShieldMemo::DigestHash::operator()(const Digest& digest) const noexcept
{
    std::size_t value = 0;
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
}

PasswordShieldMemo::Digest PasswordShieldMemo::digestOf(const InternetAccountState& account) const
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, m_key.data(), m_key.size(), sizeof(Digest));
    hashField(state, account.password());
    hashField(state, account.login());
    hashField(state, account.name());
    for (const std::string& url : account.urls()) hashField(state, url);
    Digest digest;
    crypto_generichash_final(&state, digest.data(), digest.size());
    sodium_memzero(&state, sizeof state);
    return digest;
}

DetailedStrength PasswordShieldMemo::strengthOf(const InternetAccountState& account)
{
    const Digest digest = digestOf(account);
    DetailedStrength strength;
    if (const auto found = m_ratings.find(digest); found != m_ratings.end()) {
        strength = found->second;
    } else if (const auto used = m_used.find(digest); used != m_used.end()) {
        return used->second;
    } else {
        strength = getAccountStatePasswordStrength(account);
        if (!m_listing) m_ratings.emplace(digest, strength);
    }
    if (m_listing) m_used.emplace(digest, strength);
    return strength;
}

void PasswordShieldMemo::beginListing()
{
    m_listing = true;
    m_used.clear();
}

void PasswordShieldMemo::endListing()
{
    m_listing = false;
    m_ratings = std::move(m_used);
    m_used = Ratings();
}

PasswordShieldMemo& passwordShieldMemo()
{
    static PasswordShieldMemo memo;
    return memo;
}

}  // namespace tessaly
