#include "state/credentials/password_strength_memo.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <sodium.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "core/error_reporter_interface.h"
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

// Below this many ratings (an edit, a few new accounts) handing them out costs more than it saves.
constexpr std::size_t kConcurrentFrom = 32;

// Up to this many ratings (an edit, an import of a few accounts: a few milliseconds) are made
// before the list is shown; more go to the background.
constexpr std::size_t kRatedInPlace = 64;

// Background ratings yield to the interface thread and its helpers, which build the list the
// user is waiting for, and to what else the user runs.
constexpr int kBackgroundNiceness = 10;

// Threads for ratings made in the background, one per processor but the interface's, kept a
// while between batches. A batch starts once the interface thread has done what the publication
// that asked for it scheduled (the screens' rebuilds): before, its threads would take memory,
// processors and the interface thread's own time from the list the user is waiting for.
class BackgroundRaters {
public:
    static BackgroundRaters& instance()
    {
        static BackgroundRaters raters;
        return raters;
    }

    std::size_t threadCount() const { return static_cast<std::size_t>(m_pool.maxThreadCount()); }
    bool stopping() const { return m_stopping; }

    // Runs on the thread that first asked for background ratings (the memo's) once it gets to it;
    // never once the application has gone.
    void handBack(std::function<void()> delivery)
    {
        QMetaObject::invokeMethod(&m_receiver, std::move(delivery), Qt::QueuedConnection);
    }

    // Runs `work` on this many threads, from the interface thread's event loop after the events
    // already posted to it, unless `stillWanted` then says otherwise. The interface thread starts
    // one thread; that one starts the others before it lowers its own priority, which a busy
    // machine would otherwise make them wait for.
    void startLater(int threads, std::function<void()> work, std::function<bool()> stillWanted,
                    std::function<void()> notStarted)
    {
        auto start = [this, threads, work = std::move(work), stillWanted = std::move(stillWanted),
                      notStarted = std::move(notStarted)] {
            if (!stillWanted()) return notStarted();
            m_pool.start([this, threads, work] {
                for (int other = 1; other < threads; ++other) {
                    m_pool.start([this, work] {
                        lowerThisThreadsPriority();
                        work();
                    });
                }
                lowerThisThreadsPriority();
                work();
            });
        };
        QCoreApplication::postEvent(&m_receiver, new StartEvent(std::move(start)), Qt::LowEventPriority);
    }

    // The threads are done before the receiver goes: none hands anything to a receiver gone.
    ~BackgroundRaters()
    {
        m_stopping = true;
        m_pool.waitForDone();
    }

private:
    // Posted below every other event: those posted meanwhile at the usual priority go first.
    class StartEvent : public QEvent {
    public:
        explicit StartEvent(std::function<void()> start) : QEvent(QEvent::User), m_start(std::move(start)) {}
        std::function<void()> m_start;
    };

    class Receiver : public QObject {
    public:
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User) return QObject::event(event);
            static_cast<StartEvent*>(event)->m_start();
            return true;
        }
    };

    BackgroundRaters()
    {
        m_pool.setMaxThreadCount(static_cast<int>(std::max(1u, usableProcessorCount() - 1)));
#if defined(__linux__)
        // The interface thread's niceness, read here, on it: the threads a rater starts inherit
        // the rater's own.
        errno = 0;
        const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        if (errno == 0) m_niceness = std::min(niceness + kBackgroundNiceness, 19);
#endif
    }

    // Once per thread: these threads only ever rate in the background, and a raised niceness
    // cannot be lowered again without privileges.
    void lowerThisThreadsPriority() const
    {
#if defined(__linux__)
        static thread_local bool lowered = false;
        if (lowered || !m_niceness) return;
        lowered = true;
        const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
        errno = 0;
        const int niceness = ::getpriority(PRIO_PROCESS, thread);
        if (errno == 0 && niceness < *m_niceness) ::setpriority(PRIO_PROCESS, thread, *m_niceness);
#endif
    }

    std::optional<int> m_niceness;
    Receiver m_receiver;
    QThreadPool m_pool;
    std::atomic<bool> m_stopping{false};
};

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

