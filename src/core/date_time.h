#pragma once

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// An instant with microsecond precision and a flag telling a UTC date-time from a local one.
// A local value shows the wall-clock time of the machine's time zone (TZ as the C library reads
// it). Equality includes the flag; ordering compares instants only, so a local value and a UTC
// value of the same instant are equivalent but not equal.
class DateTime {
public:
    using Duration = std::chrono::microseconds;

    // Calendar fields in the value's own zone. `weekday` is 1 for Monday to 7 for Sunday.
    struct Fields {
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
        int millisecond;
        int microsecond;
        int weekday;
    };

    // 1970-01-01T00:00:00.000Z.
    constexpr DateTime() noexcept = default;

    // The current time, local.
    static DateTime now();

    // Values outside the supported range (about 270000 years around 1970) raise std::out_of_range.
    static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc = false);

    // From calendar fields. Fields beyond their range carry over (month 13 is January of the next
    // year, day 0 the last day of the previous month). A local wall-clock time that a
    // daylight-saving change skips moves forward by the length of the gap; one that occurs twice
    // takes the earlier instant.
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);

    // Reads ISO 8601: "2024-03-05T14:07:09.123456", with or without "-" and ":" separators, a
    // space instead of "T", a date alone, fewer time parts, "." or "," before 1 or more fraction
    // digits (kept down to the microsecond), and "Z" or an offset "+02", "+0200", "+02:00" (UTC
    // at the instant denoted). Without a zone the text is local wall-clock time. Fields beyond
    // their range carry over as in local() and utc(). A malformed text raises FormatException
    // whose text is "Invalid date format" and the text on a second line.
    static DateTime parse(std::string_view text);
    static std::optional<DateTime> tryParse(std::string_view text);

    std::int64_t microsecondsSinceEpoch() const noexcept { return m_micros; }
    // Truncated toward zero.
    std::int64_t millisecondsSinceEpoch() const noexcept { return m_micros / 1000; }
    bool isUtc() const noexcept { return m_utc; }

    DateTime toUtc() const noexcept { return DateTime(m_micros, true); }
    DateTime toLocal() const noexcept { return DateTime(m_micros, false); }

    // One time-zone look-up for all the fields; prefer it to several single accessors.
    Fields fields() const;
    int year() const { return fields().year; }
    int month() const { return fields().month; }
    int day() const { return fields().day; }
    int hour() const { return fields().hour; }
    int minute() const { return fields().minute; }
    int second() const { return fields().second; }
    int millisecond() const { return fields().millisecond; }
    int microsecond() const { return fields().microsecond; }
    int weekday() const { return fields().weekday; }
    // Local time minus UTC at this instant; zero for a UTC value.
    std::chrono::seconds timeZoneOffset() const;

    // "2024-03-05T14:07:09.123", then "456" when the microseconds are not zero, then "Z" for
    // UTC. A year outside 0..9999 is written with its sign and six digits ("-000001", "+010000").
    std::string toIso8601String() const;
    // The diagnostic form: a space instead of "T" and the year in at least four digits.
    std::string toString() const;

    // Durations move the instant; the flag is kept. Out of range raises std::out_of_range.
    DateTime add(Duration duration) const;
    DateTime subtract(Duration duration) const;
    // This instant minus `other`.
    Duration difference(const DateTime& other) const noexcept
    {
        return Duration(m_micros - other.m_micros);
    }

    bool isBefore(const DateTime& other) const noexcept { return m_micros < other.m_micros; }
    bool isAfter(const DateTime& other) const noexcept { return m_micros > other.m_micros; }
    bool isAtSameMomentAs(const DateTime& other) const noexcept
    {
        return m_micros == other.m_micros;
    }

    friend bool operator==(const DateTime&, const DateTime&) noexcept = default;
    friend std::weak_ordering operator<=>(const DateTime& a, const DateTime& b) noexcept
    {
        return a.m_micros <=> b.m_micros;
    }
    friend DateTime operator+(const DateTime& t, Duration d) { return t.add(d); }
    friend DateTime operator-(const DateTime& t, Duration d) { return t.subtract(d); }
    friend Duration operator-(const DateTime& a, const DateTime& b) noexcept
    {
        return a.difference(b);
    }

private:
    constexpr DateTime(std::int64_t micros, bool isUtc) noexcept : m_micros(micros), m_utc(isUtc) {}

    std::int64_t m_micros = 0;
    bool m_utc = true;
};

// Writes toString().
std::ostream& operator<<(std::ostream& out, const DateTime& value);

}  // namespace tessaly

template <>
struct std::hash<tessaly::DateTime> {
    std::size_t operator()(const tessaly::DateTime& t) const noexcept
    {
        return std::hash<std::int64_t>{}(t.microsecondsSinceEpoch()) * 2 + (t.isUtc() ? 1 : 0);
    }
};
