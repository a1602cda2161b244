#include "model/perso/perso_vault_state.h"

#include "model/perso/perso_state_builder.h"
#include "model/queries/credential_queries.h"

namespace tessaly {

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
    return elementsWithParentID(m.folders, parentID);
}

std::vector<std::shared_ptr<const SecureCodeState>> PersoVaultStateUnlocked::listCodesWithParentID(
    std::string_view parentID) const
{
    return elementsWithParentID(m.secureCodes, parentID);
}

std::vector<std::shared_ptr<const ConnectorAccountState>>
PersoVaultStateUnlocked::listConnectorAccountsWithParentID(std::string_view parentID) const
{
    return elementsWithParentID(m.connectorAccounts, parentID);
}

std::vector<std::shared_ptr<const InternetAccountState>>
PersoVaultStateUnlocked::listInternetAccountsWithParentID(std::string_view parentID) const
{
    return elementsWithParentID(m.internetAccounts, parentID);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(std::string_view folderID) const
{
    std::unordered_set<std::string> alreadyCheckedFolders;
    return hasSharedVaultChild(folderID, alreadyCheckedFolders);
}

bool PersoVaultStateUnlocked::hasSharedVaultChild(
    std::string_view folderID, std::unordered_set<std::string>& alreadyCheckedFolders) const
{
    return hasSharedVaultBelow(m.folders, folderID, alreadyCheckedFolders);
}

}  // namespace tessaly
