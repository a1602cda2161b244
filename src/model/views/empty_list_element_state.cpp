/*
 * Gives the empty-folder placeholder equality by value in place of the inherited identity, so a
 * rebuilt list can have placeholders equal to the earlier ones.
 */
#include "model/views/empty_list_element_state.h"

#include <utility>

#include "core/hash_combine.h"

namespace tessaly {

EmptyListElementState::EmptyListElementState(std::string id, std::string name,
                                             std::string parentID, bool isOneElementSharedVault)
    : CredentialElementState(std::move(id), std::move(name), std::move(parentID), std::nullopt,
                             isOneElementSharedVault)
{
}

bool EmptyListElementState::equals(const CredentialElementState& other) const noexcept
{
    // The cast gives null for another kind of view, which makes the result false. Placeholders
    // with the same texts and flag are equal even when they stand under different folders.
    const auto* empty = dynamic_cast<const EmptyListElementState*>(&other);
    return empty != nullptr && parentID() == empty->parentID() && name() == empty->name() &&
           id() == empty->id() && isOneElementSharedVault() == empty->isOneElementSharedVault();
}

std::size_t EmptyListElementState::hashCode() const noexcept
{
    // Hashes what equals compares; the leading text sets this kind apart from others with the same
    // values.
    return hashValues(std::string_view("EmptyListElementState"), parentID(), name(), id(),
                      isOneElementSharedVault());
}

std::string EmptyListElementState::toString() const
{
    return "EmptyListElementState";
}

}  // namespace tessaly
