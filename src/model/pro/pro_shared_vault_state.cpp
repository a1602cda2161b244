/*
 * Builds the displayed state of one shared vault from its decrypted content. Each record is
 * copied, its identifier and parent are prefixed, and the copy goes into the live lists or, once
 * the shared vault has a deletion date, into the trash lists. The content itself is left
 * untouched, and the finished fields are moved into the state in one step.
 */
#include "model/pro/pro_shared_vault_state.h"

#include <utility>

#include "model/elements/element_id.h"
#include "model/pro/raw_pro_shared_vault_content.h"

namespace tessaly {

namespace {

// Holds the shared vault's number and applies its prefix. With number 12, element "7" under "0_0"
// becomes "sv12/7" under "sv12/0_0", which is the identifier of the shared vault's root folder, so
// top-level elements hang below that root without special handling.
class Prefixer {
public:
    explicit Prefixer(std::int64_t sharedVaultId) : m_sharedVaultId(sharedVaultId) {}

    std::string operator()(const std::string& id) const
    {
        return ElementIDX::stateID(m_sharedVaultId, id);
    }

    // The record with identifier and parent prefixed, every other field as stored.
    template <class Record>
    Record placed(Record record) const
    {
        // The record was taken by value, so the stored content keeps its short identifiers. Both
        // members must change together, or a child would no longer find its parent.
        record.id = (*this)(record.id);
        record.parentID = (*this)(record.parentID);
        return record;
    }

    template <class Trashed>
    std::vector<Trashed> trash(const std::vector<Trashed>& records) const
    {
        std::vector<Trashed> out;
        out.reserve(records.size());
        for (const Trashed& record : records) {
            out.push_back(placed(record));
        }
        return out;
    }

    template <class View, class Record>
    std::vector<std::shared_ptr<const View>> views(const std::vector<Record>& records) const
    {
        std::vector<std::shared_ptr<const View>> out;
        out.reserve(records.size());
        for (const Record& record : records) {
            out.push_back(std::make_shared<const View>(View::fromDTO(placed(record))));
        }
        return out;
    }

private:
    std::int64_t m_sharedVaultId;
};

}  // namespace

ProSharedVaultState::ProSharedVaultState(Fields fields) : m(std::move(fields)) {}

ProSharedVaultState ProSharedVaultState::fromRawContent(
    std::int64_t sharedVaultId, const RawProSharedVaultContent& content, const std::string& name,
    AccessLevel accessLevel, const std::optional<std::string>& parentFolderId)
{
    const Prefixer prefixed(sharedVaultId);
    const std::string rootId = prefixed(std::string(ElementIDX::rootFolderID));

    // Elements trashed one by one inside the shared vault come first. They are listed whether or
    // not the shared vault itself is in the trash.
    Fields fields;
    fields.isOneElementVault = content.isOneElementVault.value_or(false);
    fields.isTrashed = content.deletedAt.has_value();
    fields.accessLevel = accessLevel;
    fields.trashedInternetAccounts = prefixed.trash(content.trashedInternetAccountList);
    fields.trashedSecureCodes = prefixed.trash(content.trashedSecureCodeList);
    fields.trashedFolders = prefixed.trash(content.trashedFolderList);

    if (content.deletedAt) {
        // The shared vault stands in a folder of the professional vault, whose identifier
        // takes no prefix.
        const std::string trashParent =
            parentFolderId.value_or(std::string(ElementIDX::rootFolderID));
        const DateTime& deletedAt = *content.deletedAt;
        // The single element takes the place of the shared vault in the trash, so no root entry is
        // made. Its prefixed parent is overwritten with the unprefixed folder, since the root it
        // would point to is not listed.
        if (fields.isOneElementVault) {
            if (!content.internetAccountList.empty()) {
                auto single = TrashedInternetAccountDTO::fromLive(
                    prefixed.placed(content.internetAccountList.front()), deletedAt, true);
                single.parentID = trashParent;
                // Assignment, not an append: accounts trashed earlier inside this shared vault
                // give way to the single one.
                fields.trashedInternetAccounts = {std::move(single)};
            }
            if (!content.secureCodeList.empty()) {
                auto single = TrashedSecureCodeDTO::fromLive(
                    prefixed.placed(content.secureCodeList.front()), deletedAt, true);
                single.parentID = trashParent;
                fields.trashedSecureCodes = {std::move(single)};
            }
        } else {
            // Only the root entry takes the outer folder as parent. The folders, accounts and
            // codes below keep their prefixed parents and so hang from this entry, for example
            // "sv12/7" under "sv12/0_0".
            fields.trashedFolders.push_back({rootId, name, trashParent, deletedAt, true});
            for (const FolderDTO& folder : content.folderList) {
                fields.trashedFolders.push_back(
                    TrashedFolderDTO::fromLive(prefixed.placed(folder), deletedAt));
            }
            for (const InternetAccountDTO& account : content.internetAccountList) {
                fields.trashedInternetAccounts.push_back(
                    TrashedInternetAccountDTO::fromLive(prefixed.placed(account), deletedAt));
            }
            for (const SecureCodeDTO& code : content.secureCodeList) {
                fields.trashedSecureCodes.push_back(
                    TrashedSecureCodeDTO::fromLive(prefixed.placed(code), deletedAt));
            }
        }
    }

    // Built for a trashed or one-element shared vault too; whoever merges the states decides
    // whether to show it. The parent is the plain "0_0" of the professional vault, and the real
    // folder is set during that merge.
    fields.rootFolder = std::make_shared<const FolderState>(
        FolderState::Fields{.id = rootId,
                            .name = name,
                            .parentID = std::string(ElementIDX::rootFolderID),
                            .isSharedVault = true});

    // A trashed shared vault keeps these lists empty, so code that merges them needs no test of
    // its own to keep its elements out of the live tree.
    if (!content.deletedAt) {
        fields.folders = prefixed.views<FolderState>(content.folderList);
        fields.internetAccounts = prefixed.views<InternetAccountState>(content.internetAccountList);
        fields.connectorAccounts =
            prefixed.views<ConnectorAccountState>(content.connectorAccountList);
        fields.secureCodes = prefixed.views<SecureCodeState>(content.secureCodeList);
    }
    return ProSharedVaultState(std::move(fields));
}

}  // namespace tessaly
