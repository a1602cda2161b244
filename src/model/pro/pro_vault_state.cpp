/*
 * Merges a professional vault's own content with the states of its shared vaults into one
 * immutable set of lists. The vault's own records are turned into views first, then the shared
 * ones are appended, with their parents moved where the parent map or the one-element rule asks
 * for it. Views that need no change are shared by pointer, the others are copied. The folder
 * search then runs over the merged list.
 */
#include "model/pro/pro_vault_state.h"

#include "model/queries/credential_queries.h"

#include <utility>

#include "model/elements/element_id.h"
#include "model/pro/ordered_text_map.h"
#include "model/pro/pro_shared_vault_state.h"
#include "model/pro/raw_pro_vault_content.h"

namespace tessaly {

namespace {

// Identifiers stay as stored: the vault's own elements carry no prefix, which keeps them apart
// from shared ones such as "sv12/7".
template <class View, class Record>
std::vector<std::shared_ptr<const View>> viewsOf(const std::vector<Record>& records)
{
    std::vector<std::shared_ptr<const View>> out;
    out.reserve(records.size());
    for (const Record& record : records) {
        out.push_back(std::make_shared<const View>(View::fromDTO(record)));
    }
    return out;
}

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Keeps a pointer into the content, so it must not outlive it; rebuild uses it only as a local.
// Without a parent map each lookup gives null, which callers read as "0_0".
class SharedVaultPlacement {
public:
    explicit SharedVaultPlacement(const RawProVaultContent& content)
        : m_map(content.sharedVaultParentMap ? &*content.sharedVaultParentMap : nullptr)
    {
    }

    // The folder the map names for the shared vault of `id` ("sv12/..." gives the entry "12").
    const std::string* folderOf(const std::string& id) const
    {
        return m_map != nullptr ? findIn(*m_map, ElementIDX::parentSharedVaultID(id)) : nullptr;
    }

private:
    const OrderedTextMap* m_map;
};

// A one-element shared vault shows its element in the folder where the shared vault stands.
template <class View>
void appendSharedElements(std::vector<std::shared_ptr<const View>>& to,
                          const std::vector<std::shared_ptr<const View>>& elements,
                          bool isOneElementVault, const SharedVaultPlacement& placement)
{
    for (const auto& element : elements) {
        // The common case: the view already has the right flag and parent, so the pointer is
        // reused without a copy.
        if (!isOneElementVault && !element->isOneElementSharedVault()) {
            to.push_back(element);
            continue;
        }
        // Reached in an ordinary shared vault only by an element that still carries the
        // one-element flag. It keeps its parent and just loses the flag.
        std::string parent = element->parentID();
        if (isOneElementVault) {
            // The element's own prefixed identifier is enough to find the entry: "sv12/7" looks up
            // "12". With no entry, the element stands at "0_0".
            const std::string* folder = placement.folderOf(element->id());
            parent = folder != nullptr ? *folder : std::string(ElementIDX::rootFolderID);
        }
        typename View::Changes changes;
        // The flag follows the shared vault, not what the element had stored.
        changes.isOneElementSharedVault = isOneElementVault;
        changes.parentID = std::move(parent);
        to.push_back(std::make_shared<const View>(element->copyWith(std::move(changes))));
    }
}

}  // namespace

ProVaultStateUnlocked::ProVaultStateUnlocked(Fields fields) : UnlockedVaultElements(std::move(fields)) {}

std::shared_ptr<const ProVaultStateUnlocked> ProVaultStateUnlocked::rebuild(
    const RawProVaultContent& content, const std::vector<ProSharedVaultState>& sharedVaults)
{
    const SharedVaultPlacement placement(content);
    Fields fields;
    // Cards and IBANs come from the vault's own content alone; shared vaults add none.
    fields.creditCards = content.creditCardList;
    fields.ibans = content.ibanList;

    fields.folders = viewsOf<FolderState>(content.folderList);
    // Roots and inner folders take two passes so that all roots come before any inner folder. With
    // own folder "4" and shared vaults 12 and 15, the order is "4", "sv12/0_0", "sv15/0_0", then
    // the folders of 12, then those of 15.
    for (const ProSharedVaultState& sharedVault : sharedVaults) {
        if (sharedVault.isOneElementVault() || sharedVault.isTrashed()) {
            continue;
        }
        const auto& root = sharedVault.rootFolder();
        if (const std::string* folder = placement.folderOf(root->id())) {
            // The root belongs to an immutable state, so moving it means a copy with another
            // parent. Its identifier stays, and its children still find it.
            fields.folders.push_back(
                std::make_shared<const FolderState>(root->copyWith({.parentID = *folder})));
        } else {
            fields.folders.push_back(root);
        }
    }
    for (const ProSharedVaultState& sharedVault : sharedVaults) {
        // Trashed shared vaults need no test here, because fromRawContent leaves their folder list
        // empty.
        if (!sharedVault.isOneElementVault()) {
            append(fields.folders, sharedVault.folders());
        }
    }

    fields.secureCodes = viewsOf<SecureCodeState>(content.secureCodeList);
    fields.internetAccounts = viewsOf<InternetAccountState>(content.internetAccountList);
    fields.connectorAccounts = viewsOf<ConnectorAccountState>(content.connectorAccountList);
    for (const ProSharedVaultState& sharedVault : sharedVaults) {
        const bool single = sharedVault.isOneElementVault();
        appendSharedElements(fields.secureCodes, sharedVault.secureCodes(), single, placement);
        appendSharedElements(fields.internetAccounts, sharedVault.internetAccounts(), single,
                             placement);
        appendSharedElements(fields.connectorAccounts, sharedVault.connectorAccounts(), single,
                             placement);
    }

    fields.trashedInternetAccounts = content.trashedInternetAccountList;
    fields.trashedSecureCodes = content.trashedSecureCodeList;
    fields.trashedFolders = content.trashedFolderList;
    for (const ProSharedVaultState& sharedVault : sharedVaults) {
        // For a user who is not the owner, a trashed shared vault therefore shows nowhere: its
        // live lists are empty and its trash is skipped.
        if (sharedVault.accessLevel().isOwner()) {
            append(fields.trashedInternetAccounts, sharedVault.trashedInternetAccounts());
            append(fields.trashedSecureCodes, sharedVault.trashedSecureCodes());
            append(fields.trashedFolders, sharedVault.trashedFolders());
        }
    }
    return std::make_shared<const ProVaultStateUnlocked>(std::move(fields));
}

bool ProVaultStateUnlocked::hasSharedVaultChild(std::string_view folderID) const
{
    // A fresh set for each question, so one answer cannot depend on an earlier search.
    std::unordered_set<std::string> alreadyCheckedFolders;
    return hasSharedVaultChild(folderID, alreadyCheckedFolders);
}

bool ProVaultStateUnlocked::hasSharedVaultChild(
    std::string_view folderID, std::unordered_set<std::string>& alreadyCheckedFolders) const
{
    // Searches the merged folders, where shared roots already stand under their mapped parents.
    // The set belongs to the caller and keeps its entries after the call.
    return hasSharedVaultBelow(folders(), folderID, alreadyCheckedFolders);
}

}  // namespace tessaly
