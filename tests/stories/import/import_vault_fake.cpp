/*
 * Runs imports against in-memory lists instead of a real vault. An import only queues its creation
 * events; the lists change when the queue is applied, which the fake vault does in its
 * synchronisation step. A test therefore has to synchronise, or apply the queue itself, before it
 * looks for imported elements in the lists. A scoped object swaps the global hooks so that stories
 * reach the fake vault and a scripted save dialog.
 */
#include "import_vault_fake.h"

#include "core/append_whole.h"
#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "stories/import/import_data_helper.h"

namespace tessaly::testing {

std::int64_t ImportVaultLists::import(const std::string& bytes, ImportType type)
{
    // Ids count up from nextId, so a fresh object hands out "0_1", then "0_2"; the counter is
    // shared with the vault's import, which keeps ids distinct across both.
    return importDataHelper(
        bytes, [this](std::vector<TessalyEvent> events) { appendWhole(queue, std::move(events)); }, [this] { return folders; },
        [this] { return "0_" + std::to_string(nextId++); }, type, accounts, codes);
}

void ImportVaultLists::applyQueue()
{
    // Events of other kinds change no list and are dropped with the rest.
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
    // Without this, a second synchronisation would add the same elements again.
    queue.clear();
}

// Walks up the parents recursively: with "A" as 0_1 under 0_0 and "B" as 0_2 under 0_1, "0_2"
// gives "A/B". An id that no folder has gives an empty path.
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

namespace tessaly::testing {

QCoro::Task<std::int64_t> FakeImportExportVault::importDataFromFile(ImportDataHelper importDataHelper)
{
    ImportTarget target;
    // The callbacks hold this, so the vault must outlive the import task.
    target.addEvents = [this](std::vector<TessalyEvent> events) { appendWhole(lists.queue, std::move(events)); };
    target.folders = [this] { return lists.folders; };
    target.nextElementID = [this] { return "0_" + std::to_string(lists.nextId++); };
    target.internetAccounts = lists.accounts;
    target.secureCodes = lists.codes;
    co_return co_await importDataHelper(std::move(target));
}

QCoro::Task<> FakeImportExportVault::syncAfterImport()
{
    ++synchronisations;
    // The attempt is already counted, and the queue stays intact for a later synchronisation.
    if (syncFailure) std::rethrow_exception(syncFailure);
    lists.applyQueue();
    co_return;
}

std::vector<ExportStructure> FakeImportExportVault::generateExport() const
{
    if (exportFailure) std::rethrow_exception(exportFailure);
    return rows;
}

ScopedImportExportVault::ScopedImportExportVault(std::shared_ptr<ImportExportVault> vault)
    : m_saved(importExportHooks())
{
    importExportHooks().currentVault = [vault] { return vault; };
    // Reads savePath at each call, so a test can set it after construction.
    importExportHooks().saveFile = [this](std::string title, std::string name,
                                          std::string extension) -> QCoro::Task<std::optional<std::string>> {
        saveDialogs.push_back(title + "|" + name + "|" + extension);
        co_return std::optional<std::string>(savePath);  // a copy: a member would be moved from
    };
}

ScopedImportExportVault::~ScopedImportExportVault()
{
    // Nested scopes must end in reverse order, since each puts back the hooks it found.
    importExportHooks() = m_saved;
}

}  // namespace tessaly::testing
