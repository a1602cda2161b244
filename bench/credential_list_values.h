#pragma once

#include "state/credentials/element_lists.h"
#include "state/folder_tree/folder_trees.h"

namespace tessaly::bench {

// Every derived value of the credential list exists before the vault opens, as in the app, so an
// open pays for keeping them current as the user's does.
inline void deriveCredentialListValues()
{
    filteredCredentials();
    filteredTrash();
    flatFolderListState();
    loginSuggestionsState();
    warningBadgeState();
}

}  // namespace tessaly::bench