struct PasswordStrengthMemo::Gathered {
    std::vector<std::optional<DetailedStrength>> strengths;
    // Per rating to make: the first subject that needs it and its digest.
    std::vector<std::size_t> subjectOf;
    std::vector<Digest> digests;
    // A subject's position and the rating it waits for.
    std::vector<std::pair<std::size_t, std::size_t>> waiting;
};

PasswordStrengthMemo::Gathered PasswordStrengthMemo::gather(std::span<const Subject> subjects, bool skipUnderWay)
{
    // The entries are found or made before any rating runs, and an entry shared by several
    // subjects is rated once. A remembered strength is copied out at once (a flat map moves its
    // entries when it grows, so no address is kept). The digests are made here: ten thousand take
    // about a millisecond, less than waking threads to share them.
    Gathered gathered;
    gathered.strengths.resize(subjects.size());
    boost::unordered_flat_map<Digest, std::size_t, DigestHash> ratingOf;
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        const Digest digest = digestOf(*subjects[i].account, subjects[i].duplicateCount);
        const Rating& rating = ratingFor(digest);
        if (rating.rated) {
            gathered.strengths[i] = rating.strength;
            continue;
        }
        if (skipUnderWay && rating.batch != 0) continue;
        const auto [found, fresh] = ratingOf.try_emplace(digest, gathered.digests.size());
        if (fresh) {
            gathered.subjectOf.push_back(i);
            gathered.digests.push_back(digest);
        }
        gathered.waiting.emplace_back(i, found->second);
    }
    return gathered;
}

std::exception_ptr PasswordStrengthMemo::rateHere(std::span<const Subject> subjects, Gathered& gathered,
                                                  const ConcurrentRate& rate)
{
    const std::size_t count = gathered.digests.size();
    std::vector<DetailedStrength> strengths(count);
    std::vector<std::exception_ptr> failures(count);
    // One rating per range: ratings differ in cost by orders of magnitude.
    parallelFor(count, count < kConcurrentFrom ? count : 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index) {
            try {
                strengths[index] = rate(subjects[gathered.subjectOf[index]]);
            } catch (...) {
                failures[index] = std::current_exception();
            }
        }
    });
    std::exception_ptr firstFailure;
    for (std::size_t index = 0; index < count; ++index) {
        if (failures[index]) {
            if (!firstFailure) firstFailure = failures[index];
            continue;
        }
        Rating& rating = m_ratings.find(gathered.digests[index])->second;
        rating.strength = strengths[index];
        rating.rated = true;
    }
    for (const auto& [position, index] : gathered.waiting) {
        if (!failures[index]) gathered.strengths[position] = strengths[index];
    }
    return firstFailure;
}

std::vector<DetailedStrength> PasswordStrengthMemo::strengthsOf(std::span<const Subject> subjects,
                                                                const ConcurrentRate& rate)
{
    Gathered gathered = gather(subjects, false);
    if (const std::exception_ptr failure = rateHere(subjects, gathered, rate)) std::rethrow_exception(failure);
    std::vector<DetailedStrength> strengths;
    strengths.reserve(subjects.size());
    for (const auto& strength : gathered.strengths) strengths.push_back(*strength);
    return strengths;
}

// The ratings of one background batch, shared by its threads and handed back to the memo's thread.
struct PasswordStrengthMemo::Batch {
    std::uint64_t id = 0;
    std::vector<Subject> subjects;
    std::vector<Digest> digests;
    std::vector<DetailedStrength> strengths;
    std::vector<std::exception_ptr> failures;
    std::vector<char> made;
    std::atomic<std::size_t> next{0};
    std::atomic<int> threadsLeft{0};
    std::shared_ptr<const void> owner;
    ConcurrentRate rate;
    std::function<void()> rated;
    std::shared_ptr<std::atomic<bool>> stop;
    std::weak_ptr<int> memoAlive;
    PasswordStrengthMemo* memo = nullptr;

    // What the ratings read, let go once they are over.
    void release()
    {
        owner.reset();
        rate = nullptr;
        subjects.clear();
    }

