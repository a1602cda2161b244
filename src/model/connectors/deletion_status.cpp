/*
 * Gives each deletion status a lower-case name for text output and an upper-case one for parsing a
 * partner's text. Both tables are indexed by the enumerator's integer value, so a new status needs
 * an entry at the matching position in each; a forgotten last entry still compiles, as an empty
 * name.
 */
#include "model/connectors/deletion_status.h"

#include <cstddef>

#include "model/connectors/enum_lookup.h"

namespace tessaly {
namespace {

// In declaration order.
constexpr std::array<std::string_view, kDeletionStatuses.size()> kStatusNames = {
    "pending", "denied", "canceled", "done", "error"};
// How a partner writes them.
constexpr std::array<std::string_view, kDeletionStatuses.size()> kUpperCaseNames = {
    "PENDING", "DENIED", "CANCELED", "DONE", "ERROR"};

std::string_view upperCaseName(DeletionStatus status)
{
    return kUpperCaseNames.at(static_cast<std::size_t>(status));
}

}  // namespace

std::string_view deletionStatusName(DeletionStatus status)
{
    return kStatusNames.at(static_cast<std::size_t>(status));
}

std::string toString(DeletionStatus status)
{
    return "DeletionStatus." + std::string(deletionStatusName(status));
}

DeletionStatus deletionStatusFromString(std::string_view text)
{
    // "DONE" fails against three names, matches the fourth and gives done.
    return detail::enumFromWireName<DeletionStatus>(text, kDeletionStatuses, upperCaseName);
}

}  // namespace tessaly
