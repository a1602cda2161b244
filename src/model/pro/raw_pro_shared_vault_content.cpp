/*
 * Reads, writes and summarises the decrypted content of one shared vault. Reading fills the lists,
 * keeps the source object for the next write, then repairs the history and the duplicate
 * identifiers, in that order. Writing lays the current lists over the kept object. The two
 * summaries at the end only read the lists, one for the password statistics and one for the
 * reduced view given to the server.
 */
#include "model/pro/raw_pro_shared_vault_content.h"

#include <algorithm>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/safe_uri.h"
#include "model/pro/content_lists.h"
#include "model/pro/fix_same_id.h"
#include "model/pro/raw_pro_vault_content_merge_maps.h"

namespace tessaly {

namespace {

// Contents written before password histories existed.
void addMissingHistory(RawProSharedVaultContent& content)
{
    // A fixed date instead of the current time, so reading the same content twice gives equal
    // entries.
    const DateTime repairDate = DateTime::local(2023, 7, 12);
    std::vector<PasswordHistoryEntry> inserted;
    for (const InternetAccountDTO& account : content.internetAccountList) {
        // Identifier and password must both match. An account "5" whose history holds only an
        // older password still gets an entry for its current one.
        const auto matches = [&](const PasswordHistoryEntry& entry) {
            return entry.elementID == account.id && entry.password == account.password;
        };
        if (std::none_of(content.passwordHistory.begin(), content.passwordHistory.end(), matches) &&
            std::none_of(inserted.begin(), inserted.end(), matches)) {
            inserted.push_back({account.id, account.password, repairDate});
        }
    }
    // Each entry goes in front of the ones before it.
    content.passwordHistory.insert(content.passwordHistory.begin(), inserted.rbegin(),
                                   inserted.rend());
}

}  // namespace

RawProSharedVaultContent RawProSharedVaultContent::empty(bool isOneElementVault)
{
    RawProSharedVaultContent content;
    content.isOneElementVault = isOneElementVault;
    return content;
}

RawProSharedVaultContent RawProSharedVaultContent::fromJson(boost::json::object object)
{
    RawProSharedVaultContent content;
    // Must be read before the identifier repair, which draws its new numbers from this counter.
    content.lastElementID = json::read<json::TruncatedInteger>(object, "lastElementID");
    content.folderList = content_lists::read<FolderDTO>(object, "folderList");
    content.internetAccountList =
        content_lists::read<InternetAccountDTO>(object, "internetAccountList");
    content.connectorAccountList =
        content_lists::read<ConnectorAccountDTO>(object, "connectorAccountList");
    content.secureCodeList = content_lists::read<SecureCodeDTO>(object, "secureCodeList");
    content.passwordHistory = content_lists::read<PasswordHistoryEntry>(object, "passwordHistory");
    content.isOneElementVault = json::readOptional<json::Boolean>(object, "isOneElementVault");
    content.trashedInternetAccountList =
        content_lists::readTrash<TrashedInternetAccountDTO>(object, "trashedInternetAccountList");
    content.trashedSecureCodeList =
        content_lists::readTrash<TrashedSecureCodeDTO>(object, "trashedSecureCodeList");
    content.trashedFolderList =
        content_lists::readTrash<TrashedFolderDTO>(object, "trashedFolderList");
    content.deletedAt = json::readOptional<json::Date>(object, "deletedAt");
    // The object is given away here, so every read from it has to come earlier.
    content.lastReadJson = std::move(object);

    addMissingHistory(content);
    // After the history repair: entries stay under the identifiers they were recorded with.
    const ElementIdSource newId = [&content] { return content.nextElementID(); };
    content.secureCodeList = fixSameIdInSecureCodeList(std::move(content.secureCodeList), newId);
    content.internetAccountList =
        fixSameIdInInternetAccountList(std::move(content.internetAccountList), newId);
    return content;
}

boost::json::object RawProSharedVaultContent::toJson() const
{
    boost::json::object out;
    // Matches the number of keys set below; a new key should raise it too.
    out.reserve(11);
    out["lastElementID"] = lastElementID;
    out["folderList"] = json::toValue(folderList);
    out["internetAccountList"] = json::toValue(internetAccountList);
    out["connectorAccountList"] = json::toValue(connectorAccountList);
    out["secureCodeList"] = json::toValue(secureCodeList);
    out["passwordHistory"] = json::toValue(passwordHistory);
    out["isOneElementVault"] = json::toValue(isOneElementVault);
    out["trashedInternetAccountList"] = json::toValue(trashedInternetAccountList);
    out["trashedSecureCodeList"] = json::toValue(trashedSecureCodeList);
    out["trashedFolderList"] = json::toValue(trashedFolderList);
    out["deletedAt"] = json::toValue(deletedAt);
    // The kept object forms the base, so a content that was never read from JSON is laid over an
    // empty one.
    return rawProVaultContentMergeMaps(lastReadJson, out);
}

std::string RawProSharedVaultContent::nextElementID()
{
    // Raised before use, so a new content starts at "1" and the stored number is the last one
    // handed out, not the next free one.
    ++lastElementID;
    return std::to_string(lastElementID);
}

VaultStats RawProSharedVaultContent::getStats(const PasswordOccurrences& passwordOccurrences) const
{
    // Secure codes enter the statistics only as a number; the accounts are passed whole.
    return computeVaultStats(internetAccountList, static_cast<std::int64_t>(secureCodeList.size()),
                             passwordOccurrences);
}

SharedVaultContentDetails RawProSharedVaultContent::getContentDetailsForServerView() const
{
    SharedVaultContentDetails details;
    details.accounts.reserve(connectorAccountList.size() + internetAccountList.size());
    for (const ConnectorAccountDTO& account : connectorAccountList) {
        // A connector account has a single address, wrapped here in a list of one to fit the
        // common shape, and no login is given for it.
        details.accounts.push_back(
            {account.id, {urlWithouSensitiveData(account.url)}, account.name, std::nullopt});
    }
    for (const InternetAccountDTO& account : internetAccountList) {
        std::vector<std::string> urls;
        urls.reserve(account.urls.size());
        // Each address is reduced on its own, so the list keeps its length and order. The password
        // is never copied into the details.
        for (const std::string& url : account.urls) {
            urls.push_back(urlWithouSensitiveData(url));
        }
        details.accounts.push_back({account.id, std::move(urls), account.name, account.login});
    }
    details.codes.reserve(secureCodeList.size());
    for (const SecureCodeDTO& code : secureCodeList) {
        // Only the identifier and the name of a code leave the content, not its other fields.
        details.codes.push_back({code.id, code.name});
    }
    return details;
}

}  // namespace tessaly
