#include "import_vault_fake.h"

#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "stories/import/import_data_helper.h"

namespace tessaly::testing {

std::int64_t ImportVaultLists::import(const std::string& bytes, ImportType type)
{
    return importDataHelper(
        bytes, [this](TessalyEvent event) { queue.push_back(std::move(event)); }, [this] { return folders; },
        [this] { return "0_" + std::to_string(nextId++); }, type, accounts, codes);
}

void ImportVaultLists::applyQueue()
{
    for (const TessalyEvent& event : queue) {
        if (const auto* folder = event.getIf<FolderCreationEvent>()) {
            folders.push_back(std::make_shared<const FolderState>(
                FolderState::Fields{.id = folder->elId(), .name = folder->name(), .parentID = folder->parentID()}));
        } else if (const auto* account = event.getIf<InternetAccountCreationEvent>()) {
            accounts.push_back(std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
                .id = account->elId(), .name = account->name(), .parentID = account->parentID(), .urls = account->urls(),
                .login = account->login(), .password = account->pwd(), .note = account->note(), .totp = account->totp()}));
        } else if (const auto* code = event.getIf<SecureCodeCreationEvent>()) {
            codes.push_back(std::make_shared<const SecureCodeState>(SecureCodeState::Fields{
                .id = code->elId(), .name = code->name(), .parentID = code->parentID(), .code = code->code(), .note = code->note()}));
        }
    }
    queue.clear();
}

std::string ImportVaultLists::pathOf(const std::string& parentId) const
{
    for (const auto& folder : folders) {
        if (folder->id() != parentId) continue;
        if (folder->parentID() == "0_0") return folder->name();
        return pathOf(folder->parentID()) + "/" + folder->name();
    }
    return "";
}

}  // namespace tessaly::testing
