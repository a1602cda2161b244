/*
 * Keeps, per vault, one sealed record of the changes a deactivation dropped. The record goes from
 * struct to JSON text to sealed text on the way in, and back through the same steps on the way
 * out. Reading leaves it in place, so the caller calls forget once the user has been told.
 */
#include "platform/settings/changes_lost_at_deactivation_persistor.h"

#include <utility>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "core/json_read.h"
#include "platform/protection/user_protection.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string changesLostKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "CHANGES_LOST_AT_DEACTIVATION");
}

}  // namespace

QCoro::Task<> ChangesLostAtDeactivationPersistor::keep(std::int64_t index, ChangesLostAtDeactivation lost)
{
    boost::json::array names;
    for (std::string& name : lost.elementNames) names.emplace_back(std::move(name));
    // Three changes to two elements give {"changes": 3, "elementNames": [two names]}: the count is
    // stored apart because it can differ from the number of names.
    const boost::json::object record{{"changes", static_cast<std::uint64_t>(lost.changes)},
                                     {"elementNames", std::move(names)}};
    // Sealing comes before the store is touched, so when it raises, an earlier record stays as it
    // was.
    std::string sealed = co_await protectValue(boost::json::serialize(record));
    co_await SimpleStorage::set(changesLostKey(index), boost::json::value(std::move(sealed)));
}

QCoro::Task<std::optional<ChangesLostAtDeactivation>> ChangesLostAtDeactivationPersistor::read(std::int64_t index)
{
    std::optional<std::string> sealed = co_await SimpleStorage::get<json::Text>(changesLostKey(index));
    // An absent record returns before the protection is called.
    if (!sealed) co_return std::nullopt;
    const std::string text = co_await unprotectValue(std::move(*sealed));
    const boost::json::object record = json::parseObject(text);
    ChangesLostAtDeactivation lost;
    lost.changes = static_cast<std::size_t>(json::read<json::Integer>(record, "changes"));
    lost.elementNames = json::read<json::ListOf<json::Text>>(record, "elementNames");
    co_return lost;
}

QCoro::Task<> ChangesLostAtDeactivationPersistor::forget(std::int64_t index)
{
    // Storing nothing removes the key, so the next read finds no record.
    co_await SimpleStorage::set(changesLostKey(index), std::nullopt);
}

}  // namespace tessaly
