/*
 * Answers which folders, codes and accounts of an open vault lie directly under a given parent.
 * Each lookup passes its own list to the same query, so they all match alike.
 */
#include "model/views/unlocked_vault_elements.h"

#include "model/queries/credential_queries.h"

namespace tessaly {

// Elements of deeper folders are not included; to walk a subtree, call again with each folder's
// identifier. The result holds shared pointers, so it stays usable after the vault state is gone.
std::vector<std::shared_ptr<const FolderState>> UnlockedVaultElements::listFoldersWithParentID(
    std::string_view parentID) const
{
    return elementsWithParentID(m_lists.folders, parentID);
}

std::vector<std::shared_ptr<const SecureCodeState>> UnlockedVaultElements::listCodesWithParentID(
    std::string_view parentID) const
{
    return elementsWithParentID(m_lists.secureCodes, parentID);
}

std::vector<std::shared_ptr<const ConnectorAccountState>> UnlockedVaultElements::listConnectorAccountsWithParentID(
    std::string_view parentID) const
{
    return elementsWithParentID(m_lists.connectorAccounts, parentID);
}

std::vector<std::shared_ptr<const InternetAccountState>> UnlockedVaultElements::listInternetAccountsWithParentID(
    std::string_view parentID) const
{
    return elementsWithParentID(m_lists.internetAccounts, parentID);
}

}  // namespace tessaly
