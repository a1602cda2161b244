// Runs of events on the professional contents: a run applies each event as applying it alone
// would, and each event costs work in proportion to the elements it names, not to the content.
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/events/all_events.h"
#include "model/pro/applier_work.h"
#include "model/pro/raw_pro_shared_vault_content.h"
#include "model/pro/raw_pro_vault_content.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

const DateTime kDate = DateTime::local(2024, 3, 5, 14, 7, 9);

std::string id(int i)
{
    return std::to_string(i);
}

// One kind of event, naming the element `i` of a content made by `fill`.
struct WorkCase {
    const char* name;
    std::function<TessalyEvent(int i)> event;
};

// Elements 1 to n of every kind, each account with one history entry, and in the trash the
// accounts, codes and folders n + 1 to 2n.
template <class Content>
void fill(Content& content, int n)
{
    typename Content::EventRun run(content);
    for (int i = 1; i <= 2 * n; ++i) {
        run.apply(FolderCreationEvent(id(i), "F", "0_0"));
        run.apply(SecureCodeCreationEvent(id(i), "C", "0000", "0_0", std::nullopt));
        run.apply(InternetAccountCreationEvent(id(i), "A", {"https://a.example"}, "me", "pw" + id(i), std::nullopt,
                                               std::nullopt, "0_0", kDate));
        run.apply(
            ConnectorAccountCreationEvent(id(i), "P", "https://p.example", "me", "pw", std::nullopt, "0_0", kDate, {}));
    }
    for (int i = n + 1; i <= 2 * n; ++i) {
        run.apply(FolderDeletionEvent(id(i), kDate));
        run.apply(SecureCodeDeletionEvent(id(i), kDate));
        run.apply(InternetAccountDeletionEvent(id(i), kDate));
        run.apply(ConnectorAccountDeletionEvent(id(i)));
    }
}

// The element kinds both contents hold: every event that names an element by its identifier.
std::vector<WorkCase> commonCases(int n)
{
    return {
        {"account creations",
         [n](int i) {
             return InternetAccountCreationEvent(id(2 * n + i), "A", {}, "me", "new", std::nullopt, std::nullopt, "0_0",
                                                 kDate);
         }},
        {"code creations",
         [n](int i) { return SecureCodeCreationEvent(id(2 * n + i), "C", "1", "0_0", std::nullopt); }},
        {"folder creations", [n](int i) { return FolderCreationEvent(id(2 * n + i), "F", "0_0"); }},
        {"connector creations",
         [n](int i) {
             return ConnectorAccountCreationEvent(id(2 * n + i), "P", "https://p.example", "me", "pw", std::nullopt,
                                                  "0_0", kDate, {});
         }},
        {"creations of live identifiers", [](int i) { return FolderCreationEvent(id(i), "F", "0_0"); }},
        {"name edits", [](int i) { return InternetAccountNameEditionEvent(id(i), "B", kDate); }},
        {"password edits", [](int i) { return InternetAccountPasswordEditionEvent(id(i), "new", kDate); }},
        {"password edits already recorded",
         [](int i) { return InternetAccountPasswordEditionEvent(id(i), "pw" + id(i), kDate); }},
        {"code edits", [](int i) { return SecureCodeCodeEditionEvent(id(i), "1", kDate); }},
        {"moves", [](int i) { return FolderMoveEvent(id(i), "0_0", kDate); }},
        {"connector edits", [](int i) { return ConnectorAccountNameEditionEvent(id(i), "Q", kDate); }},
        {"account deletions", [](int i) { return InternetAccountDeletionEvent(id(i), kDate); }},
        {"code deletions", [](int i) { return SecureCodeDeletionEvent(id(i), kDate); }},
        {"folder deletions", [](int i) { return FolderDeletionEvent(id(i), kDate); }},
        {"connector deletions", [](int i) { return ConnectorAccountDeletionEvent(id(i)); }},
        {"account restores", [n](int i) { return InternetAccountRestoreFromTrashEvent(id(n + i), "0_0"); }},
        {"folder restores", [n](int i) { return FolderRestoreFromTrashEvent(id(n + i), "0_0"); }},
        {"account purges", [n](int i) { return InternetAccountPermanentDeletionFromTrashEvent(id(n + i)); }},
        {"code purges", [n](int i) { return SecureCodePermanentDeletionFromTrashEvent(id(n + i)); }},
    };
}

// The work of n events of one case in one run, on a content of about 8n elements.
template <class Content>
std::size_t workOf(const Content& filled, const WorkCase& c, int n)
{
    Content content = filled;
    const std::size_t before = content_rules::elementsExamined();
    {
        typename Content::EventRun run(content);
        for (int i = 1; i <= n; ++i) run.apply(c.event(i));
    }
    return content_rules::elementsExamined() - before;
}

// Searching the whole content for each event would look at some 8n elements per event; an index
// looks at the few it names, plus each list once to build it and once to tidy it.
constexpr std::size_t kWorkPerEvent = 20;

