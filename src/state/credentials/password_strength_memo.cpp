#include "state/credentials/password_strength_memo.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include <sodium.h>

#include "platform/async/parallel_for.h"

namespace tessaly {

namespace {

void appendField(std::string& buffer, std::string_view text)
{
    // Length-prefixed, so that moving characters between fields changes the digest.
    const std::uint64_t size = text.size();
    buffer.append(reinterpret_cast<const char*>(&size), sizeof size);
    buffer.append(text);
}

// Digests per range of work handed to another processor: a few microseconds each.
constexpr std::size_t kDigestsPerRange = 512;

// Below this many ratings (an edit, a few new accounts) handing them out costs more than it saves.
constexpr std::size_t kConcurrentFrom = 32;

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

bool PasswordStrengthMemo::DigestEqual::operator()(const Digest& a, const Digest& b) const noexcept
{
    std::uint64_t aWords[2];
    std::uint64_t bWords[2];
    static_assert(sizeof aWords == sizeof(Digest));
    std::memcpy(aWords, a.data(), sizeof aWords);
    std::memcpy(bWords, b.data(), sizeof bWords);
    return ((aWords[0] ^ bWords[0]) | (aWords[1] ^ bWords[1])) == 0;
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

std::vector<DetailedStrength> PasswordStrengthMemo::strengthsOf(std::span<const Subject> subjects,
                                                                const ConcurrentRate& rate)
{
    // Gathered here, on the memo's thread: the entries are found or made before any rating runs,
    // and an entry shared by several subjects is rated once.
    struct Job {
        const Subject* subject;
        Digest digest;
        DetailedStrength strength;
        std::exception_ptr failure;
    };
    // One lookup per subject: a remembered strength is copied out at once (a flat map moves its
    // entries when it grows, so no address is kept); only entries still to rate are looked up
    // again, to store their ratings.
    std::vector<DetailedStrength> strengths(subjects.size());
    std::vector<Job> jobs;
    boost::unordered_flat_map<Digest, std::size_t, DigestHash> jobOf;
    // A subject's position and the job that rates it.
    std::vector<std::pair<std::size_t, std::size_t>> waiting;
    // The digests on every processor (they only read the accounts and the key), the lookups here.
    std::vector<Digest> digests(subjects.size());
    parallelFor(subjects.size(), kDigestsPerRange, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) digests[i] = digestOf(*subjects[i].account, subjects[i].duplicateCount);
    });
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        const Digest& digest = digests[i];
        const Rating& rating = ratingFor(digest);
        if (rating.rated) {
            strengths[i] = rating.strength;
            continue;
        }
        const auto [job, fresh] = jobOf.try_emplace(digest, jobs.size());
        if (fresh) jobs.push_back({&subjects[i], digest, {}, {}});
        waiting.emplace_back(i, job->second);
    }
    // One rating per range: ratings differ in cost by orders of magnitude.
    parallelFor(jobs.size(), jobs.size() < kConcurrentFrom ? jobs.size() : 1, [&jobs, &rate](std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index) {
            Job& job = jobs[index];
            try {
                job.strength = rate(*job.subject);
            } catch (...) {
                job.failure = std::current_exception();
            }
        }
    });
    std::exception_ptr firstFailure;
    for (const Job& job : jobs) {
        if (job.failure) {
            if (!firstFailure) firstFailure = job.failure;
            continue;
        }
        Rating& rating = m_ratings.find(job.digest)->second;
        rating.strength = job.strength;
        rating.rated = true;
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    for (const auto& [position, job] : waiting) strengths[position] = jobs[job].strength;
    return strengths;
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
    boost::unordered::erase_if(m_ratings, [this](const auto& entry) { return entry.second.listing != m_listing; });
}

void PasswordStrengthMemo::clear()
{
    m_ratings.clear();
}

}  // namespace tessaly
