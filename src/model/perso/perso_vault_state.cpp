#include "model/perso/perso_vault_state.h"

#include <unordered_map>

#include "model/perso/perso_state_builder.h"

namespace tessaly {
namespace {

template <class View>
std::vector<std::shared_ptr<const View>> withParent(
    const std::vector<std::shared_ptr<const View>>& views, std::string_view parentID)
{
    std::vector<std::shared_ptr<const View>> found;
    for (const auto& view : views) {
        if (view->parentID() == parentID) {
            found.push_back(view);
        }
    }
    return found;
}

}  // namespace

PersoVaultStateUnlocked::PersoVaultStateUnlocked(Fields fields) : m(std::move(fields)) {}

std::shared_ptr<const PersoVaultStateUnlocked> PersoVaultStateUnlocked::initWithEvents(
    const std::vector<TessalyEvent>& mainLog,
    const std::vector<PersoSharedVaultLog>& sharedVaultLogs)
{
    detail::PersoStateBuilder builder;
    for (const TessalyEvent& event : mainLog) {
        builder.applyEvent(event);
    }
    for (const PersoSharedVaultLog& log : sharedVaultLogs) {
        if (!log.events.empty()) {
            builder.applyShareVaultEvents(log.key, log.events);
        }
    }
    return std::make_shared<const PersoVaultStateUnlocked>(builder.finish());
}

std::vector<std::shared_ptr<const FolderState>> PersoVaultStateUnlocked::listFoldersWithParentID(
    std::string_view parentID) const
{
    return withParent(m.folders, parentID);
}

std::vector<std::shared_ptr<const SecureCodeState>> PersoVaultStateUnlocked::listCodesWithParentID(
    std::string_view parentID) const
{
    return withParent(m.secureCodes, parentID);
}

std::vector<std::shared_ptr<const ConnectorAccountState>>
PersoVaultStateUnlocked::listConnectorAccountsWithParentID(std::string_view parentID) const
{
    return withParent(m.connectorAccounts, parentID);
}

std::vector<std::shared_ptr<const InternetAccountState>>
PersoVaultStateUnlocked::listInternetAccountsWithParentID(std::string_view parentID) const
{
    return withParent(m.internetAccounts, parentID);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(std::string_view folderID) const
{
    std::unordered_set<std::string> alreadyCheckedFolders;
    return hasSharedVaultChild(folderID, alreadyCheckedFolders);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(
    std::string_view folderID, std::unordered_set<std::string>& alreadyCheckedFolders) const
{
    // The children of each folder, read once: the search costs time linear in the folders,
    // however deep or tangled their parent identifiers are.
    std::unordered_map<std::string_view, std::vector<const FolderState*>> children;
    for (const auto& folder : m.folders) {
        children[folder->parentID()].push_back(folder.get());
    }
    alreadyCheckedFolders.emplace(folderID);
    std::vector<std::string_view> toSearch{folderID};
    while (!toSearch.empty()) {
        const std::string_view parent = toSearch.back();
        toSearch.pop_back();
        const auto found = children.find(parent);
        if (found == children.end()) {
            continue;
        }
        for (const FolderState* child : found->second) {
            if (alreadyCheckedFolders.contains(child->id())) {
                continue;
            }
            if (child->isShared()) {
                return true;
            }
            alreadyCheckedFolders.insert(child->id());
            toSearch.push_back(child->id());
        }
    }
    return false;
}

}  // namespace tessaly
