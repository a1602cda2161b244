#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "vaults/perso/export_rows.h"
#include "vaults/perso/import_into_queue.h"

namespace tessaly {

// What the import and export stories ask of the current vault's orchestrator.
class ImportExportVault {
public:
    virtual ~ImportExportVault() = default;

    virtual bool isPro() const = 0;
    // A personal vault always may; a professional one as its organisation allows.
    virtual bool allowedToExport() const = 0;
    // Runs the import helper over the unlocked vault: its events are queued, nothing is
    // synchronised; answers how many elements it created.
    virtual QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper importDataHelper) = 0;
    // Synchronises the vault with its server, then rebuilds its state.
    virtual QCoro::Task<> syncAfterImport() = 0;
    // Whether imported events still wait for the server, held only in memory or the offline copy:
    // the source file must then be kept.
    virtual bool hasUnsentEvents() const = 0;
    // The export rows of the unlocked vault, unsorted.
    virtual std::vector<ExportStructure> generateExport() const = 0;
    // Whether the unlocked vault holds payment methods (cards, IBANs), which no export writes.
    virtual bool hasPaymentMethods() const = 0;
};

// What the import and export stories reach outside themselves; installed at start-up.
struct ImportExportHooks {
    // The current vault's orchestrator. By default the one of currentVault(); raises StateError
    // when no vault is current.
    std::function<std::shared_ptr<ImportExportVault>()> currentVault;
    // The platform's save dialog, locked to the app window, with the title, the proposed file
    // name and the one extension allowed: the chosen path, or nothing when cancelled. Without
    // it an export fails.
    std::function<QCoro::Task<std::optional<std::string>>(std::string title, std::string fileName,
                                                          std::string extension)>
        saveFile;
};

ImportExportHooks& importExportHooks();

}  // namespace tessaly
