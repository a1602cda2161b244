/*
 * Converts between a count of microseconds since 1970, calendar fields and text. On the way in,
 * fields or parsed text become a wall-clock count computed as if in UTC, and a local one is then
 * shifted to its instant with offsets asked of the C library. On the way out, the offset is added
 * to a local instant and the sum is split into fields for the writers. Field sums are made in 128
 * bits and narrowed after a range check. No offset is stored, so a local value's fields follow the
 * zone in force when they are asked for.
 */
#include "core/date_time.h"

#include <ctime>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/format_exception.h"

namespace tessaly {
namespace {

using Wide = __int128;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// The range of the original's date-times: 10^8 days either side of the epoch.
constexpr std::int64_t kMaxMicros = 100'000'000 * kMicrosPerDay;

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Division in C++ truncates toward zero, so an inexact quotient of mixed signs is lowered by
    // one: -1 microsecond over a day gives day -1, not 0.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (month 1..12, any day).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, std::int64_t day)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Days before the month, counted from March: April is (153 + 2) / 5 = 31, May (306 + 2) / 5 =
    // 61.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1970-01-01 falls in year 1969 here, on day 135080 of era 4, and 4 * 146097 + 135080 =
    // 719468, which the constant brings back to 0.
    return era * 146'097 + dayOfEra - 719'468 + (day - 1);
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

constexpr Civil civilFromDays(std::int64_t days)
{
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const std::int64_t dayOfEra = days - era * 146'097;
    // Leap days are taken out before dividing by 365. Day 1460, the first 29 February of the era,
    // gives 1459 / 365 = 3; uncorrected it would open year 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 =
    // 1, April.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Microseconds since the epoch of calendar fields read as UTC, carrying over out-of-range fields.
Wide fieldsToMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                    std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                    std::int64_t microsecond)
{
    const std::int64_t monthIndex = month - 1;
    // Month 0 has index -1, which floors to one year back and month 12; month 13 moves one year on
    // to month 1.
    year += floorDiv(monthIndex, 12);
    const int normalisedMonth = static_cast<int>(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    // Days are added to the first of the month, so 30 February 2024 becomes 1 March.
    const Wide days = daysFromCivil(year, normalisedMonth, 1) + Wide(day) - 1;
    // A day field near the int limit is about 1.9e20 microseconds, past 64 bits, hence the wide
    // type.
    return days * kMicrosPerDay + Wide(hour) * 3'600 * kMicrosPerSecond +
           Wide(minute) * 60 * kMicrosPerSecond + Wide(second) * kMicrosPerSecond +
           Wide(millisecond) * 1'000 + microsecond;
}

// Takes the wide type so callers can test before narrowing. The limit, 8.64e18, and a day beyond
// it still fit in 64 bits.
bool inRange(Wide micros) { return micros >= -kMaxMicros && micros <= kMaxMicros; }

// UTC offset of the local zone at an instant, in seconds, as localtime_r gives it.
std::int64_t localOffsetSeconds(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm broken{};
    if (localtime_r(&time, &broken) == nullptr) {
        // A time the C library cannot break down is treated as UTC.
        return 0;
    }
    return broken.tm_gmtoff;
}

// The instant of a local wall-clock time given as if it were UTC. A time in a gap keeps the
// offset from before the change (so it reads forward by the gap); a repeated time takes the
// earlier instant. Zone changes are assumed to be more than a day apart.
std::int64_t localWallToInstant(std::int64_t wallMicros)
{
    const std::int64_t seconds = floorDiv(wallMicros, kMicrosPerSecond);
    // Zone offsets are under a day, so this instant lies before the one sought, on the old side of
    // a nearby change.
    const std::int64_t before = localOffsetSeconds(seconds - 86'400);
    // An offset fits if the zone has it at the instant it yields. Trying the older one first gives
    // the earlier instant of a repeated time: with +2 h falling to +1 h at 01:00 UTC, 02:30
    // becomes 00:30 UTC, not 01:30.
    if (localOffsetSeconds(seconds - before) == before) {
        return wallMicros - before * kMicrosPerSecond;
    }
    const std::int64_t after = localOffsetSeconds(seconds + 86'400);
    // Wall times just after a forward change fit only the new offset.
    if (after != before && localOffsetSeconds(seconds - after) == after) {
        return wallMicros - after * kMicrosPerSecond;
    }
    // Inside a gap neither offset fits. With +1 h rising to +2 h at 01:00 UTC, 02:30 becomes 01:30
    // UTC, which shows as 03:30.
    return wallMicros - before * kMicrosPerSecond;
}

DateTime::Fields fieldsOfWall(std::int64_t wallMicros)
{
    // Flooring keeps the time of day non-negative: -1 microsecond is day -1 at 23:59:59.999999.
    const std::int64_t days = floorDiv(wallMicros, kMicrosPerDay);
    const std::int64_t inDay = wallMicros - days * kMicrosPerDay;
    const Civil civil = civilFromDays(days);
    const std::int64_t seconds = inDay / kMicrosPerSecond;
    const std::int64_t subSecond = inDay % kMicrosPerSecond;
    // 1970-01-01 was a Thursday.
    const std::int64_t weekday = (days % 7 + 7 + 3) % 7 + 1;
    return {static_cast<int>(civil.year),
            civil.month,
            civil.day,
            static_cast<int>(seconds / 3'600),
            static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60),
            static_cast<int>(subSecond / 1'000),
            static_cast<int>(subSecond % 1'000),
            static_cast<int>(weekday)};
}

// --- Reading ---------------------------------------------------------------------------------

struct ParsedText {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int fraction = 0;  // microseconds
    int offsetMinutes = 0;
    bool utc = false;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t pos = 0) : m_text(text), m_pos(pos) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    char peek(std::size_t ahead = 0) const
    {
        // The end reads as '\0', so look-ahead needs no bounds check by the caller; take() must
        // not be given that character.
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }
    bool take(char c)
    {
        if (peek() != c) {
            return false;
        }
        ++m_pos;
        return true;
    }
    // Exactly two digits.
    bool twoDigits(int& out)
    {
        if (!isDigit(peek()) || !isDigit(peek(1))) {
            return false;
        }
        out = (peek() - '0') * 10 + (peek(1) - '0');
        m_pos += 2;
        return true;
    }
    // ":dd" or "dd" when present; a lone ":" is left for the caller to refuse.
    bool optionalColonTwoDigits(int& out)
    {
        const std::size_t colon = peek() == ':' ? 1 : 0;
        if (!isDigit(peek(colon)) || !isDigit(peek(colon + 1))) {
            return false;
        }
        m_pos += colon;
        return twoDigits(out);
    }

private:
    std::string_view m_text;
    std::size_t m_pos;
};

// Everything after the year. Each optional part, once its first characters are there, is taken
// whole: what it would leave behind could match nothing else.
bool parseAfterYear(Cursor c, ParsedText& out)
{
    c.take('-');
    if (!c.twoDigits(out.month)) {
        return false;
    }
    c.take('-');
    if (!c.twoDigits(out.day)) {
        return false;
    }
    if (c.atEnd()) {
        return true;
    }
    if (!c.take('T') && !c.take(' ')) {
        return false;
    }
    if (!c.twoDigits(out.hour)) {
        return false;
    }
    // Each part is tried only after the one before it, so a fraction needs seconds: an hour
    // written "14.5" leaves ".5" to fail the zone check.
    if (c.optionalColonTwoDigits(out.minute) && c.optionalColonTwoDigits(out.second) &&
        (c.peek() == '.' || c.peek() == ',') && isDigit(c.peek(1))) {
        c.take(c.peek());
        int digits = 0;
        while (isDigit(c.peek())) {
            // Digits past the sixth are read but dropped, without rounding.
            if (digits < 6) {
                out.fraction = out.fraction * 10 + (c.peek() - '0');
                ++digits;
            }
            c.take(c.peek());
        }
        // Scales to microseconds: ".5" becomes 500000.
        for (; digits < 6; ++digits) {
            out.fraction *= 10;
        }
    }
    if (c.atEnd()) {
        return true;
    }
    const std::size_t space = c.peek() == ' ' ? 1 : 0;
    const char zone = c.peek(space);
    if (zone == 'Z' || zone == 'z') {
        c.take(' ');
        c.take(zone);
        out.utc = true;
        return c.atEnd();
    }
    if (zone != '+' && zone != '-') {
        return false;
    }
    c.take(' ');
    c.take(zone);
    int hours = 0;
    int minutes = 0;
    if (!c.twoDigits(hours)) {
        return false;
    }
    // The minutes may be missing, as in "+02"; leftovers such as a lone ":" fail the end check.
    c.optionalColonTwoDigits(minutes);
    out.utc = true;
    out.offsetMinutes = (zone == '-' ? -1 : 1) * (hours * 60 + minutes);
    return c.atEnd();
}

bool parseText(std::string_view text, ParsedText& out)
{
    std::size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    std::size_t run = 0;
    while (pos + run < text.size() && isDigit(text[pos + run])) {
        ++run;
    }
    // The year takes four to six digits; in the compact form the month may follow without a
    // separator, so the longest year that lets the rest read wins.
    for (std::size_t length = run < 6 ? run : 6; length >= 4; --length) {
        // Fresh for each length, since a failed try leaves fields filled. "20240305" fails with
        // years 202403 and 20240, then reads as 2024, 03, 05.
        ParsedText attempt;
        for (std::size_t i = 0; i < length; ++i) {
            attempt.year = attempt.year * 10 + (text[pos + i] - '0');
        }
        if (negative) {
            attempt.year = -attempt.year;
        }
        if (parseAfterYear(Cursor(text, pos + length), attempt)) {
            out = attempt;
            return true;
        }
    }
    return false;
}

std::optional<DateTime> fromText(std::string_view text)
{
    ParsedText parsed;
    if (!parseText(text, parsed)) {
        return std::nullopt;
    }
    // The offset is subtracted as minutes and carried: 14:07 at +02:00 has minute -113 and becomes
    // 12:07.
    const Wide wall = fieldsToMicros(parsed.year, parsed.month, parsed.day, parsed.hour,
                                     parsed.minute - parsed.offsetMinutes, parsed.second, 0,
                                     parsed.fraction);
    // A day of margin for the zone offset before the range check on the instant.
    if (wall < -kMaxMicros - kMicrosPerDay || wall > kMaxMicros + kMicrosPerDay) {
        return std::nullopt;
    }
    const std::int64_t micros = parsed.utc ? static_cast<std::int64_t>(wall)
                                           : localWallToInstant(static_cast<std::int64_t>(wall));
    // Tested here because fromMicrosecondsSinceEpoch would throw, while tryParse has to return no
    // value.
    if (!inRange(micros)) {
        return std::nullopt;
    }
    return DateTime::fromMicrosecondsSinceEpoch(micros, parsed.utc);
}

// --- Writing ---------------------------------------------------------------------------------

char* putDigits(char* out, std::int64_t value, int width)
{
    // Fills from the right with exactly `width` digits; `value` must not be negative, and digits
    // beyond the width are lost.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// The text after the year: "-MM-DD", the separator, "HH:MM:SS.mmm", "uuu" when not zero, "Z".
std::string formatText(const DateTime::Fields& f, bool utc, bool iso)
{
    // The longest text, with a signed six-digit year, microseconds and "Z", takes 30 characters.
    char buffer[40];
    char* out = buffer;
    const std::int64_t absYear = f.year < 0 ? -std::int64_t(f.year) : f.year;
    if (iso && (f.year < 0 || f.year > 9999)) {
        *out++ = f.year < 0 ? '-' : '+';
        out = putDigits(out, absYear, 6);
    } else {
        if (f.year < 0) {
            *out++ = '-';
        }
        int width = 4;
        for (std::int64_t rest = absYear / 10'000; rest > 0; rest /= 10) {
            ++width;
        }
        out = putDigits(out, absYear, width);
    }
    *out++ = '-';
    out = putDigits(out, f.month, 2);
    *out++ = '-';
    out = putDigits(out, f.day, 2);
    *out++ = iso ? 'T' : ' ';
    out = putDigits(out, f.hour, 2);
    *out++ = ':';
    out = putDigits(out, f.minute, 2);
    *out++ = ':';
    out = putDigits(out, f.second, 2);
    *out++ = '.';
    out = putDigits(out, f.millisecond, 3);
    if (f.microsecond != 0) {
        out = putDigits(out, f.microsecond, 3);
    }
    if (utc) {
        *out++ = 'Z';
    }
    return std::string(buffer, out);
}

DateTime checked(Wide micros, bool isUtc)
{
    if (!inRange(micros)) {
        throw std::out_of_range("DateTime out of range");
    }
    return DateTime::fromMicrosecondsSinceEpoch(static_cast<std::int64_t>(micros), isUtc);
}

}  // namespace

DateTime DateTime::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return DateTime(std::chrono::duration_cast<Duration>(sinceEpoch).count(), false);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc)
{
    if (!inRange(micros)) {
        throw std::out_of_range("DateTime out of range");
    }
    return DateTime(micros, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc)
{
    return checked(Wide(millis) * 1'000, isUtc);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond)
{
    const Wide wall =
        fieldsToMicros(year, month, day, hour, minute, second, millisecond, microsecond);
    // Leaves a day for the offset and keeps the narrowing below within 64 bits; checked() then
    // applies the exact limit.
    if (wall < -kMaxMicros - kMicrosPerDay || wall > kMaxMicros + kMicrosPerDay) {
        throw std::out_of_range("DateTime out of range");
    }
    return checked(localWallToInstant(static_cast<std::int64_t>(wall)), false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond)
{
    return checked(fieldsToMicros(year, month, day, hour, minute, second, millisecond, microsecond),
                   true);
}

DateTime DateTime::parse(std::string_view text)
{
    if (auto parsed = fromText(text)) {
        return *parsed;
    }
    // Reached for a date out of range as well as for a malformed one.
    throw FormatException("Invalid date format\n" + std::string(text));
}

std::optional<DateTime> DateTime::tryParse(std::string_view text) { return fromText(text); }

DateTime::Fields DateTime::fields() const
{
    if (m_utc) {
        return fieldsOfWall(m_micros);
    }
    // The offset is looked up at the instant itself, so this direction has no gaps or repeated
    // times to resolve.
    return fieldsOfWall(m_micros + localOffsetSeconds(floorDiv(m_micros, kMicrosPerSecond)) *
                                       kMicrosPerSecond);
}

std::chrono::seconds DateTime::timeZoneOffset() const
{
    if (m_utc) {
        return std::chrono::seconds(0);
    }
    return std::chrono::seconds(localOffsetSeconds(floorDiv(m_micros, kMicrosPerSecond)));
}

// A local value is written without a zone, so parse() reads it back as local wall-clock time.
std::string DateTime::toIso8601String() const { return formatText(fields(), m_utc, true); }

std::string DateTime::toString() const { return formatText(fields(), m_utc, false); }

std::ostream& operator<<(std::ostream& out, const DateTime& value)
{
    return out << value.toString();
}

DateTime DateTime::add(Duration duration) const
{
    // Widened first, so that a huge duration meets the range check instead of overflowing.
    return checked(Wide(m_micros) + duration.count(), m_utc);
}

DateTime DateTime::subtract(Duration duration) const
{
    return checked(Wide(m_micros) - duration.count(), m_utc);
}

}  // namespace tessaly
