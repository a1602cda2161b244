#include <exception>
#include <functional>
#include <typeinfo>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "core/error_reporter_interface.h"
#include "model/elements/element_id.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/strength/detailed_strength.h"
#include "state/credentials/credential_filter.h"
#include "state/folder_tree/folder_tree.h"

namespace tessaly {

// Builds a tree in one pass over each input list, with one table lookup per item.
class FolderTreeBuilder {
public:
    FolderTreeBuilder(const CredentialFilter& filter,
                      const std::unordered_set<std::string>& forceRootAttachmentIds)
        : m_filter(filter), m_forced(forceRootAttachmentIds)
    {
        add(FolderTree::initRoot());
        m_root = m_entries.front().node;
    }

    void addFolders(const ViewList<FolderState>& folders)
    {
        for (const auto& folder : folders) {
            // Nothing takes the root's place.
            if (folder->id() == ElementIDX::rootFolderID) continue;
            add(FolderTree::initFolder(*folder));
        }
    }

    // Where each credential goes is read in list order, along the views as they were made;
    // they are then placed in name order without reading them again, so that each folder's
    // list is sorted as it fills.
    void addCredentials(const CredentialNameOrder& order)
    {
        const CredentialFilter& f = m_filter;
        const bool noKindFilter = !f.showInternetAccounts() && !f.showSecureCodes() &&
                                  !f.showVeryWeakPasswords() && !f.showWeakPasswords() &&
                                  !f.showAccountsWithTotp();
        const bool withConnectors =
            (noKindFilter || f.showInternetAccounts()) && !f.showAccountsWithTotp();
        const bool withCodes = noKindFilter || f.showSecureCodes();
        const bool withAccounts = noKindFilter || f.showInternetAccounts();
        const std::vector<FolderTree::Credential>& listed = order.listed();
        std::vector<FolderTree*> targets(listed.size(), nullptr);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const CredentialElementState& credential = *listed[i];
            const std::type_info& kind = typeid(credential);
            bool shown = false;
            if (kind == typeid(InternetAccountState)) {
                const auto& account = static_cast<const InternetAccountState&>(credential);
                shown = withAccounts && passesStrength(account) &&
                        (!f.showAccountsWithTotp() || account.totp());
            } else if (kind == typeid(SecureCodeState)) {
                shown = withCodes;
            } else if (kind == typeid(ConnectorAccountState)) {
                shown = withConnectors;
            }
            if (shown) targets[i] = placeOf(credential);
        }
        for (const std::size_t i : order.order()) {
            if (targets[i]) targets[i]->m_credentials.push_back(&listed[i]);
        }
    }

    void attachFolders()
    {
        for (Entry& entry : m_entries) {
            FolderTree* node = entry.node;
            if (node == m_root) continue;
            if (m_filter.showSharedItems() &&
                !(node->m_inSharedVault || node->hasAtLeastOneSharedElement())) {
                continue;
            }
            if (m_filter.showUnsharedItems() &&
                (node->m_inSharedVault || !node->hasAtLeastOneNonSharedElement())) {
                continue;
            }
            FolderTree* parent = parentOf(*node);
            // A shared vault's root folder whose parent is unknown falls back on itself, and a
            // fallback may close a loop through folders attached earlier.
            if (isAtOrBelow(parent, node)) parent = m_root;
            node->m_attachedTo = parent;
            parent->m_subfolders.push_back(std::move(entry.owner));
        }
        for (const Entry& entry : m_entries) entry.node->sortSubfolders();
    }

    // With filters set, the folders left empty go.
    std::unique_ptr<FolderTree> takeRoot(std::shared_ptr<const CredentialNameOrder> credentials)
    {
        std::unique_ptr<FolderTree> root = std::move(m_entries.front().owner);
        root->m_credentialOwner = std::move(credentials);
        if (m_filter.hasFilters()) root->pruneEmptySubfolders();
        return root;
    }

private:
    struct Entry {
        std::unique_ptr<FolderTree> owner;
        FolderTree* node;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    // A later node with an identifier already in the table takes the earlier one's place.
    void add(std::unique_ptr<FolderTree> node)
    {
        FolderTree* raw = node.get();
        const auto [found, inserted] = m_index.try_emplace(raw->m_id, m_entries.size());
        if (inserted) {
            m_entries.push_back(Entry{std::move(node), raw});
        } else {
            m_entries[found->second] = Entry{std::move(node), raw};
        }
    }

