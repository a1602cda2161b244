#pragma once

#include <cstdint>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "core/date_time.h"

namespace tessaly {

// What the rating prompt remembers.
struct AppRatingPrefs {
    std::int64_t nbOpenings = 0;
    DateTime lastRequestDate;
    DateTime firstCheckDate;

    // {"nbOpenings", "lastRequestDate", "firstCheckDate"}, the dates as milliseconds since
    // 1970-01-01 UTC.
    boost::json::object toMap() const;
    // The dates read back as local times.
    static AppRatingPrefs fromMap(const boost::json::object& map);
    // From the install date (the device identifier file's date): one opening per whole day
    // since, both dates the install date.
    static AppRatingPrefs getDefault();

    friend bool operator==(const AppRatingPrefs&, const AppRatingPrefs&) = default;
};

// "APP_RATING"; the default when absent is computed, not stored.
class AppRatingPersistor {
public:
    static QCoro::Task<AppRatingPrefs> get();
    static QCoro::Task<> set(AppRatingPrefs prefs);
};

}  // namespace tessaly
