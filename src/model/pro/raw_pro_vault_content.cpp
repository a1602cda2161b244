#include "model/pro/raw_pro_vault_content.h"

#include <algorithm>

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/pro/element_index.h"
#include "model/pro/content_lists.h"
#include "model/pro/fix_same_id.h"
#include "model/pro/raw_pro_vault_content_merge_maps.h"

namespace tessaly {

namespace {

template <class Record>
void raiseToLiveIds(std::int64_t& counter, const std::vector<Record>& records)
{
    for (const Record& record : records) {
        counter = std::max(counter, elementIndexOf(record.id));
    }
}

template <class Record, class Id>
void raiseToOtherIds(std::int64_t& counter, const std::vector<Record>& records, Id idOf)
{
    for (const Record& record : records) {
        // Only live identifiers must be integers; anything else here cannot collide.
        if (const auto index = parseElementIndex(idOf(record))) {
            counter = std::max(counter, *index);
        }
    }
}

}  // namespace

RawProVaultContent RawProVaultContent::fromJson(const boost::json::object& object)
{
    RawProVaultContent content;
    content.sharingKeyPair = json::read<json::Record<Base64KeyPair>>(object, "sharingKeyPair");
    content.signingKeyPair =
        json::readOptional<json::Record<Base64KeyPair>>(object, "signingKeyPair");
    content.shamirTrustedConfigFootprint =
        json::readOptional<json::Text>(object, "shamirTrustedConfigFootprint");
    content.lastElementIndex = json::read<json::TruncatedInteger>(object, "lastElementIndex");
    content.devicePasswordBackupPublicKeyList = content_lists::read<DevicePasswordBackupPublicKey>(
        object, "devicePasswordBackupPublicKeyList");
    content.creditCardList = content_lists::read<CreditCardDTO>(object, "creditCardList");
    content.ibanList = content_lists::read<IbanDTO>(object, "ibanList");
    content.folderList = content_lists::read<FolderDTO>(object, "folderList");
    content.secureCodeList = content_lists::read<SecureCodeDTO>(object, "secureCodeList");
    content.internetAccountList =
        content_lists::read<InternetAccountDTO>(object, "internetAccountList");
    content.connectorAccountList =
        content_lists::read<ConnectorAccountDTO>(object, "connectorAccountList");
    content.passwordHistory = content_lists::read<PasswordHistoryEntry>(object, "passwordHistory");
    content.trashedInternetAccountList =
        content_lists::readTrash<TrashedInternetAccountDTO>(object, "trashedInternetAccountList");
    content.trashedSecureCodeList =
        content_lists::readTrash<TrashedSecureCodeDTO>(object, "trashedSecureCodeList");
    content.trashedFolderList =
        content_lists::readTrash<TrashedFolderDTO>(object, "trashedFolderList");
    content.sharedVaultParentMap =
        json::readOptional<json::MapOf<json::Text>>(object, "sharedVaultParentMap");
    content.lastReadJson = object;

    // The counter must stand above every identifier the document holds, trashed elements and
    // password histories included: a new element taking a trashed element's identifier would
    // destroy the trashed record on deletion and mix the two password histories. It is raised
    // before the repair so that the identifiers the repair hands out are fresh too.
    std::int64_t counter = std::max<std::int64_t>(content.lastElementIndex, 0);
    raiseToLiveIds(counter, content.secureCodeList);
    raiseToLiveIds(counter, content.internetAccountList);
    raiseToLiveIds(counter, content.connectorAccountList);
    raiseToLiveIds(counter, content.folderList);
    raiseToLiveIds(counter, content.ibanList);
    raiseToLiveIds(counter, content.creditCardList);
    const auto idOf = [](const auto& record) -> const std::string& { return record.id; };
    raiseToOtherIds(counter, content.trashedInternetAccountList, idOf);
    raiseToOtherIds(counter, content.trashedSecureCodeList, idOf);
    raiseToOtherIds(counter, content.trashedFolderList, idOf);
    raiseToOtherIds(
        counter, content.passwordHistory,
        [](const PasswordHistoryEntry& entry) -> const std::string& { return entry.elementID; });
    content.lastElementIndex = counter;

    const ElementIdSource newId = [&content] { return content.nextElementID(); };
    content.secureCodeList = fixSameIdInSecureCodeList(content.secureCodeList, newId);
    content.internetAccountList =
        fixSameIdInInternetAccountList(content.internetAccountList, newId);
    return content;
}

boost::json::object RawProVaultContent::freshJson() const
{
    boost::json::object out;
    out.reserve(16);
    out["sharingKeyPair"] = json::toValue(sharingKeyPair);
    out["signingKeyPair"] = json::toValue(signingKeyPair);
    out["shamirTrustedConfigFootprint"] = json::toValue(shamirTrustedConfigFootprint);
    out["lastElementIndex"] = lastElementIndex;
    out["devicePasswordBackupPublicKeyList"] = json::toValue(devicePasswordBackupPublicKeyList);
    out["creditCardList"] = json::toValue(creditCardList);
    out["ibanList"] = json::toValue(ibanList);
    out["folderList"] = json::toValue(folderList);
    out["secureCodeList"] = json::toValue(secureCodeList);
    out["internetAccountList"] = json::toValue(internetAccountList);
    out["connectorAccountList"] = json::toValue(connectorAccountList);
    out["passwordHistory"] = json::toValue(passwordHistory);
    out["trashedInternetAccountList"] = json::toValue(trashedInternetAccountList);
    out["trashedSecureCodeList"] = json::toValue(trashedSecureCodeList);
    out["trashedFolderList"] = json::toValue(trashedFolderList);
    out["sharedVaultParentMap"] = json::toValue(sharedVaultParentMap);
    return out;
}

boost::json::object RawProVaultContent::toJson() const
{
    return rawProVaultContentMergeMaps(lastReadJson, freshJson());
}

RawProVaultContent RawProVaultContent::empty(std::string deviceId,
                                             std::string devicePasswordBackupPublicKey,
                                             Base64KeyPair sharingKeyPair,
                                             Base64KeyPair signingKeyPair)
{
    RawProVaultContent content;
    content.sharingKeyPair = std::move(sharingKeyPair);
    content.signingKeyPair = std::move(signingKeyPair);
    content.devicePasswordBackupPublicKeyList.push_back(
        {std::move(deviceId), std::move(devicePasswordBackupPublicKey)});
    // So that the first document holds {} under this key, not null.
    content.sharedVaultParentMap.emplace();
    return content;
}

std::string RawProVaultContent::nextElementID()
{
    ++lastElementIndex;
    return std::to_string(lastElementIndex);
}

}  // namespace tessaly
