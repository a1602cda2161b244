#include "stories/import/import_export_vault.h"

#include "core/state_error.h"
#include "core/unimplemented_error.h"
#include "state/vaults/current_vault.h"

namespace tessaly {

namespace {

std::shared_ptr<ImportExportVault> currentVaultOrchestrator()
{
    const auto current = currentVault().value();
    if (!current) throw StateError("No current vault");
    if (current->isPro) throw UnimplementedError("Import and export of a professional vault");
    throw UnimplementedError("Import and export of a personal vault");
}

}  // namespace

ImportExportHooks& importExportHooks()
{
    static ImportExportHooks hooks{.currentVault = currentVaultOrchestrator, .saveFile = {}};
    return hooks;
}

}  // namespace tessaly