    void rateUntilDoneOrStopped()
    {
        for (std::size_t index = next++; index < subjects.size(); index = next++) {
            if (*stop || BackgroundRaters::instance().stopping()) break;
            try {
                strengths[index] = rate(subjects[index]);
                made[index] = 1;
            } catch (...) {
                failures[index] = std::current_exception();
            }
        }
    }
};

std::vector<std::optional<DetailedStrength>> PasswordStrengthMemo::strengthsNowOrLater(
    std::span<const Subject> subjects, std::shared_ptr<const void> owner, ConcurrentRate rate,
    std::function<void()> rated)
{
    Gathered gathered = gather(subjects, true);
    // Without an event loop to hand the ratings back, they are made here.
    if (gathered.digests.size() <= kRatedInPlace || !QCoreApplication::instance()) {
        if (const std::exception_ptr failure = rateHere(subjects, gathered, rate)) {
            errorReporter().reportException(failure, "PasswordStrengthMemo");
        }
        return std::move(gathered.strengths);
    }
    auto batch = std::make_shared<Batch>();
    batch->id = ++m_lastBatch;
    const std::size_t count = gathered.digests.size();
    batch->subjects.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        batch->subjects.push_back(subjects[gathered.subjectOf[index]]);
        m_ratings.find(gathered.digests[index])->second.batch = batch->id;
    }
    batch->digests = std::move(gathered.digests);
    batch->strengths.resize(count);
    batch->failures.resize(count);
    batch->made.resize(count);
    batch->owner = std::move(owner);
    batch->rate = std::move(rate);
    batch->rated = std::move(rated);
    if (!m_stopBatches) m_stopBatches = std::make_shared<std::atomic<bool>>(false);
    batch->stop = m_stopBatches;
    batch->memoAlive = m_alive;
    batch->memo = this;
    ++m_batchesUnderWay;
    BackgroundRaters& raters = BackgroundRaters::instance();
    const int threads = static_cast<int>(std::min<std::size_t>(raters.threadCount(), count));
    batch->threadsLeft = threads;
    const auto handBack = [batch] {
        if (batch->memoAlive.lock()) batch->memo->receive(*batch);
    };
    raters.startLater(
        threads,
        [batch, handBack] {
            batch->rateUntilDoneOrStopped();
            if (--batch->threadsLeft > 0) return;
            // The last one out: the accounts go now, not when the memo's thread gets to it.
            batch->release();
            BackgroundRaters::instance().handBack(handBack);
        },
        [batch] { return !*batch->stop; },
        // Stopped before it started: the memo learns that nothing was made.
        [batch, handBack] {
            batch->release();
            handBack();
        });
    return std::move(gathered.strengths);
}

void PasswordStrengthMemo::receive(const Batch& batch)
{
    --m_batchesUnderWay;
    bool remembered = false;
    std::exception_ptr firstFailure;
    for (std::size_t index = 0; index < batch.digests.size(); ++index) {
        const auto found = m_ratings.find(batch.digests[index]);
        // Forgotten meanwhile (the account changed or went, the vault locked), or another batch's.
        if (found == m_ratings.end() || found->second.batch != batch.id) continue;
        Rating& rating = found->second;
        rating.batch = 0;
        if (batch.failures[index] && !firstFailure) firstFailure = batch.failures[index];
        if (!batch.made[index] || rating.rated) continue;
        rating.strength = batch.strengths[index];
        rating.rated = true;
        remembered = true;
    }
    if (firstFailure) errorReporter().reportException(firstFailure, "PasswordStrengthMemo");
    if (remembered && batch.rated) batch.rated();
}

void PasswordStrengthMemo::forgetBatches()
{
    if (!m_stopBatches) return;
    *m_stopBatches = true;
    m_stopBatches.reset();
}

void PasswordStrengthMemo::useRater(std::shared_ptr<const void> rater)
{
    if (rater == m_rater) return;
    forgetBatches();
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
    // A listing of nothing (a locked vault): the ratings under way are for nobody.
    if (m_ratings.empty()) forgetBatches();
}

void PasswordStrengthMemo::clear()
{
    forgetBatches();
    m_ratings.clear();
}

}  // namespace tessaly
