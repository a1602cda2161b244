/*
 * Puts the orchestrators of personal and professional vaults behind one interface for the import
 * and export stories. A caller asks the hooks for the current vault; the default hook looks up its
 * kind and index and wraps the matching orchestrator in a new adapter, which forwards the calls.
 * The adapter shares ownership of that orchestrator, so it stays with the vault it was made for
 * even if another becomes current.
 */
#include "stories/import/import_export_vault.h"

#include <utility>

#include "core/state_error.h"
#include "model/views/unlocked_vault_elements.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_orchestrator.h"

namespace tessaly {

namespace {

// A null state answers false and is tested before either list is read; one card or one IBAN is
// enough for true.
bool holdsPaymentMethods(const UnlockedVaultElements* state)
{
    return state && (!state->creditCards().empty() || !state->ibans().empty());
}

// A personal vault: its orchestrator's import and export methods; export is always allowed.
class PersoImportExportVault final : public ImportExportVault {
public:
    explicit PersoImportExportVault(std::shared_ptr<PersoVaultOrchestrator> orchestrator)
        : m_orchestrator(std::move(orchestrator))
    {
    }

    bool isPro() const override { return false; }
    bool allowedToExport() const override { return true; }
    // Not a coroutine itself: it hands back the orchestrator's own task. Keep the adapter until
    // that task ends, since its member is what holds the orchestrator here.
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper importDataHelper) override
    {
        return m_orchestrator->importDataFromFile(std::move(importDataHelper));
    }
    QCoro::Task<> syncAfterImport() override { return m_orchestrator->syncAfterImport(); }
    // Unsent events stay in the encrypted data file.
    bool hasUnsentEvents() const override { return false; }
    std::vector<ExportStructure> generateExport() const override { return m_orchestrator->generateExport(); }
    bool hasPaymentMethods() const override { return holdsPaymentMethods(m_orchestrator->unlockedState().get()); }

private:
    std::shared_ptr<PersoVaultOrchestrator> m_orchestrator;
};

// A professional vault: export as its organisation allows.
class ProImportExportVault final : public ImportExportVault {
public:
    explicit ProImportExportVault(std::shared_ptr<ProVaultOrchestrator> orchestrator)
        : m_orchestrator(std::move(orchestrator))
    {
    }

    bool isPro() const override { return true; }
    bool allowedToExport() const override { return m_orchestrator->allowedToExport(); }
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper importDataHelper) override
    {
        return m_orchestrator->importDataFromFile(std::move(importDataHelper));
    }
    QCoro::Task<> syncAfterImport() override { return m_orchestrator->syncAfterImport(); }
    bool hasUnsentEvents() const override { return m_orchestrator->hasUnsentEvents(); }
    std::vector<ExportStructure> generateExport() const override { return m_orchestrator->generateExport(); }
    bool hasPaymentMethods() const override { return holdsPaymentMethods(m_orchestrator->unlockedState().get()); }

private:
    std::shared_ptr<ProVaultOrchestrator> m_orchestrator;
};

std::shared_ptr<ImportExportVault> currentVaultOrchestrator()
{
    // Read once, so that the null test, the kind and the index all concern the same vault.
    const auto current = currentVault().value();
    if (!current) throw StateError("No current vault");
    if (current->isPro) {
        auto orchestrator = proVault<ProVaultOrchestrator>(current->index);
        // Raised here so that no adapter is ever made around a null orchestrator, which its
        // methods use untested.
        if (!orchestrator) throw StateError("No professional vault at the current index");
        return std::make_shared<ProImportExportVault>(std::move(orchestrator));
    }
    auto orchestrator = personalVault<PersoVaultOrchestrator>(current->index);
    if (!orchestrator) throw StateError("No personal vault at the current index");
    return std::make_shared<PersoImportExportVault>(std::move(orchestrator));
}

}  // namespace

ImportExportHooks& importExportHooks()
{
    // One object for the whole process, built on the first call: a member replaced through the
    // reference changes it for later callers. `saveFile` starts empty, and calling an empty
    // std::function throws, so test it first.
    static ImportExportHooks hooks{.currentVault = currentVaultOrchestrator, .saveFile = {}};
    return hooks;
}

}  // namespace tessaly
