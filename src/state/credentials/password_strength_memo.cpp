#include "state/credentials/password_strength_memo.h"

#include <cstring>
#include <string>
#include <string_view>

#include <sodium.h>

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

PasswordStrengthMemo::PasswordStrengthMemo()
{
    randombytes_buf(m_key.data(), m_key.size());
}

PasswordStrengthMemo::~PasswordStrengthMemo()
{
    sodium_memzero(m_key.data(), m_key.size());
}

std::size_t PasswordStrengthMemo::DigestHash::operator()(const Digest& digest) const noexcept
{
    std::size_t value = 0;
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
}

PasswordStrengthMemo::Digest PasswordStrengthMemo::digestOf(const InternetAccountState& account,
                                                            std::optional<std::int64_t> duplicateCount) const
{
    static_assert(sizeof(Digest) == crypto_shorthash_siphashx24_BYTES);
    static_assert(sizeof m_key == crypto_shorthash_siphashx24_KEYBYTES);
    // Reused: one allocation for all accounts, wiped after each use since it holds the password.
    static thread_local std::string buffer;
    const char hasCount = duplicateCount ? 1 : 0;
    const std::int64_t count = duplicateCount.value_or(0);
    std::size_t size = sizeof hasCount + sizeof count + 3 * sizeof(std::uint64_t) + account.password().size() +
                       account.login().size() + account.name().size();
    for (const std::string& url : account.urls()) size += sizeof(std::uint64_t) + url.size();
    // Grown before the password goes in, so that no reallocation leaves a copy behind.
    buffer.reserve(size);
    buffer.push_back(hasCount);
    buffer.append(reinterpret_cast<const char*>(&count), sizeof count);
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

PasswordStrengthMemo::Rating& PasswordStrengthMemo::ratingFor(const Digest& digest)
{
    Rating& rating = m_ratings.try_emplace(digest).first->second;
    // Outside a listing an entry stays until the next listing, which keeps it if it uses it.
    rating.listing = m_listing;
    return rating;
}

void PasswordStrengthMemo::useRater(std::shared_ptr<const void> rater)
{
    if (rater == m_rater) return;
    m_ratings.clear();
    m_rater = std::move(rater);
}

void PasswordStrengthMemo::beginListing()
{
    m_inListing = true;
    ++m_listing;
}

void PasswordStrengthMemo::endListing()
{
    if (!m_inListing) return;
    m_inListing = false;
    std::erase_if(m_ratings, [this](const auto& entry) { return entry.second.listing != m_listing; });
}

void PasswordStrengthMemo::clear()
{
    m_ratings.clear();
}

}  // namespace tessaly
