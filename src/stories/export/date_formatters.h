#pragma once

#include <optional>
#include <string>

#include "core/date_time.h"

// Dates as the export and the screens write them, all in local time.
namespace tessaly {

// "yyyy-MM-dd" of the date, now by default.
std::string getYMDDashDateString(std::optional<DateTime> datetime = std::nullopt);
// "yyyy/MM/dd" of now.
std::string getYMDSlashDateString();
// The locale's numeric date with a four-digit year ("12/14/2026" in "en", "14/12/2026" in "fr").
std::string getLocalizedYMDSlashDateString(const DateTime& date, const std::string& locale);
// The locale's hour and minute, on the locale's clock ("3:07 PM" in "en", "15:07" in "fr").
std::string getLocalizedHmTimeString(const DateTime& date, const std::string& locale);
// The two above, joined by a blank.
std::string getLocalizedYMDHmDateTimeString(const DateTime& date, const std::string& locale);

}  // namespace tessaly
