/*
 * Builds folder views from a folder record or from another view. Both ways go through the one
 * constructor, which hands the common fields to the base class and keeps only the shared-vault
 * flag itself.
 */
#include "model/views/folder_state.h"

#include <utility>

#include "model/elements/folder_dto.h"

namespace tessaly {

FolderState::FolderState(Fields fields)
    : CredentialElementState(std::move(fields.id), std::move(fields.name),
                             std::move(fields.parentID), std::move(fields.deletedAt), false),
      m_isSharedVault(fields.isSharedVault)
{
}

FolderState FolderState::fromDTO(const FolderDTO& folder)
{
    return FolderState({.id = folder.id,
                        .name = folder.name,
                        .parentID = folder.parentID,
                        .isSharedVault = folder.isSharedVault});
}

// An empty string is still a change and replaces the old value; only an absent one keeps it.
// Called on a derived view, this gives back a plain folder without the derived fields.
FolderState FolderState::copyWith(Changes changes) const
{
    return FolderState({.id = std::move(changes.id).value_or(id()),
                        .name = std::move(changes.name).value_or(name()),
                        .parentID = std::move(changes.parentID).value_or(parentID()),
                        .isSharedVault = m_isSharedVault,
                        .deletedAt = deletedAt()});
}

}  // namespace tessaly