    FolderTree* find(std::string_view id) const
    {
        const auto found = m_index.find(id);
        return found == m_index.end() ? nullptr : m_entries[found->second].node;
    }

    // The node of the identifier, else the root folder of its shared vault, else the root.
    FolderTree* fallbackChain(std::string_view parentId, std::string_view ownId) const
    {
        if (FolderTree* parent = find(parentId)) return parent;
        if (FolderTree* vaultRoot = find(ElementIDX::vaultRoot(ownId))) return vaultRoot;
        return m_root;
    }

    bool passesStrength(const InternetAccountState& account) const
    {
        const bool weak = m_filter.showWeakPasswords();
        const bool veryWeak = m_filter.showVeryWeakPasswords();
        if (!weak && !veryWeak) return true;
        const auto& strength = account.strength();
        if (!strength) return false;
        return (weak && strength->agg == AggStrength::orange) ||
               (veryWeak && strength->agg == AggStrength::red);
    }

    // The node the credential goes in, or null when it is not shown.
    FolderTree* placeOf(const CredentialElementState& credential) const
    {
        if (m_filter.hideRootElements() && credential.parentID() == ElementIDX::rootFolderID) {
            return nullptr;
        }
        const bool sharedOnly = m_filter.showSharedItems() && !m_filter.showUnsharedItems();
        const bool unsharedOnly = m_filter.showUnsharedItems() && !m_filter.showSharedItems();
        if ((sharedOnly && !credential.isShared()) || (unsharedOnly && credential.isShared())) {
            return nullptr;
        }
        return m_forced.contains(credential.id()) ? m_root
                                                  : fallbackChain(credential.parentID(), credential.id());
    }

    FolderTree* parentOf(FolderTree& node) const
    {
        if (m_forced.contains(node.m_id)) return m_root;
        node.m_inCycle = wouldCreateCycle(node);
        if (node.m_inCycle) {
            // Named by its identifier: a folder's name is the user's data.
            errorReporter().reportException(std::make_exception_ptr(FolderCycleException(node.m_id)),
                                            "buildFilteredFolderTree");
            FolderTree* vaultRoot = find(ElementIDX::vaultRoot(node.m_id));
            return vaultRoot ? vaultRoot : m_root;
        }
        return fallbackChain(node.m_parentId, node.m_id);
    }

    // Following the parent links from the node's parent reaches the node itself or loops.
    bool wouldCreateCycle(const FolderTree& node) const
    {
        std::unordered_set<std::string_view> visited;
        std::string_view current = node.m_parentId;
        while (true) {
            if (current == ElementIDX::rootFolderID) return false;
            const FolderTree* next = find(current);
            if (!next) return false;
            if (current == node.m_id || !visited.insert(current).second) return true;
            current = next->m_parentId;
        }
    }

    // Attachments so far form a forest, so this walk ends.
    static bool isAtOrBelow(const FolderTree* candidate, const FolderTree* node)
    {
        for (const FolderTree* at = candidate; at; at = at->m_attachedTo) {
            if (at == node) return true;
        }
        return false;
    }

    const CredentialFilter& m_filter;
    const std::unordered_set<std::string>& m_forced;
    std::vector<Entry> m_entries;
    // Open addressing: every credential looks up its folder here.
    boost::unordered_flat_map<std::string, std::size_t, Hash, std::equal_to<>> m_index;
    FolderTree* m_root = nullptr;
};

std::unique_ptr<FolderTree> buildFilteredFolderTree(
    std::shared_ptr<const CredentialNameOrder> credentials, const CredentialFilter& filter,
    const ViewList<FolderState>& folders,
    const std::unordered_set<std::string>& forceRootAttachmentIds)
{
    FolderTreeBuilder builder(filter, forceRootAttachmentIds);
    builder.addFolders(folders);
    builder.addCredentials(*credentials);
    builder.attachFolders();
    return builder.takeRoot(std::move(credentials));
}

std::unique_ptr<FolderTree> buildFilteredFolderTree(
    const ViewList<ConnectorAccountState>& connectorAccounts, const CredentialFilter& filter,
    const ViewList<FolderState>& folders, const ViewList<InternetAccountState>& internetAccounts,
    const ViewList<SecureCodeState>& secureCodes,
    const std::unordered_set<std::string>& forceRootAttachmentIds)
{
    return buildFilteredFolderTree(
        std::make_shared<const CredentialNameOrder>(connectorAccounts, secureCodes, internetAccounts),
        filter, folders, forceRootAttachmentIds);
}

}  // namespace tessaly
