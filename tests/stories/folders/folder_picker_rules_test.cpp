/*
 * Checks which folders the picker refuses when elements are moved or restored. A fixed set of
 * folders, access levels and a shared-element marker forms the context, and each table row gives a
 * selection with the folders that should remain on offer. The rules return the refused folders, so
 * a helper turns the answer round before it is compared.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "stories/folders/folder_picker_rules.h"

namespace tessaly {
namespace {

using Items = std::vector<std::shared_ptr<const CredentialElementState>>;

// The vault's own folders A > B > C and D; shared vault s1 (the user is editor), s2 (reader),
// s3 (owner). D holds a shared element somewhere below it.
const std::vector<std::string> kFolders = {"0_0", "A", "B", "C", "D", "s1/0_0", "s1/X", "s2/0_0", "s2/Y", "s3/0_0"};

// The access level depends on the prefix of the identifier alone. Identifiers under s3 and those
// of the vault itself have no branch of their own and fall through to owner.
PickerContext context()
{
    return {.folderIds = kFolders,
            .accessLevel =
                [](const std::string& id) {
                    if (id.starts_with("s1/")) return AccessLevel(AccessLevel::EditorAccess);
                    if (id.starts_with("s2/")) return AccessLevel(AccessLevel::ReaderAccess);
                    return AccessLevel(AccessLevel::OwnerAccess);
                },
            .holdsSharedElement = [](const std::string& id) { return id == "D"; }};
}

// The table gives A both B and C as children although C lies under B, so the list stands for
// everything below the folder and not just the level beneath it.
std::shared_ptr<const CredentialElementState> folder(std::string id, std::string parent,
                                                     std::vector<std::string> children = {}, bool isSharedVault = false)
{
    return std::make_shared<const FolderForDisplay>(FolderForDisplay::Fields{.id = std::move(id),
                                                                             .parentID = std::move(parent),
                                                                             .isSharedVault = isSharedVault,
                                                                             .childrenFolderIds = std::move(children)});
}

// The last flag marks an account that is a shared vault by itself: its identifier carries the
// shared vault's prefix while its parent can be a folder of the user's own vault.
std::shared_ptr<const CredentialElementState> account(std::string id, std::string parent, bool alone = false)
{
    return std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
        .id = std::move(id), .parentID = std::move(parent), .isOneElementSharedVault = alone});
}

// The folders the picker still offers.
std::vector<std::string> usable(bool isRestore, const Items& items)
{
    // The result keeps the order of the folder list, so the expected lists in the table must
    // follow that order too.
    const OrderedIdSet unusable = unusableFoldersForPicker(isRestore, items, context());
    std::vector<std::string> offered;
    for (const auto& id : kFolders) {
        if (!unusable.contains(id)) offered.push_back(id);
    }
    return offered;
}

struct PickerCase {
    const char* what;
    bool isRestore;
    Items items;
    std::vector<std::string> usable;
};

TEST(FolderPickerRules, Table)
{
    // Refusals add up. For A, the rules remove 0_0 as parent, A itself, B and C below it, and the
    // reader's s2 folders, which leaves D, s1 and s3. In the mixed selection, the vault account
    // alone could go to many places, but the editor's account can go to s1/0_0 alone, so that is
    // all that remains. Moving s1/a refuses its parent s1/X, while restoring it offers that folder
    // again.
    const std::vector<PickerCase> cases = {
        {"a vault folder: not into itself, its parent or below it, nor where the user cannot write",
         false,
         {folder("A", "0_0", {"B", "C"})},
         {"D", "s1/0_0", "s1/X", "s3/0_0"}},
        {"a vault folder holding a shared element stays out of shared vaults",
         false,
         {folder("D", "0_0")},
         {"A", "B", "C"}},
        {"a shared vault never goes into another one",
         false,
         {folder("s3/0_0", "0_0", {}, true)},
         {"A", "B", "C", "D"}},
        {"a one-element shared vault neither", false, {account("s3/one", "A", true)}, {"0_0", "B", "C", "D"}},
        {"a reader moves nothing", false, {account("s2/a", "s2/Y")}, {}},
        {"an editor moves only inside the shared vault", false, {account("s1/a", "s1/X")}, {"s1/0_0"}},
        {"an owner moves anywhere the user can write",
         false,
         {account("s3/a", "s3/0_0")},
         {"0_0", "A", "B", "C", "D", "s1/0_0", "s1/X"}},
        {"a vault account", false, {account("acc", "B")}, {"0_0", "A", "C", "D", "s1/0_0", "s1/X", "s3/0_0"}},
        {"a selection: one item's refusal is enough",
         false,
         {account("acc", "A"), account("s1/a", "s1/X")},
         {"s1/0_0"}},
        {"an empty selection", false, {}, kFolders},
        {"restoring a shared element: only into its shared vault, its old parent included",
         true,
         {account("s1/a", "s1/X")},
         {"s1/0_0", "s1/X"}},
        {"restoring a one-element shared vault: outside shared vaults",
         true,
         {account("s3/one", "A", true)},
         {"0_0", "A", "B", "C", "D"}},
        {"restoring a vault account: among the vault's own folders, rights aside",
         true,
         {account("acc", "A")},
         {"0_0", "A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(usable(c.isRestore, c.items), c.usable);
    }
}

}  // namespace
}  // namespace tessaly
