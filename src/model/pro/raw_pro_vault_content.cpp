/*
 * Turns the JSON document of a professional vault into typed lists and back, and hands out element
 * identifiers. Reading empties the document into the lists, keeps its frame in lastReadJson,
 * raises the counter and only then repairs duplicates. Writing has two routes, a tree (toJson) and
 * a text made without one (toJsonText), and both take the order of the keys from lastReadJson. The
 * routes must agree, so a key added to the document belongs in kDocumentKeys, fromJson, freshJson
 * and writeJson together.
 */
#include "model/pro/raw_pro_vault_content.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/events/tessaly_event.h"
#include "model/pro/element_index.h"
#include "model/pro/content_lists.h"
#include "model/pro/fix_same_id.h"
#include "model/pro/raw_pro_vault_content_merge_maps.h"

namespace tessaly {

namespace {

// The same keys in the same order as freshJson sets them, so that both ways of writing place the
// keys that were not in the document read alike. fromJson also uses the list to decide which
// values to drop from the frame it keeps.
constexpr std::string_view kDocumentKeys[] = {
    "sharingKeyPair", "signingKeyPair", "shamirTrustedConfigFootprint", "lastElementIndex",
    "devicePasswordBackupPublicKeyList", "creditCardList", "ibanList", "folderList", "secureCodeList",
    "internetAccountList", "connectorAccountList", "passwordHistory", "trashedInternetAccountList",
    "trashedSecureCodeList", "trashedFolderList", "sharedVaultParentMap",
};

// The counter only grows: from 5, the identifiers 3, 9 and 7 leave it at 9. An identifier that is
// not an integer is not skipped here; it ends the read with an exception.
template <class Record>
void raiseToLiveIds(std::int64_t& counter, const std::vector<Record>& records)
{
    for (const Record& record : records) {
        counter = std::max(counter, elementIndexOf(record.id));
    }
}

// The caller says where the identifier is, because a password history entry keeps it in elementID
// and not in id.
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

// A list as json::toValue writes it, one element's tree at a time.
template <class Out, class Element>
void writeList(Out& out, const std::vector<Element>& list)
{
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        // The tree of an element is a temporary, gone before the next one is built, so the extra
        // memory follows the largest element and not the length of the list.
        out.valueAsBoost(json::toValue(list[i]));
    }
    out += ']';
}

}  // namespace

// Runs once with a sink that counts and once with one that writes. Both passes must emit the same
// pieces, so nothing here may depend on which sink it was given.
template <class Out>
void RawProVaultContent::writeJson(Out& out) const
{
    // Callers pass only keys from kDocumentKeys: a key that matches no test falls through to the
    // last line and would be written with the value of the shared vault map.
    const auto writeFresh = [&](std::string_view key) {
        if (key == "sharingKeyPair") return out.valueAsBoost(json::toValue(sharingKeyPair));
        if (key == "signingKeyPair") return out.valueAsBoost(json::toValue(signingKeyPair));
        if (key == "shamirTrustedConfigFootprint") return out.valueAsBoost(json::toValue(shamirTrustedConfigFootprint));
        if (key == "lastElementIndex") return out.integer(lastElementIndex);
        if (key == "devicePasswordBackupPublicKeyList") return writeList(out, devicePasswordBackupPublicKeyList);
        if (key == "creditCardList") return writeList(out, creditCardList);
        if (key == "ibanList") return writeList(out, ibanList);
        if (key == "folderList") return writeList(out, folderList);
        if (key == "secureCodeList") return writeList(out, secureCodeList);
        if (key == "internetAccountList") return writeList(out, internetAccountList);
        if (key == "connectorAccountList") return writeList(out, connectorAccountList);
        if (key == "passwordHistory") return writeList(out, passwordHistory);
        if (key == "trashedInternetAccountList") return writeList(out, trashedInternetAccountList);
        if (key == "trashedSecureCodeList") return writeList(out, trashedSecureCodeList);
        if (key == "trashedFolderList") return writeList(out, trashedFolderList);
        out.valueAsBoost(json::toValue(sharedVaultParentMap));
    };
    const auto isFresh = [](std::string_view key) {
        return std::find(std::begin(kDocumentKeys), std::end(kDocumentKeys), key) != std::end(kDocumentKeys);
    };
    bool first = true;
    // The flag is shared by the two loops below, so the comma is right even when the first loop
    // writes nothing, as for a content built in memory.
    const auto writeKey = [&](std::string_view key) {
        if (!first) out += ',';
        first = false;
        out.string(key);
        out += ':';
    };
    out += '{';
    // The keys read keep their places, the fresh values in them; the other fresh keys follow.
    for (const auto& entry : lastReadJson) {
        const std::string_view key(entry.key().data(), entry.key().size());
        writeKey(key);
        if (isFresh(key)) {
            writeFresh(key);
        } else {
            // A key this content does not know goes out with the value it was read with.
            out.valueAsBoost(entry.value());
        }
    }
    for (const std::string_view key : kDocumentKeys) {
        // Already written by the first loop; without this test the key would stand twice in the
        // text. A document read without signingKeyPair gets that key here, after all the keys it
        // came with.
        if (lastReadJson.contains(key)) continue;
        writeKey(key);
        writeFresh(key);
    }
    out += '}';
}

