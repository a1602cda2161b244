// A vault's event log is read on every unlock and written after every change.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "core/date_time.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/events/all_events.h"
#include "model/perso/raw_perso_vault_content.h"

namespace {

using namespace tessaly;

// Times the reading and writing of a made-up log of 100,000 events, as whole trips between text
// and events and as separate stages. logText builds the log once, input() keeps it as text, and
// contentInput() wraps the same events as a vault's content; the benchmarks start from one of
// these two. Building the log also sets the process's time zone, and every benchmark reaches
// input() before its timed loop, so all of them run under Europe/Paris.
constexpr int kEvents = 100'000;

// A log of a personal vault used for years: mostly internet accounts created and edited, some
// folders, secure codes, connector accounts and payment elements, a few device, contact and
// shared vault events, and an occasional event this version cannot read.
std::string logText()
{
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // A fixed seed, so that a build produces the same log on every run and its timings can be
    // compared.
    std::mt19937 random(42);
    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Ids run from 1_1 to 1_5000, far fewer than the events, so many events name the same element,
    // creations included.
    const auto id = [&] { return "1_" + std::to_string(pick(5000) + 1); };
    const auto text = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i) {
            out += static_cast<char>('a' + pick(26));
        }
        return out;
    };
    std::int64_t micros = 1'420'070'400'000'000;  // 2015-01-01
    const auto date = [&] {
        // Each call moves the clock on by 3,000 to just under 4,000 seconds, so dates only
        // increase through the log. Events built without a date leave the clock where it is.
        micros += 3'000'000'000 + pick(1'000'000'000);
        return DateTime::fromMicrosecondsSinceEpoch(micros);
    };

    boost::json::array log;
    log.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        // The limits below are cumulative, so the share of a kind is the gap to the limit before
        // it: under 30 is 30% of the log, 30 to 41 is 12%.
        const int roll = pick(100);
        // Every branch below assigns another event or skips the rest of the pass, so the
        // placeholder never reaches the log.
        TessalyEvent event = MyDataBackup("placeholder");
        if (roll < 30) {
            // About one account in four has a note, one in ten a TOTP secret, and one in three a
            // parent other than 0_0, so the optional fields are read and written both present and
            // absent.
            event = InternetAccountCreationEvent(
                id(), text(12), {"https://www." + text(10) + ".example/login"},
                text(8) + "@example.com", text(20), pick(4) == 0 ? std::optional(text(40)) : std::nullopt,
                pick(10) == 0 ? std::optional(TotpUrlDescriptor::fromSecret(text(32))) : std::nullopt,
                pick(3) == 0 ? id() : "0_0", date());
        } else if (roll < 42) {
            event = InternetAccountPasswordEditionEvent(id(), text(20), date());
        } else if (roll < 50) {
            event = InternetAccountNameEditionEvent(id(), text(14), date());
        } else if (roll < 54) {
            event = InternetAccountLoginEditionEvent(id(), text(8) + "@example.com", date());
        } else if (roll < 57) {
            event = InternetAccountUrlsEditionEvent(
                id(), {"https://" + text(9) + ".example", "https://m." + text(9) + ".example"}, date());
        } else if (roll < 60) {
            event = InternetAccountNoteEditionEvent(id(), text(60), date());
        } else if (roll < 64) {
            event = InternetAccountMoveEvent(id(), id(), date());
        } else if (roll < 68) {
            event = InternetAccountDeletionEvent(id(), date());
        } else if (roll < 73) {
            event = FolderCreationEvent(id(), text(10), "0_0");
        } else if (roll < 76) {
            event = FolderEditionEvent(id(), text(10), date());
        } else if (roll < 82) {
            event = SecureCodeCreationEvent(id(), text(10), text(6), "0_0", std::nullopt);
        } else if (roll < 85) {
            event = SecureCodeCodeEditionEvent(id(), text(6), date());
        } else if (roll < 88) {
            // Boost.JSON turns a braced list of pairs that start with a string into an object, so
            // this array holds one object with type, key and value. as_object below would throw on
            // anything else.
            boost::json::array data = {{{"type", "email"}, {"key", "mail"},
                                        {"value", {{"address", text(8) + "@example.com"}}}}};
            std::vector<boost::json::object> accountData;
            accountData.push_back(data[0].as_object());
            event = ConnectorAccountCreationEvent(id(), text(10), "https://" + text(8) + ".example",
                                                  text(10), text(20), std::nullopt, "0_0", date(),
                                                  accountData);
        } else if (roll < 90) {
            event = CreditCardCreationEvent(id(), text(8), "4111 1111 1111 1111", text(12),
                                            DateTime::local(2028, 5, 1), "75001", "123");
        } else if (roll < 92) {
            event = IbanCreationEvent(id(), text(8), "FR7630006000011234567890189", "AGRIFRPP",
                                      text(12));
        } else if (roll < 94) {
            event = FolderMoveEvent(id(), id(), date());
        } else if (roll < 95) {
            event = DeviceAdditionEvent(pick(5) + 1, text(10), "3.2.1", date());
        } else if (roll < 96) {
            event = MasterPasswordUpdate(pick(5) + 1, text(16), date());
        } else if (roll < 97) {
            event = TrustedContactAdditionEvent(text(24), text(8), text(44));
        } else if (roll < 98) {
            event = SharedVaultCreationEvent(id(), text(24), text(44));
        } else if (roll < 99) {
            event = SharedVaultMoveToFolder(id(), id());
        } else {
            // Goes in as raw JSON, since no event class makes this type. The continue skips the
            // push below, so the log still gets exactly one entry per pass and the item counts of
            // the benchmarks hold.
            log.push_back(boost::json::object{{"elId", id()}, {"T", "fromTheFuture"}});
            continue;
        }
        log.push_back(event.toJsonSafe());
    }
    return json::serialize(log);
}

