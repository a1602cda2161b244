// PersoImportExportMethods: import files into the queue, and the vault's export rows.
#include <new>
#include <utility>

#include "core/append_whole.h"
#include "core/error_reporter_interface.h"
#include "model/elements/element_id.h"
#include "state/folder_tree/generate_path.h"
#include "vaults/perso/perso_vault_orchestrator.h"

namespace tessaly {

namespace {

// Whether an element of the state goes into the export: personal ones, and those of shared
// vaults I own.
bool exportable(const std::string& id, const PersoSharedVaultMap& sharedVaults)
{
    if (!ElementIDX::isShared(id)) return true;
    const auto sharedVault = sharedVaults.find(ElementIDX::parentSharedVaultID(id));
    // A vault absent from the map counts as not owned, so its elements stay out of the export.
    return sharedVault && sharedVault->myAccessLevel() == AccessLevel::OwnerAccess;
}

}  // namespace

QCoro::Task<std::int64_t> PersoVaultOrchestrator::importDataFromFile(ImportDataHelper importDataHelper)
{
    // Held across the co_await, since the lambdas below capture a bare this.
    const auto alive = keepAlive();
    const auto state = requireUnlockedState();
    ImportTarget target;
    target.addEvents = [this](std::vector<TessalyEvent> events) { appendWhole(content().eventQueue, std::move(events)); };
    // Read afresh at each call, since the state can change while the helper runs; a vault locked
    // meanwhile gives an empty list. The accounts and codes below are those held when the import
    // started.
    target.folders = [this] {
        const auto now = unlockedState();
        return now ? now->folders() : std::vector<std::shared_ptr<const FolderState>>{};
    };
    target.nextElementID = [this] { return _nextElementID(); };
    target.internetAccounts = state->internetAccounts();
    target.secureCodes = state->secureCodes();
    const std::int64_t imported = co_await importDataHelper(std::move(target));
    // Queued, the events are imported: a state that memory could not hold now is built by the
    // synchronisation that follows.
    try {
        // Only a failed allocation is swallowed: any other exception reaches the caller although
        // the events are already queued.
        _rebuildFullState();
    } catch (const std::bad_alloc&) {
        errorReporter().reportException(std::current_exception(), "importDataFromFile");
    }
    co_return imported;
}

QCoro::Task<> PersoVaultOrchestrator::syncAfterImport()
{
    const auto alive = keepAlive();
    co_await launchDeviceSynchro();
    // Rebuilt after the exchange, so that the state takes in what it changed in the log; if the
    // exchange throws, this line is not reached.
    _rebuildFullState();
}

std::vector<ExportStructure> PersoVaultOrchestrator::generateExport() const
{
    const auto state = requireUnlockedState();
    const PersoSharedVaultMap& sharedVaults = session().sharedVaults;
    const auto& folders = state->folders();
    std::vector<ExportStructure> rows;
    for (const auto& account : state->internetAccounts()) {
        if (!exportable(account->id(), sharedVaults)) continue;
        std::vector<std::string> urls;
        for (const std::string& url : account->urls()) {
            // Blank entries are dropped: a list of x, blank, y is exported as x, y.
            if (!url.empty()) urls.push_back(url);
        }
        // Values meet the fields of ExportStructure by position, and most are plain strings, so
        // swapping two would still compile and fill the wrong columns. An absent note or key
        // becomes an empty string.
        rows.push_back({account->name(), std::move(urls), account->login(), account->password(),
                        account->note().value_or(""), generatePath(account->parentID(), folders),
                        account->totp() ? account->totp()->withLinkForm().toOtpauthUrl() : std::string()});
    }
    for (const auto& code : state->secureCodes()) {
        if (!exportable(code->id(), sharedVaults)) continue;
        // The code itself goes in the password field, and the closing true sets isSecureCode.
        rows.push_back({code->name(), {}, "", code->code(), code->note().value_or(""),
                        generatePath(code->parentID(), folders), "", true});
    }
    for (const auto& connector : state->connectorAccounts()) {
        if (!exportable(connector->id(), sharedVaults)) continue;
        // The single address is kept even when blank, unlike an account's, and isSecureCode stays
        // at its default of false.
        rows.push_back({connector->name(), {connector->url()}, connector->login(), connector->password(),
                        connector->note().value_or(""), generatePath(connector->parentID(), folders), ""});
    }
    return rows;
}

}  // namespace tessaly