TEST(ProContentEventRun, EachEventCostsWhatItNamesNotTheWholeVault)
{
    testing::ScopedRecordingReporter reporter;
    constexpr int n = 2000;
    RawProVaultContent vault = RawProVaultContent::empty("device-1", "bpk", {"sp", "ss"}, {"gp", "gs"});
    fill(vault, n);
    {
        RawProVaultContent::EventRun run(vault);
        for (int i = 1; i <= 2 * n; ++i) {
            run.apply(IbanCreationEvent(id(i), "T", "FR76", "BIC", "Me"));
            run.apply(CreditCardCreationEvent(id(i), "T", "4970", "Me", kDate, "75000", std::nullopt));
        }
    }
    std::vector<WorkCase> cases = commonCases(n);
    cases.push_back({"IBAN edits", [](int i) { return IbanTitleEditionEvent(id(i), "U", kDate); }});
    cases.push_back({"IBAN deletions", [](int i) { return IbanDeletionEvent(id(i)); }});
    cases.push_back({"card creations", [n](int i) {
                         return CreditCardCreationEvent(id(2 * n + i), "T", "4970", "Me", kDate, "75000", std::nullopt);
                     }});
    cases.push_back({"card deletions", [](int i) { return CreditCardDeletionEvent(id(i)); }});
    for (const WorkCase& c : cases) {
        EXPECT_LE(workOf(vault, c, n), kWorkPerEvent * n) << c.name;
    }

    RawProSharedVaultContent shared = RawProSharedVaultContent::empty(false);
    fill(shared, n);
    for (const WorkCase& c : commonCases(n)) {
        EXPECT_LE(workOf(shared, c, n), kWorkPerEvent * n) << "shared vault, " << c.name;
    }
}

// Random runs over few identifiers, so that creations, deletions, restores and purges of one
// element meet often: the run gives the content and the log lines of the events applied alone.
class RandomEvents {
public:
    explicit RandomEvents(unsigned seed) : m_random(seed) {}

    TessalyEvent next()
    {
        const std::string e = id(static_cast<int>(pick(6)) + 1);
        const std::string parent = pick(2) == 0 ? "0_0" : id(static_cast<int>(pick(6)) + 1);
        const DateTime date = pick(2) == 0 ? kDate : DateTime::utc(2024, 1, 1);
        const std::string text = "t" + std::to_string(pick(3));
        const std::optional<std::string> note = pick(2) == 0 ? std::nullopt : std::optional(text);
        switch (pick(26)) {
        case 0: return SecureCodeCreationEvent(e, text, text, parent, note);
        case 1: return SecureCodeDeletionEvent(e, date);
        case 2: return SecureCodeNoteEditionEvent(e, note, date);
        case 3: return SecureCodeRestoreFromTrashEvent(e, parent);
        case 4: return SecureCodePermanentDeletionFromTrashEvent(e);
        case 5: return InternetAccountCreationEvent(e, text, {text}, text, text, note, std::nullopt, parent, date);
        case 6: return InternetAccountDeletionEvent(e, date);
        case 7: return InternetAccountPasswordEditionEvent(e, text, date);
        case 8: return InternetAccountLoginEditionEvent(e, text, date);
        case 9: return InternetAccountMoveEvent(e, parent, date);
        case 10: return InternetAccountRestoreFromTrashEvent(e, parent);
        case 11: return InternetAccountPermanentDeletionFromTrashEvent(e);
        case 12: return ConnectorAccountCreationEvent(e, text, text, text, text, note, parent, date, {});
        case 13: return ConnectorAccountDeletionEvent(e);
        case 14: return ConnectorAccountNameEditionEvent(e, text, date);
        case 15: return FolderCreationEvent(e, text, parent);
        case 16: return FolderDeletionEvent(e, date);
        case 17: return FolderEditionEvent(e, text, date);
        case 18: return FolderRestoreFromTrashEvent(e, parent);
        case 19: return FolderPermanentDeletionFromTrashEvent(e);
        case 20: return IbanCreationEvent(e, text, text, text, text);
        case 21: return IbanDeletionEvent(e);
        case 22: return CreditCardCreationEvent(e, text, text, text, date, text, note);
        case 23: return CreditCardCvvEditionEvent(e, date, note);
        case 24: return SharedVaultMoveToFolder(id(static_cast<int>(pick(2)) + 10), parent);
        default: return DeviceRemovalEvent(1);
        }
    }

private:
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(m_random); }

    std::mt19937 m_random;
};

template <class Content>
void applyAlone(Content& content, const TessalyEvent& event)
{
    try {
        content.applyEvent(event);
    } catch (const std::runtime_error&) {
        // Refused: the content is left as it was, and so is the run's.
    }
}

template <class Content>
void applyInRun(typename Content::EventRun& run, const TessalyEvent& event)
{
    try {
        run.apply(event);
    } catch (const std::runtime_error&) {}
}

template <class Content>
void checkRunsAgreeWithEventsAlone(const Content& empty)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEvents random(seed);
        std::vector<TessalyEvent> events;
        for (int i = 0; i < 200; ++i) events.push_back(random.next());

        testing::ScopedRecordingReporter aloneLogs;
        Content alone = empty;
        for (const TessalyEvent& event : events) applyAlone(alone, event);

        testing::ScopedRecordingReporter runLogs;
        Content inRuns = empty;
        // Several runs, so that a run also starts on a content an earlier run left.
        for (std::size_t start = 0; start < events.size();) {
            const std::size_t end = std::min(events.size(), start + 1 + seed % 90);
            typename Content::EventRun run(inRuns);
            for (std::size_t i = start; i < end; ++i) applyInRun<Content>(run, events[i]);
            start = end;
        }
        ASSERT_TRUE(inRuns == alone);
        ASSERT_EQ(runLogs->logs, aloneLogs->logs);
    }
}

TEST(ProContentEventRun, ARunAppliesEachEventAsAppliedAlone)
{
    checkRunsAgreeWithEventsAlone(RawProVaultContent::empty("device-1", "bpk", {"sp", "ss"}, {"gp", "gs"}));
    checkRunsAgreeWithEventsAlone(RawProSharedVaultContent::empty(false));
}

}  // namespace
}  // namespace tessaly