const std::string& input()
{
    // Built on the first call and kept for the rest of the run: the library may call a benchmark
    // function several times while it settles on an iteration count, and the log would otherwise
    // be made again each time.
    static const std::string text = logText();
    return text;
}

std::vector<TessalyEvent> readAll(const boost::json::array& log)
{
    std::vector<TessalyEvent> events;
    events.reserve(log.size());
    for (const auto& item : log) {
        // as_object throws if an entry is not an object; logText puts only objects in the log.
        events.push_back(TessalyEvent::fromJsonSafe(item.as_object()));
    }
    return events;
}

std::string writeAll(const std::vector<TessalyEvent>& events)
{
    // The whole log becomes one JSON tree before any text is written, so the tree's memory is part
    // of what writeToText measures.
    boost::json::array log;
    log.reserve(events.size());
    for (const TessalyEvent& event : events) {
        log.push_back(event.toJsonSafe());
    }
    return json::serialize(log);
}

// Text to events: what an unlock does.
void readFromText(benchmark::State& state)
{
    const std::string& text = input();
    for (auto _ : state) {
        // The parsed tree is a temporary that lives until the end of this statement, long enough
        // for readAll to walk it. Freeing the tree and the events is therefore timed too.
        benchmark::DoNotOptimize(readAll(json::parse(text).as_array()));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The JSON decoding alone, for comparison.
void parseTextOnly(benchmark::State& state)
{
    const std::string& text = input();
    for (auto _ : state) {
        // Takes the same text as readFromText, so the gap between the two is roughly the cost of
        // turning JSON into events.
        benchmark::DoNotOptimize(json::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// Decoded JSON to events only.
void readFromJson(benchmark::State& state)
{
    // Parsed once before the loop, and only read inside it, so every iteration sees the same tree.
    const boost::json::value parsed = json::parse(input());
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAll(parsed.as_array()));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// Events to text: what saving a vault does.
void writeToText(benchmark::State& state)
{
    // The events come from reading the log back, not from the generator, so they are in the state
    // an unlock leaves them in, the unreadable ones included.
    const std::vector<TessalyEvent> events = readAll(json::parse(input()).as_array());
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeAll(events));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// Events to JSON objects only.
void writeToJson(benchmark::State& state)
{
    const std::vector<TessalyEvent> events = readAll(json::parse(input()).as_array());
    for (auto _ : state) {
        for (const TessalyEvent& event : events) {
            // Each object is dropped at once, so neither the array of the log nor its
            // serialisation counts here.
            benchmark::DoNotOptimize(event.toJsonSafe());
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// The same log as a personal vault's content, every event numbered.
const std::string& contentInput()
{
    static const std::string text = [] {
        const boost::json::value log = json::parse(input());
        std::string content = R"({"eventList":{)";
        std::int64_t index = 0;
        for (const auto& item : log.as_array()) {
            // The comma is decided before the index goes up, so the first event gets none and is
            // numbered 1. Two events give {"eventList":{"1":{...},"2":{...}},"eventQueue":[]}.
            if (index > 0) content += ',';
            content += '"' + std::to_string(++index) + "\":" + json::serialize(item);
        }
        return content + R"(},"eventQueue":[]})";
    }();
    return text;
}

// Text to content as an unlock reads it: in one pass, each event from a small tree of its own.
void readContentInOnePass(benchmark::State& state)
{
    const std::string& text = contentInput();
    for (auto _ : state) {
        // Parsing is inside the timed call, as in readFromText, but the input also carries the
        // numbered keys and the empty queue.
        benchmark::DoNotOptimize(RawPersoVaultContent::fromJsonString(text));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The same through the tree of the whole text, the reader of damaged contents.
void readContentThroughTree(benchmark::State& state)
{
    const std::string& text = contentInput();
    for (auto _ : state) {
        // Same text and same counts as readContentInOnePass, so the two rates can be compared
        // directly.
        benchmark::DoNotOptimize(RawPersoVaultContent::fromJsonTree(text));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Whichever benchmark runs first builds the shared log, but before its timed loop, so the order
// here does not favour any of them.
BENCHMARK(readFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(readContentInOnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(readContentThroughTree)->Unit(benchmark::kMillisecond);
BENCHMARK(parseTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(readFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(writeToText)->Unit(benchmark::kMillisecond);
BENCHMARK(writeToJson)->Unit(benchmark::kMillisecond);

}  // namespace