std::string RawProVaultContent::toJsonText() const
{
    // Counted first: the text of a large vault is written once into a buffer of its size,
    // without a tree of the whole vault.
    json::TextSize size;
    writeJson(size);
    json::TextWriter out(size.size());
    writeJson(out);
    // The writer is given up as an rvalue because it is not used again.
    return std::move(out).take();
}

RawProVaultContent RawProVaultContent::fromJson(boost::json::object object)
{
    RawProVaultContent content;
    content.sharingKeyPair = json::read<json::Record<Base64KeyPair>>(object, "sharingKeyPair");
    // Here, and for the footprint and the shared vault map, an absent key gives an empty optional.
    // The keys read with json::read are required.
    content.signingKeyPair =
        json::readOptional<json::Record<Base64KeyPair>>(object, "signingKeyPair");
    content.shamirTrustedConfigFootprint =
        json::readOptional<json::Text>(object, "shamirTrustedConfigFootprint");
    content.lastElementIndex = json::read<json::TruncatedInteger>(object, "lastElementIndex");
    content.devicePasswordBackupPublicKeyList = content_lists::take<DevicePasswordBackupPublicKey>(
        object, "devicePasswordBackupPublicKeyList");
    content.creditCardList = content_lists::take<CreditCardDTO>(object, "creditCardList");
    content.ibanList = content_lists::take<IbanDTO>(object, "ibanList");
    content.folderList = content_lists::take<FolderDTO>(object, "folderList");
    content.secureCodeList = content_lists::take<SecureCodeDTO>(object, "secureCodeList");
    content.internetAccountList =
        content_lists::take<InternetAccountDTO>(object, "internetAccountList");
    content.connectorAccountList =
        content_lists::take<ConnectorAccountDTO>(object, "connectorAccountList");
    content.passwordHistory = content_lists::take<PasswordHistoryEntry>(object, "passwordHistory");
    content.trashedInternetAccountList =
        content_lists::takeTrash<TrashedInternetAccountDTO>(object, "trashedInternetAccountList");
    content.trashedSecureCodeList =
        content_lists::takeTrash<TrashedSecureCodeDTO>(object, "trashedSecureCodeList");
    content.trashedFolderList =
        content_lists::takeTrash<TrashedFolderDTO>(object, "trashedFolderList");
    content.sharedVaultParentMap =
        json::readOptional<json::MapOf<json::Text>>(object, "sharedVaultParentMap");
    // What is kept of the document is where its keys stand and the values of the keys this
    // content does not hold: all the writing needs, not a second copy of the lists.
    for (const std::string_view key : kDocumentKeys) {
        // Set to null and not erased, because the key has to keep its place:
        // {"x":1,"folderList":[...]} is kept as {"x":1,"folderList":null} and is written back with
        // x first. A key the document lacked is not added, so writing puts it after the others.
        if (boost::json::value* value = object.if_contains(key)) *value = nullptr;
    }
    // Has to follow every read above, since they all draw on the object moved away here.
    content.lastReadJson = std::move(object);

    // The counter must stand above every identifier the document holds, trashed elements and
    // password histories included: a new element taking a trashed element's identifier would
    // destroy the trashed record on deletion and mix the two password histories. It is raised
    // before the repair so that the identifiers the repair hands out are fresh too.
    std::int64_t counter = std::max<std::int64_t>(content.lastElementIndex, 0);
    // A negative stored counter has been taken as 0 just above. With a stored 12 and a trashed
    // element "15", these passes end at 15 and the next identifier handed out is "16".
    raiseToLiveIds(counter, content.secureCodeList);
    raiseToLiveIds(counter, content.internetAccountList);
    raiseToLiveIds(counter, content.connectorAccountList);
    raiseToLiveIds(counter, content.folderList);
    raiseToLiveIds(counter, content.ibanList);
    raiseToLiveIds(counter, content.creditCardList);
    const auto idOf = [](const auto& record) -> const std::string& { return record.id; };
    // Trash and history use the tolerant pass: a text that is no integer is stepped over and the
    // document still opens.
    raiseToOtherIds(counter, content.trashedInternetAccountList, idOf);
    raiseToOtherIds(counter, content.trashedSecureCodeList, idOf);
    raiseToOtherIds(counter, content.trashedFolderList, idOf);
    raiseToOtherIds(
        counter, content.passwordHistory,
        [](const PasswordHistoryEntry& entry) -> const std::string& { return entry.elementID; });
    // Must be stored before the repairs run, because nextElementID advances this member and not
    // the local variable.
    content.lastElementIndex = counter;

    const ElementIdSource newId = [&content] { return content.nextElementID(); };
    // Both repairs draw from the one counter, so an identifier given to a secure code cannot be
    // given again to an account. Swapping the two calls would change which numbers each list
    // receives.
    content.secureCodeList = fixSameIdInSecureCodeList(std::move(content.secureCodeList), newId);
    content.internetAccountList =
        fixSameIdInInternetAccountList(std::move(content.internetAccountList), newId);
    return content;
}

