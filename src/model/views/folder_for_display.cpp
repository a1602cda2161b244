/*
 * Adds element and list item counts, child folder identifiers and a cycle flag to a folder view,
 * and compares folders by value. Rows of the flat list call equals and hashCode through the base
 * class, so a rebuilt folder with the same contents makes an equal row.
 */
#include "model/views/folder_for_display.h"

#include <utility>

#include "core/hash_combine.h"
#include "model/elements/debug_text.h"

namespace tessaly {

// The base is built first and takes its five values out of fields; the members then take the other
// four, so no value is read after being moved.
FolderForDisplay::FolderForDisplay(Fields fields)
    : FolderState({.id = std::move(fields.id),
                   .name = std::move(fields.name),
                   .parentID = std::move(fields.parentID),
                   .isSharedVault = fields.isSharedVault,
                   .deletedAt = std::move(fields.deletedAt)}),
      m_elementCount(fields.elementCount),
      m_listItemCount(fields.listItemCount),
      m_childrenFolderIds(std::move(fields.childrenFolderIds)),
      m_hasCycle(fields.hasCycle)
{
}

bool FolderForDisplay::equals(const CredentialElementState& other) const noexcept
{
    const auto* folder = dynamic_cast<const FolderForDisplay*>(&other);
    // The deletion date takes no part: folders that differ only in it are equal.
    return folder != nullptr && name() == folder->name() && m_hasCycle == folder->m_hasCycle &&
           parentID() == folder->parentID() && id() == folder->id() &&
           isSharedVault() == folder->isSharedVault() &&
           m_elementCount == folder->m_elementCount &&
           m_listItemCount == folder->m_listItemCount &&
           m_childrenFolderIds == folder->m_childrenFolderIds;
}

std::size_t FolderForDisplay::hashCode() const noexcept
{
    // Must cover no field that equals ignores, or equal folders could hash differently. At present
    // both use the same eight.
    return hashValues(std::string_view("FolderForDisplay"), name(), m_hasCycle, parentID(), id(),
                      isSharedVault(), m_elementCount, m_listItemCount, m_childrenFolderIds);
}

std::string FolderForDisplay::toString() const
{
    // Neither the cycle flag nor the deletion date is printed, so two folders that differ only in
    // m_hasCycle are unequal yet give the same text.
    return DebugText("FolderForDisplay(")
        .field("id", id())
        .field("name", name())
        .field("parentID", parentID())
        .field("isSharedVault", isSharedVault())
        .field("elementCount", m_elementCount)
        .field("listItemCount", m_listItemCount)
        .field("childrenFolderIds", m_childrenFolderIds)
        .close();
}

}  // namespace tessaly
