#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/pro/access_level.h"
#include "state/folder_tree/ordered_id_set.h"

namespace tessaly {

class CredentialElementState;
class Subscriber;

// What the picker rules read of the current vault.
struct PickerContext {
    // Every folder of the vault, shared vaults' folders and roots included.
    std::vector<std::string> folderIds;
    // The user's access level on an element; owner outside shared vaults.
    std::function<AccessLevel(const std::string& id)> accessLevel;
    // The folder holds a shared vault or a shared element at any depth (false when unknown).
    std::function<bool(const std::string& folderId)> holdsSharedElement;
};

// The folders a picker must refuse as the target of the items, moved (isRestore false) or
// restored from the trash: the union of each item's restricted folders, in item order. A shared
// vault never goes inside another one; an element of a shared vault leaves it only by its owner
// and comes back from the trash only into it; nothing enters a shared vault without write access.
OrderedIdSet unusableFoldersForPicker(bool isRestore,
                                      const std::vector<std::shared_ptr<const CredentialElementState>>& items,
                                      const PickerContext& context);

// The same over the current vault's folder list and rights; with a subscriber the picker
// follows the folder list.
OrderedIdSet useUnusableFoldersForPicker(bool isRestore,
                                         const std::vector<std::shared_ptr<const CredentialElementState>>& items,
                                         Subscriber* subscriber);

}  // namespace tessaly