// Sets every key, those of empty optionals included, so that each null left in lastReadJson by
// fromJson is covered when the two objects are merged.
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

// Builds a full tree and then a merged copy of it; toJsonText gives the same document without that
// cost.
boost::json::object RawProVaultContent::toJson() const
{
    return rawProVaultContentMergeMaps(lastReadJson, freshJson());
}

// The counter stays at 0, so the first element gets "1". lastReadJson stays empty too, so the
// first document takes its keys in the order of kDocumentKeys.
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

// Changes capacity only, never content. The lists may still move in memory, so a reference to one
// of their elements must not be kept across this call.
void RawProVaultContent::reserveForCreations(std::span<const TessalyEvent> events)
{
    std::size_t accounts = 0;
    std::size_t codes = 0;
    std::size_t folders = 0;
    for (const TessalyEvent& event : events) {
        switch (event.kind()) {
        case EventKind::createInternetAccount: ++accounts; break;
        case EventKind::createSecureCode: ++codes; break;
        case EventKind::createFolder: ++folders; break;
        default: break;
        }
    }
    const auto makeRoom = [](auto& list, std::size_t more) {
        // Never below the doubling push_back would do: a run of one creation after another must not
        // move the list each time.
        if (list.size() + more > list.capacity()) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
    };
    makeRoom(internetAccountList, accounts);
    // The history gets as much room as the accounts, one place for each account to be created.
    makeRoom(passwordHistory, accounts);
    makeRoom(secureCodeList, codes);
    makeRoom(folderList, folders);
}

std::string RawProVaultContent::nextElementID()
{
    // The counter holds the last identifier handed out, not the next one, so it is advanced before
    // it is read: 41 becomes 42 and "42" is returned.
    ++lastElementIndex;
    return std::to_string(lastElementIndex);
}

}  // namespace tessaly
