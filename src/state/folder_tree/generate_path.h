#pragma once

#include <string>
#include <string_view>

#include "model/views/folder_state.h"
#include "state/credentials/view_list.h"

namespace tessaly {

// The folder path of an element whose parent is `parentId`: the names of that folder and of the
// folders above it, root side first, joined by "/" (a "/" inside a name becomes "\"); "" for the
// root, an empty list or an unknown folder, and a leading "/" when the chain ends at a parent
// that is not in the list. Where the parent links loop, the path ends at the folder, or, inside
// a shared vault, goes on from the shared vault's root folder. Never loops.
std::string generatePath(std::string_view parentId, const ViewList<FolderState>& folders);

}  // namespace tessaly
