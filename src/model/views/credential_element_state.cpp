/*
 * Gives credential views their common data and the default equality, hash and debug text. Equality
 * and hash both rest on the object's address, and a kind that compares by value has to override
 * the two together, as FolderForDisplay and EmptyListElementState do.
 */
#include "model/views/credential_element_state.h"

#include <functional>
#include <utility>

#include "model/elements/debug_text.h"

namespace tessaly {

CredentialElementState::CredentialElementState(std::string id, std::string name,
                                               std::string parentID,
                                               std::optional<DateTime> deletedAt,
                                               bool isOneElementSharedVault)
    : m_id(std::move(id)),
      m_name(std::move(name)),
      m_parentID(std::move(parentID)),
      m_deletedAt(std::move(deletedAt)),
      m_isOneElementSharedVault(isOneElementSharedVault)
{
}

bool CredentialElementState::equals(const CredentialElementState& other) const noexcept
{
    // Even a copy with the same contents differs from its source.
    return this == &other;
}

std::size_t CredentialElementState::hashCode() const noexcept
{
    return std::hash<const void*>{}(this);
}

std::string CredentialElementState::toString() const
{
    // isShared is worked out from the identifier: "a/b" gives true, "ab" gives false.
    return DebugText("CredentialElement{")
        .field("name", m_name)
        .field("id", m_id)
        .field("parentID", m_parentID)
        .field("isShared", isShared())
        .close('}');
}

}  // namespace tessaly
