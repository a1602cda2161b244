// ProImportExportMethods: import files into the queue, and the vault's export rows.
#include "vaults/pro/pro_vault_orchestrator.h"

#include <new>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "state/folder_tree/generate_path.h"

namespace tessaly {

// Lends the helper callbacks into this orchestrator, so what it reads from the file is queued as
// ordinary events here. The number returned is the helper's own count. The account and code lists
// are handed over once, as they stood before the import, while folders and identifiers are asked
// for at each call.
QCoro::Task<std::int64_t> ProVaultOrchestrator::importDataFromFile(ImportDataHelper importDataHelper)
{
    // Holds the orchestrator while the helper is suspended, since the callbacks below capture a
    // bare `this`.
    const auto alive = self();
    const auto state = unlockedState();
    if (!state) throw StateError("An import needs an unlocked vault");
    ImportTarget target;
    target.addEvents = [this](std::vector<TessalyEvent> events) { addEvents(std::move(events)); };
    target.folders = [this] {
        // The vault may be locked again by the time the helper asks; it then gets an empty list
        // instead of a null state being read.
        const auto now = unlockedState();
        return now ? now->folders() : std::vector<std::shared_ptr<const FolderState>>{};
    };
    target.nextElementID = [this] { return session().content.nextElementID(); };
    target.internetAccounts = state->internetAccounts();
    target.secureCodes = state->secureCodes();
    const std::int64_t imported = co_await importDataHelper(std::move(target));
    // Queued, the events are imported: a state that memory could not hold now is built by the
    // synchronisation that follows.
    try {
        recomputePasswordOccurenceMap();
        rebuildFullState();
    } catch (const std::bad_alloc&) {
        // Reported and not rethrown, so the caller still receives the count of an import whose
        // events are already queued.
        errorReporter().reportException(std::current_exception(), "importDataFromFile");
    }
    co_return imported;
}

QCoro::Task<> ProVaultOrchestrator::syncAfterImport()
{
    const auto alive = self();
    QCoro::Task<> synchro = _launchProVaultSynchro(ProSynchroOptions());
    // The rows stay queued when the server does not take them: shown, a second import of the
    // file finds them.
    co_await rebuildAfter(std::move(synchro));
}

std::vector<ExportStructure> ProVaultOrchestrator::exportRows(
    const std::vector<InternetAccountDTO>& accounts, const std::vector<SecureCodeDTO>& codes,
    const std::function<std::string(const std::string&)>& folderOf) const
{
    std::vector<ExportStructure> rows;
    for (const InternetAccountDTO& account : accounts) {
        std::vector<std::string> urls;
        for (const std::string& url : account.urls) {
            // Empty addresses are dropped, so an account holding only such entries exports an
            // empty list.
            if (!url.empty()) urls.push_back(url);
        }
        rows.push_back({account.name, std::move(urls), account.login, account.password, account.note.value_or(""),
                        folderOf(account.parentID), account.totpV2 ? account.totpV2->withLinkForm().toOtpauthUrl() : std::string()});
    }
    for (const SecureCodeDTO& code : codes) {
        // The secret code takes the place an account's password has, and the closing `true`, left
        // out for accounts, marks the row as a code.
        rows.push_back({code.name, {}, "", code.code, code.note.value_or(""), folderOf(code.parentID), "", true});
    }
    return rows;
}

// The vault's own rows come first, then those of each shared vault. Folder paths are resolved
// against the unlocked state, the rows themselves against the raw content.
std::vector<ExportStructure> ProVaultOrchestrator::generateExport() const
{
    const auto state = unlockedState();
    if (!state) throw StateError("An export needs an unlocked vault");
    const RawProVaultContent& held = content();
    const auto& folders = state->folders();
    std::vector<ExportStructure> rows = exportRows(
        held.internetAccountList, held.secureCodeList,
        [&](const std::string& parent) { return generatePath(parent, folders); });
    for (const auto& [id, vault] : session().sharedVaults) {
        // Content of a shared vault held with any other access level stays out of the export.
        if (vault->accessLevel() != AccessLevel::OwnerAccess) continue;
        const RawProSharedVaultContent& shared = vault->content();
        // Parents inside a shared vault are relative to it, while the state's folders carry the
        // vault's prefix: parent "3_4" in shared vault 12 is looked up as "sv12/3_4".
        const std::string prefix = "sv" + std::to_string(id) + "/";
        std::string placedIn = "0_0";
        if (held.sharedVaultParentMap) {
            if (const std::string* found = findIn(*held.sharedVaultParentMap, std::to_string(id))) placedIn = *found;
        }
        const bool single = shared.isOneElementVault.value_or(false);
        std::vector<ExportStructure> sharedRows =
            exportRows(shared.internetAccountList, shared.secureCodeList, [&](const std::string& parent) {
                // A one-element vault ignores the parent stored in its row and exports under the
                // folder the vault itself is placed in, or "0_0" when no placement is recorded.
                return generatePath(single ? placedIn : prefix + parent, folders);
            });
        rows.insert(rows.end(), sharedRows.begin(), sharedRows.end());
    }
    return rows;
}

}  // namespace tessaly
