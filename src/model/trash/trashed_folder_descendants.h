#pragma once

#include <string_view>
#include <vector>

#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"

namespace tessaly {

// The trashed elements that went to the trash together with one folder.
struct TrashedFolderDescendants {
    std::vector<TrashedFolderDTO> folders;
    std::vector<TrashedInternetAccountDTO> internetAccounts;
    std::vector<TrashedSecureCodeDTO> secureCodes;

    // Three empty lists.
    static const TrashedFolderDescendants& empty();

    friend bool operator==(const TrashedFolderDescendants&,
                           const TrashedFolderDescendants&) = default;
};

// The trashed folders, accounts and codes below the trashed folder `folderID` whose deletion date
// equals the folder's (same instant, same UTC or local flag), found by walking down from the folder
// through trashed folders with that date. The first record of `trashedFolders` with `folderID`
// gives the date; none gives the empty result. The folder itself is never in the result.
//
// Order: the folder's matching children in list order, then, level by level, the descendants of
// the folder found last before those of the folders found earlier. Each folder identifier is
// walked once, so a cycle of parent identifiers ends the walk, and a folder met again (the folder
// itself, or a second record of an identifier already found) is neither listed nor walked again.
TrashedFolderDescendants trashedDescendantsDeletedWithFolder(
    std::string_view folderID, const std::vector<TrashedFolderDTO>& trashedFolders,
    const std::vector<TrashedInternetAccountDTO>& trashedInternetAccounts,
    const std::vector<TrashedSecureCodeDTO>& trashedSecureCodes);

}  // namespace tessaly
