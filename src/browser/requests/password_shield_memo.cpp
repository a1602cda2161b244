#include "browser/requests/password_shield_memo.h"

#include <cstring>
#include <string_view>

#include <sodium.h>

#include "stories/strength/password_strength.h"

namespace tessaly {

namespace {

void appendField(std::string& buffer, std::string_view text)
{
    // Length-prefixed, so that moving characters between fields changes the digest.
    const std::uint64_t size = text.size();
    buffer.append(reinterpret_cast<const char*>(&size), sizeof size);
    buffer.append(text);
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
    static_assert(sizeof(Digest) == crypto_shorthash_siphashx24_BYTES);
    // Reused: one allocation for all accounts, wiped after each use since it holds the password.
    static thread_local std::string buffer;
    std::size_t size = 3 * sizeof(std::uint64_t) + account.password().size() + account.login().size() + account.name().size();
    for (const std::string& url : account.urls()) size += sizeof(std::uint64_t) + url.size();
    // Grown before the password goes in, so that no reallocation leaves a copy behind.
    buffer.reserve(size);
    appendField(buffer, account.password());
    appendField(buffer, account.login());
    appendField(buffer, account.name());
    for (const std::string& url : account.urls()) appendField(buffer, url);
    Digest digest;
    crypto_shorthash_siphashx24(digest.data(), reinterpret_cast<const unsigned char*>(buffer.data()), buffer.size(),
                                m_key.data());
    sodium_memzero(buffer.data(), buffer.size());
    buffer.clear();
    return digest;
}

DetailedStrength PasswordShieldMemo::strengthOf(const InternetAccountState& account)
{
    const auto [entry, added] = m_ratings.try_emplace(digestOf(account));
    if (added) entry->second.strength = getAccountStatePasswordStrength(account);
    // Outside a listing an entry stays until the next listing, which keeps it if it uses it.
    entry->second.listing = m_listing;
    return entry->second.strength;
}

void PasswordShieldMemo::beginListing()
{
    m_inListing = true;
    ++m_listing;
}

void PasswordShieldMemo::endListing()
{
    if (!m_inListing) return;
    m_inListing = false;
    std::erase_if(m_ratings, [this](const auto& entry) { return entry.second.listing != m_listing; });
}

PasswordShieldMemo& passwordShieldMemo()
{
    static PasswordShieldMemo memo;
    return memo;
}

}  // namespace tessaly
