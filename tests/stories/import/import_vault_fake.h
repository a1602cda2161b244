#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/events/tessaly_event.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "stories/import/import_type.h"

namespace tessaly::testing {

// The lists an import runs against, with the events it queued applied to them as a
// synchronisation would.
struct ImportVaultLists {
    std::vector<std::shared_ptr<const FolderState>> folders;
    std::vector<std::shared_ptr<const InternetAccountState>> accounts;
    std::vector<std::shared_ptr<const SecureCodeState>> codes;
    std::vector<TessalyEvent> queue;
    int nextId = 1;

    // Runs the import helper over the lists; answers the count it gave.
    std::int64_t import(const std::string& bytes, ImportType type);
    // Applies the queued creations to the lists and empties the queue.
    void applyQueue();
    // The folder path of an element's parent, from the lists.
    std::string pathOf(const std::string& parentId) const;
};

}  // namespace tessaly::testing

#include <exception>

#include "stories/import/import_export_vault.h"

namespace tessaly::testing {

// A vault orchestrator over ImportVaultLists: the import runs the story's helper over the lists,
// the synchronisation applies the queue (or fails as told), the export gives `rows`.
class FakeImportExportVault : public ImportExportVault {
public:
    bool isPro() const override { return pro; }
    bool allowedToExport() const override { return exportAllowed; }
    QCoro::Task<std::int64_t> importDataFromFile(ImportDataHelper importDataHelper) override;
    QCoro::Task<> syncAfterImport() override;
    bool hasUnsentEvents() const override { return unsent; }
    std::vector<ExportStructure> generateExport() const override;
    bool hasPaymentMethods() const override { return paymentMethods; }

    ImportVaultLists lists;
    bool pro = false;
    // What a synchronisation that ended without an error still could not send.
    bool unsent = false;
    bool exportAllowed = true;
    std::exception_ptr syncFailure;
    std::exception_ptr exportFailure;
    std::vector<ExportStructure> rows;
    bool paymentMethods = false;
    int synchronisations = 0;
};

// Installs the vault as the current one of the import and export stories, with a save dialog
// that answers `savePath`, for the lifetime of the object.
class ScopedImportExportVault {
public:
    explicit ScopedImportExportVault(std::shared_ptr<ImportExportVault> vault);
    ~ScopedImportExportVault();

    std::optional<std::string> savePath;
    std::vector<std::string> saveDialogs;  // "title|name|extension"

private:
    ImportExportHooks m_saved;
};

}  // namespace tessaly::testing
