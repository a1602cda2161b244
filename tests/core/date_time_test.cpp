/*
 * Pins how DateTime turns instants into text and back. A value is a count of microseconds since
 * the epoch with a flag that says whether its fields are those of UTC or of the local zone; toUtc
 * and toLocal change the flag and keep the instant. Local results depend on the zone of the
 * process, so tests that expect a given local text or offset hold a ScopedTimeZone before they
 * build, read or write a value. The cases cover exact output, the lenient reader and its refusals,
 * daylight saving changes, comparison, arithmetic and the limits of the range.
 */
#include "core/date_time.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "support/scoped_time_zone.h"

namespace tessaly {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;

using testing::ScopedTimeZone;

// For the 2024 dates tested, UTC and Kolkata keep a single offset while Paris and Adelaide change
// theirs. Kolkata and Adelaide are also half an hour off the full hours.
constexpr const char* kZones[] = {"UTC", "Europe/Paris", "Asia/Kolkata", "Australia/Adelaide"};

TEST(DateTime, WritesUtcValuesWithMillisecondsMicrosecondsAndWideYears)
{
    struct Case {
        DateTime value;
        const char* text;
    };
    // The fraction has three digits, or six when the microsecond part is not zero: 0 ms and 7 µs
    // give ".000007". Years 0 to 9999 take four digits, others a sign and six. One microsecond
    // before the epoch must fall on the previous day, so the split into fields has to round down,
    // not towards zero. The last two rows are the ends of the range.
    const Case cases[] = {
        {DateTime::utc(2024, 3, 5, 14, 7, 9, 123), "2024-03-05T14:07:09.123Z"},
        {DateTime::utc(2024, 3, 5, 14, 7, 9, 123, 456), "2024-03-05T14:07:09.123456Z"},
        {DateTime::utc(2024, 3, 5, 14, 7, 9, 0, 7), "2024-03-05T14:07:09.000007Z"},
        {DateTime::utc(2024, 3, 5), "2024-03-05T00:00:00.000Z"},
        {DateTime(), "1970-01-01T00:00:00.000Z"},
        {DateTime::fromMicrosecondsSinceEpoch(-1, true), "1969-12-31T23:59:59.999999Z"},
        {DateTime::utc(0, 1, 1), "0000-01-01T00:00:00.000Z"},
        {DateTime::utc(-1, 12, 31, 23, 59, 59, 999), "-000001-12-31T23:59:59.999Z"},
        {DateTime::utc(9999, 12, 31, 23, 59, 59, 999, 999), "9999-12-31T23:59:59.999999Z"},
        {DateTime::utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z"},
        {DateTime::utc(-271821, 4, 20), "-271821-04-20T00:00:00.000Z"},
        {DateTime::utc(275760, 9, 13), "+275760-09-13T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toIso8601String(), c.text);
        // Equality includes the UTC flag, so this also shows that the final Z is read as UTC.
        EXPECT_EQ(DateTime::parse(c.text), c.value) << c.text;
    }
}

TEST(DateTime, WritesLocalValuesAsTheWallClockOfTheZone)
{
    struct Case {
        const char* zone;
        const char* text;
    };
    // The instant 2024-07-01T12:00:00.250Z as local time.
    const Case cases[] = {
        {"UTC", "2024-07-01T12:00:00.250"},
        {"Europe/Paris", "2024-07-01T14:00:00.250"},
        {"Asia/Kolkata", "2024-07-01T17:30:00.250"},
        {"Australia/Adelaide", "2024-07-01T21:30:00.250"},
    };
    const DateTime instant = DateTime::utc(2024, 7, 1, 12, 0, 0, 250);
    for (const auto& c : cases) {
        // The zone must be in place before toLocal and stay for the whole round, since writing and
        // reading both use it. In July Paris is at +02:00, hence 14:00, and Adelaide at +09:30,
        // hence 21:30.
        ScopedTimeZone zone(c.zone);
        const DateTime local = instant.toLocal();
        EXPECT_EQ(local.toIso8601String(), c.text) << c.zone;
        const DateTime read = DateTime::parse(c.text);
        EXPECT_FALSE(read.isUtc());
        EXPECT_EQ(read, local) << c.zone;
    }
}

TEST(DateTime, LocalTextsRoundTripInEveryZone)
{
    // The texts carry no offset, so they come back unchanged only if reading and writing settle on
    // the same one. That is hardest for old dates, where it need not be a whole minute: Paris was
    // 9 min 21 s ahead of UTC in 1900. The last text occurs twice in Paris; which instant it
    // stands for is tested separately.
    const char* texts[] = {
        "2024-01-15T08:30:00.000",       "2024-07-15T23:59:59.999999",
        "1999-12-31T23:59:59.000001",    "2024-02-29T12:00:00.000",
        "1900-06-01T00:00:00.000",       "0000-01-01T00:00:00.000",
        "-000001-06-15T10:20:30.400500", "+010000-03-01T00:00:00.000",
        "2024-10-27T02:30:00.000",
    };
    for (const char* zoneName : kZones) {
        ScopedTimeZone zone(zoneName);
        for (const char* text : texts) {
            const DateTime value = DateTime::parse(text);
            EXPECT_FALSE(value.isUtc());
            EXPECT_EQ(value.toIso8601String(), text) << zoneName;
        }
    }
}

TEST(DateTime, LocalTextReadsAsTheSameWallClockInAnotherZone)
{
    std::string written;
    {
        // The inner scope ends the Paris zone before the Kolkata one is set, so the two do not
        // overlap.
        ScopedTimeZone zone("Europe/Paris");
        written = DateTime::local(2024, 5, 6, 7, 8, 9, 10, 11).toIso8601String();
    }
    ScopedTimeZone zone("Asia/Kolkata");
    const DateTime read = DateTime::parse(written);
    EXPECT_EQ(read.toIso8601String(), "2024-05-06T07:08:09.010011");
    // The wall clock survives the move, the instant does not: 07:08:09 less 5:30 is 01:38:09Z,
    // where Paris would have given 05:08:09Z.
    EXPECT_EQ(read.toUtc().toIso8601String(), "2024-05-06T01:38:09.010011Z");
}

TEST(DateTime, DaylightSavingGapMovesForwardAndRepeatedHourTakesTheEarlierInstant)
{
    ScopedTimeZone zone("Europe/Paris");

    // 02:00 to 03:00 does not exist on 2024-03-31 in Paris.
    const DateTime inGap = DateTime::parse("2024-03-31T02:30:00.000");
    // The missing time is taken at the offset before the change, +01:00, which gives 01:30Z.
    // Written at the new offset, +02:00, that is 03:30.
    EXPECT_EQ(inGap.toUtc(), DateTime::utc(2024, 3, 31, 1, 30));
    EXPECT_EQ(inGap.toIso8601String(), "2024-03-31T03:30:00.000");
    EXPECT_EQ(DateTime::local(2024, 3, 31, 2, 30), inGap);

    // 02:00 to 03:00 happens twice on 2024-10-27: first at +02:00, then at +01:00.
    const DateTime repeated = DateTime::parse("2024-10-27T02:30:00.000");
    EXPECT_EQ(repeated.toUtc(), DateTime::utc(2024, 10, 27, 0, 30));
    // The second pass writes the same text as the first, so a local text cannot tell them apart:
    // 01:30Z written this way reads back as 00:30Z, an hour earlier.
    EXPECT_EQ(DateTime::utc(2024, 10, 27, 1, 30).toLocal().toIso8601String(),
              "2024-10-27T02:30:00.000");
    EXPECT_EQ(repeated.timeZoneOffset(), hours(2));
    // One hour later the clock shows 02:30 again, and only the offset has changed.
    EXPECT_EQ(repeated.add(hours(1)).timeZoneOffset(), hours(1));

    // Around the changes, texts are stable.
    for (const char* text : {"2024-03-31T01:59:59.999999", "2024-03-31T03:00:00.000",
                             "2024-10-27T01:59:59.000", "2024-10-27T03:00:00.000"}) {
        EXPECT_EQ(DateTime::parse(text).toIso8601String(), text);
    }
}

// The same gap rule with half-hour offsets: 02:15 at +09:30 is 16:45Z the day before, which at
// +10:30 shows as 03:15.
TEST(DateTime, HalfHourZoneWithDaylightSaving)
{
    ScopedTimeZone zone("Australia/Adelaide");
    // Summer time (+10:30) starts at 02:00 on 2024-10-06.
    EXPECT_EQ(DateTime::parse("2024-10-06T02:15:00.000").toIso8601String(),
              "2024-10-06T03:15:00.000");
    EXPECT_EQ(DateTime::parse("2024-12-25T10:00:00.000").toUtc().toIso8601String(),
              "2024-12-24T23:30:00.000Z");
}

TEST(DateTime, LenientReader)
{
    ScopedTimeZone zone("Europe/Paris");
    struct Case {
        const char* text;
        DateTime expected;
    };
    // Without a zone the text is local; with Z or an offset the value is UTC and the offset is
    // taken off, so 14:07:09+0230 becomes 11:37:09Z. Digits after the sixth decimal are cut, not
    // rounded: ".1234567" gives 456 µs, not 457.
    const Case cases[] = {
        {"2024-03-05", DateTime::local(2024, 3, 5)},
        {"20240305", DateTime::local(2024, 3, 5)},
        {"2024-03-05T14", DateTime::local(2024, 3, 5, 14)},
        {"2024-03-05 14:07", DateTime::local(2024, 3, 5, 14, 7)},
        {"2024-03-05T1407", DateTime::local(2024, 3, 5, 14, 7)},
        {"20240305T140709", DateTime::local(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14:07:09", DateTime::local(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14:07:09.1", DateTime::local(2024, 3, 5, 14, 7, 9, 100)},
        {"2024-03-05T14:07:09,25", DateTime::local(2024, 3, 5, 14, 7, 9, 250)},
        {"2024-03-05T14:07:09.1234567", DateTime::local(2024, 3, 5, 14, 7, 9, 123, 456)},
        {"2024-03-05T14:07:09.123456789Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 123, 456)},
        {"2024-03-05T14:07:09Z", DateTime::utc(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14:07:09z", DateTime::utc(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:07:09 Z", DateTime::utc(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05T14Z", DateTime::utc(2024, 3, 5, 14)},
        {"2024-03-05T14:07:09+02", DateTime::utc(2024, 3, 5, 12, 7, 9)},
        {"2024-03-05T14:07:09+0230", DateTime::utc(2024, 3, 5, 11, 37, 9)},
        {"2024-03-05T14:07:09-02:30", DateTime::utc(2024, 3, 5, 16, 37, 9)},
        {"2024-03-05T14:07:09 +05:30", DateTime::utc(2024, 3, 5, 8, 37, 9)},
        {"2024-03-05T00:30:00.5+01:00", DateTime::utc(2024, 3, 4, 23, 30, 0, 500)},
        {"+002024-03-05T00:00:00Z", DateTime::utc(2024, 3, 5)},
        {"-000001-01-01T00:00:00.000Z", DateTime::utc(-1, 1, 1)},
        {"12345-06-07T00:00:00Z", DateTime::utc(12345, 6, 7)},
        // Fields beyond their range carry over.
        {"2020-01-42", DateTime::local(2020, 2, 11)},
        {"2023-02-29T00:00:00Z", DateTime::utc(2023, 3, 1)},
        {"2024-03-05T24:00:00Z", DateTime::utc(2024, 3, 6)},
        {"2024-13-01T00:00:00Z", DateTime::utc(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        const std::optional<DateTime> read = DateTime::tryParse(c.text);
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text << " read as " << read->toIso8601String();
    }
}

TEST(DateTime, MalformedTextsRaiseAFormatErrorQuotingTheText)
{
    // Some near misses of accepted forms: a zone needs a time before it, "t" is refused although
    // "z" is accepted, and a year has at most six digits. The last text is well formed but beyond
    // the range, and it must raise the same FormatException, not std::out_of_range.
    const char* texts[] = {
        "",
        "2024",
        "2024-3-5",
        "2024-03",
        "2024-03-05T",
        "2024-03-05T1",
        "2024-03-05T14:7",
        "2024-03-05T14:07:",
        "2024-03-05T14:07:09.",
        "2024-03-05T14:07:09.Z",
        "2024-03-05Z",
        "2024-03-05T14:07:09+2",
        "2024-03-05T14:07:09+02:3",
        "2024-03-05T14:07:09 ",
        " 2024-03-05",
        "2024-03-05t14:00",
        "2024-03-05T14:07:09ZZ",
        "2024-03-05T14:07:09Z+01",
        "2024/03/05",
        "1234567-01-01",
        "+-2024-03-05",
        "abcd-ef-gh",
        "2024-03-05T14:07:09.000\n",
        "+275761-01-01T00:00:00Z",
    };
    for (const char* text : texts) {
        try {
            DateTime::parse(text);
            // Reached only if parse accepted the text. It records the failure without throwing, so
            // the loop goes on to the other texts.
            ADD_FAILURE() << "read: " << text;
        } catch (const FormatException& error) {
            EXPECT_EQ(error.what(), "Invalid date format\n" + std::string(text));
        }
        EXPECT_FALSE(DateTime::tryParse(text).has_value()) << text;
    }
}

TEST(DateTime, EqualityIncludesTheUtcFlagOrderingComparesInstants)
{
    ScopedTimeZone zone("Europe/Paris");
    const DateTime utc = DateTime::utc(2024, 5, 1, 10);
    const DateTime local = utc.toLocal();

    EXPECT_NE(local, utc);
    EXPECT_TRUE(local.isAtSameMomentAs(utc));
    // Ordering calls these two equivalent although == calls them different, so one test cannot
    // stand in for the other in code that mixes local and UTC values.
    EXPECT_TRUE(std::is_eq(local <=> utc));
    EXPECT_EQ(local.toUtc(), utc);
    EXPECT_EQ(DateTime::parse("2024-05-01T12:00:00.000"), local);
    EXPECT_NE(DateTime::parse("2024-05-01T12:00:00.000"), utc);

    const DateTime later = utc.add(microseconds(1));
    EXPECT_LT(utc, later);
    EXPECT_LT(local, later);
    EXPECT_TRUE(later.isAfter(local));
    EXPECT_TRUE(local.isBefore(later));
    EXPECT_EQ(later - local, microseconds(1));
}

TEST(DateTime, FieldsInTheValuesOwnZone)
{
    ScopedTimeZone zone("Asia/Kolkata");
    const DateTime utc = DateTime::utc(2024, 3, 5, 22, 7, 9, 123, 456);
    const DateTime::Fields u = utc.fields();
    EXPECT_EQ(u.year, 2024);
    EXPECT_EQ(u.month, 3);
    EXPECT_EQ(u.day, 5);
    EXPECT_EQ(u.hour, 22);
    EXPECT_EQ(u.minute, 7);
    EXPECT_EQ(u.second, 9);
    EXPECT_EQ(u.millisecond, 123);
    EXPECT_EQ(u.microsecond, 456);
    EXPECT_EQ(u.weekday, 2);  // Tuesday

    // 22:07 plus 5:30 is 03:37 on the next day, so the day and the weekday move along with the
    // hour.
    const DateTime local = utc.toLocal();
    EXPECT_EQ(local.day(), 6);
    EXPECT_EQ(local.hour(), 3);
    EXPECT_EQ(local.minute(), 37);
    EXPECT_EQ(local.weekday(), 3);
    EXPECT_EQ(local.timeZoneOffset(), std::chrono::minutes(330));
    EXPECT_EQ(utc.timeZoneOffset(), std::chrono::seconds(0));

    // Weekdays run from 1 for Monday to 7 for Sunday; there is no 0.
    EXPECT_EQ(DateTime::utc(2024, 3, 10).weekday(), 7);  // Sunday
    EXPECT_EQ(DateTime::utc(1969, 12, 29).weekday(), 1);  // Monday
    EXPECT_EQ(DateTime::utc(-1, 12, 31).fields().year, -1);
}

TEST(DateTime, DurationsMoveTheInstantAndKeepTheFlag)
{
    ScopedTimeZone zone("Europe/Paris");
    const DateTime beforeChange = DateTime::local(2024, 3, 30, 12);
    const DateTime dayLater = beforeChange + std::chrono::days(1);
    EXPECT_FALSE(dayLater.isUtc());
    // A day is added as 24 hours of real time, not as a calendar day. The clocks go forward that
    // night, so noon becomes 13:00.
    EXPECT_EQ(dayLater.toIso8601String(), "2024-03-31T13:00:00.000");
    EXPECT_EQ(dayLater - beforeChange, hours(24));
    EXPECT_EQ(dayLater.subtract(hours(24)), beforeChange);
    EXPECT_EQ(DateTime::utc(2024, 1, 1) - microseconds(1),
              DateTime::parse("2023-12-31T23:59:59.999999Z"));
}

TEST(DateTime, EpochConversionsAndRange)
{
    EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'123, true).toIso8601String(),
              "2023-11-14T22:13:20.123Z");
    // Milliseconds are cut towards zero: -1500 µs gives -1, not -2. This differs from the split
    // into fields, which rounds down before the epoch.
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1'500, true).millisecondsSinceEpoch(), -1);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(1'999, true).millisecondsSinceEpoch(), 1);

    // The limit is 100,000,000 days on either side of the epoch. It lies below the largest int64,
    // about 9.22e18, so max + 1 does not overflow here.
    const std::int64_t max = 8'640'000'000'000'000'000;
    EXPECT_NO_THROW(DateTime::fromMicrosecondsSinceEpoch(max, true));
    EXPECT_NO_THROW(DateTime::fromMicrosecondsSinceEpoch(-max, true));
    EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(max + 1, true), std::out_of_range);
    // Taken as milliseconds, max would be 8.64e21 µs, more than an int64 holds, so a check made
    // only after a wrapped multiplication could not be relied on.
    EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(max, true), std::out_of_range);
    EXPECT_THROW(DateTime::fromMicrosecondsSinceEpoch(max, true).add(microseconds(1)),
                 std::out_of_range);
    // Midnight on this date is exactly the limit, so a single microsecond more is refused.
    EXPECT_THROW(DateTime::utc(275760, 9, 13, 0, 0, 0, 0, 1), std::out_of_range);
}

// Differs from the ISO form in more than the space: year 10000 has no plus sign, and year -1 is
// padded to four digits, not six.
TEST(DateTime, DiagnosticText)
{
    EXPECT_EQ(DateTime::utc(2024, 3, 5, 14, 7, 9, 123).toString(), "2024-03-05 14:07:09.123Z");
    EXPECT_EQ(DateTime::utc(10000, 1, 1, 0, 0, 0, 0, 5).toString(),
              "10000-01-01 00:00:00.000005Z");
    EXPECT_EQ(DateTime::utc(-1, 1, 1).toString(), "-0001-01-01 00:00:00.000Z");
}

TEST(DateTime, NowIsLocalWithMicroseconds)
{
    const auto before = std::chrono::system_clock::now();
    const DateTime now = DateTime::now();
    const auto after = std::chrono::system_clock::now();
    EXPECT_FALSE(now.isUtc());
    // Both bounds are cut to whole microseconds, as the value is. With a finer clock, a reading in
    // the same microsecond as before could otherwise seem to precede it.
    const auto micros = [](auto t) {
        return std::chrono::duration_cast<microseconds>(t.time_since_epoch()).count();
    };
    EXPECT_GE(now.microsecondsSinceEpoch(), micros(before));
    EXPECT_LE(now.microsecondsSinceEpoch(), micros(after));
}

TEST(DateTime, HashFollowsEquality)
{
    const DateTime utc = DateTime::utc(2024, 5, 1, 10, 0, 0, 0, 1);
    const std::hash<DateTime> hash;
    EXPECT_EQ(hash(utc), hash(DateTime::parse("2024-05-01T10:00:00.000001Z")));
    // The flag goes into the hash, so the same instant hashes differently as UTC and as local.
    // This needs no set zone, because the flag differs even where local time is UTC.
    EXPECT_NE(hash(utc), hash(utc.toLocal()));
}

}  // namespace
}  // namespace tessaly
