/*
 * Keeps the rating prompt's counter and two dates as one JSON object under a single global key. A
 * read turns the stored object back into the struct, or computes a default from the install date
 * when nothing is stored; a write replaces the whole object.
 */
#include "platform/settings/app_rating_persistor.h"

#include <chrono>
#include <optional>

#include "core/json_read.h"
#include "platform/files/device_uuid_persistor.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

constexpr const char* kKey = "APP_RATING";

}  // namespace

boost::json::object AppRatingPrefs::toMap() const
{
    // These names must match those fromMap reads, or values already stored can no longer be read.
    return {
        {"nbOpenings", nbOpenings},
        {"lastRequestDate", lastRequestDate.millisecondsSinceEpoch()},
        {"firstCheckDate", firstCheckDate.millisecondsSinceEpoch()},
    };
}

AppRatingPrefs AppRatingPrefs::fromMap(const boost::json::object& map)
{
    // The initialisers go by position, so they must follow the order in which the struct declares
    // its fields.
    return {
        json::read<json::Integer>(map, "nbOpenings"),
        DateTime::fromMillisecondsSinceEpoch(json::read<json::Integer>(map, "lastRequestDate")),
        DateTime::fromMillisecondsSinceEpoch(json::read<json::Integer>(map, "firstCheckDate")),
    };
}

AppRatingPrefs AppRatingPrefs::getDefault()
{
    const DateTime installDate = DeviceUUIDPersistor::getUUIDCreationDate();
    // The cast and the division both drop fractions: an install 50 hours ago gives 50 / 24 = 2
    // openings.
    const auto days = std::chrono::duration_cast<std::chrono::hours>(DateTime::now() - installDate)
                          .count() / 24;
    return {days, installDate, installDate};
}

QCoro::Task<AppRatingPrefs> AppRatingPersistor::get()
{
    auto read = SimpleStorage::get<json::Object>(kKey);
    const std::optional<boost::json::object> stored = co_await read;
    // Until set is called, each read computes this again, so the count grows with the days.
    if (!stored) co_return AppRatingPrefs::getDefault();
    co_return AppRatingPrefs::fromMap(*stored);
}

QCoro::Task<> AppRatingPersistor::set(AppRatingPrefs prefs)
{
    auto write = SimpleStorage::set(kKey, boost::json::value(prefs.toMap()));
    co_await write;
}

}  // namespace tessaly
