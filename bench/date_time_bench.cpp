// Event logs carry one date-time per event and are read on every unlock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace {

using tessaly::DateTime;

// Times DateTime::parse and toIso8601String over 100,000 date-times, together and apart. A case
// sets the process's time zone, prepares its texts or values outside the timed loop, then handles
// the whole set once per iteration. The zone has to be set first, because local texts are made
// under it.
constexpr int kTexts = 100'000;

// The zone belongs to the whole process and outlasts a case, so each case sets its own; tzset
// makes the C library take up the new TZ.
void setZone(const char* zone)
{
    ::setenv("TZ", zone, 1);
    ::tzset();
}

// Dates spread evenly over ten years (a vault's events are denser than that and come in
// bursts), with microseconds, as the app writes them.
std::vector<std::string> texts(bool utc)
{
    std::vector<std::string> out;
    out.reserve(kTexts);
    const std::int64_t start = 1'420'070'400'000'000;  // 2015-01-01
    const std::int64_t tenYears = 315'576'000'000'000;
    // 3,155,760,000 + 123 microseconds, about 52.6 minutes. Without the 123 every date would fall
    // on a whole millisecond; with it the second text is at 35.760123 seconds past its minute.
    const std::int64_t step = tenYears / kTexts + 123;
    for (int i = 0; i < kTexts; ++i) {
        out.push_back(DateTime::fromMicrosecondsSinceEpoch(start + i * step, utc).toIso8601String());
    }
    return out;
}

void parseAndWrite(benchmark::State& state, const char* zone, bool utc)
{
    setZone(zone);
    const std::vector<std::string> input = texts(utc);
    for (auto _ : state) {
        // The summed length depends on every written text, so the compiler cannot drop the work.
        std::size_t length = 0;
        for (const std::string& text : input) {
            length += DateTime::parse(text).toIso8601String().size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void parseOnly(benchmark::State& state, const char* zone, bool utc)
{
    setZone(zone);
    const std::vector<std::string> input = texts(utc);
    for (auto _ : state) {
        for (const std::string& text : input) {
            benchmark::DoNotOptimize(DateTime::parse(text));
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void writeOnly(benchmark::State& state, const char* zone, bool utc)
{
    setZone(zone);
    std::vector<DateTime> values;
    for (const std::string& text : texts(utc)) {
        values.push_back(DateTime::parse(text));
    }
    for (auto _ : state) {
        for (const DateTime& value : values) {
            benchmark::DoNotOptimize(value.toIso8601String());
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

BENCHMARK_CAPTURE(parseAndWrite, local_paris, "Europe/Paris", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseAndWrite, local_utc_zone, "UTC", false)->Unit(benchmark::kMillisecond);
// UTC texts while the process zone stays Paris, to set against local_paris.
BENCHMARK_CAPTURE(parseAndWrite, utc, "Europe/Paris", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parseOnly, local_paris, "Europe/Paris", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeOnly, local_paris, "Europe/Paris", false)->Unit(benchmark::kMillisecond);

}  // namespace
