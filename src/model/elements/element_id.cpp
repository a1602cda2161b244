/*
 * Splits and builds element identifiers at "/", the mark of an element in a shared vault. stateID
 * joins what the others take apart: 42 and "0_7" give "sv42/0_7", from which parentSharedVaultID
 * returns "42", elementIDInSharedVault "0_7" and vaultRoot "sv42/0_0".
 */
#include "model/elements/element_id.h"

namespace tessaly {

bool ElementIDX::isShared(std::string_view id)
{
    return id.find('/') != std::string_view::npos;
}

std::string ElementIDX::parentSharedVaultID(std::string_view id)
{
    // Without a slash, find gives npos and substr then takes the whole text.
    std::string prefix(id.substr(0, id.find('/')));
    if (const auto sv = prefix.find("sv"); sv != std::string::npos) {
        prefix.erase(sv, 2);
    }
    return prefix;
}

std::string ElementIDX::elementIDInSharedVault(std::string_view id)
{
    const auto slash = id.rfind('/');
    return std::string(slash == std::string_view::npos ? id : id.substr(slash + 1));
}

std::string ElementIDX::vaultRoot(std::string_view id)
{
    const auto slash = id.find('/');
    if (slash == std::string_view::npos) {
        return std::string(rootFolderID);
    }
    std::string root(id.substr(0, slash + 1));
    root += rootFolderID;
    return root;
}

std::string ElementIDX::stateID(std::int64_t sharedVaultId, std::string_view elementId)
{
    std::string id = "sv" + std::to_string(sharedVaultId);
    id += '/';
    id += elementId;
    return id;
}

}  // namespace tessaly
