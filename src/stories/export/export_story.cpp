/*
 * Runs an export from the choice of a format to the written file. storyExportVault owns the
 * request and handles failures from the steps below it. exportCurrentVault checks the permission
 * before and after the format dialog, then exportInFormat sorts and encodes the rows, asks for a
 * path and writes. The loader goes up only once a format is chosen, and both the normal end and
 * the failure branch take it down.
 */
#include "stories/export/export_story.h"

#include <memory>
#include <utility>

#include <system_error>

#include "core/error_reporter_interface.h"
#include "platform/async/attempt.h"
#include "platform/async/run_in_background.h"
#include "platform/files/tessaly_files.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "stories/export/date_formatters.h"
#include "stories/export/export_encoders.h"
#include "stories/export/export_errors.h"
#include "stories/export/pdf_writer.h"
#include "stories/export/xlsx_writer.h"
#include "stories/import/import_export_vault.h"

namespace tessaly {

namespace {

constexpr const char* kExportStory = "storyExportVault";

// Every password of the vault in clear: the user's eyes only, and never a half-written file.
void writeExportFile(const std::string& path, const std::string& bytes)
{
    try {
        writePrivateFileAtomically(path, bytes);
    } catch (const std::system_error&) {
        // Replaces the system error with a text that leaves out the path; other exceptions pass
        // through unchanged.
        throw ExportWriteError("The export file cannot be written");
    }
}

// Asked again after each dialog: a synchronisation while it was open may have brought the
// organisation's refusal, which holds from then on. A refusal tells the user.
bool exportRefused(const ExportStoryRequest& request, const ImportExportVault& vault)
{
    // Only a pro vault can be refused: for any other, allowedToExport is not even asked.
    if (!vault.isPro() || vault.allowedToExport()) return false;
    request.onExportNotAllowed();
    return true;
}

// After the format is chosen: the rows, the file, the dialog, the writing.
QCoro::Task<> exportInFormat(const ExportStoryRequest* request, std::shared_ptr<ImportExportVault> vault,
                             ExportFormat format)
{
    auto rows = vault->generateExport();
    sortExportRows(rows);
    // Worked out before the PDF branch moves the rows away, and held until the file is written.
    ExportNotReadBack notReadBack{namesNotReadBack(format, rows), vault->hasPaymentMethods()};
    const std::string exportDate = getYMDSlashDateString();
    std::string bytes;
    if (format == ExportFormat::pdf) {
        // Named first: a lambda built inside the co_await would be destroyed twice (GCC 12).
        auto work = [rows = std::move(rows), exportDate] { return generatePdf(rows, exportDate); };
        auto pdf = runInBackground(std::move(work));
        bytes = co_await std::move(pdf);
    } else {
        bytes = encodeExport(format, rows, exportDate);
    }
    const std::string fileName = exportFileName(format, DateTime::now());
    if (!importExportHooks().saveFile) throw ExportWriteError("No save dialog");
    const auto path = co_await importExportHooks().saveFile(request->dialogTitle, fileName, exportFormatExtension(format));
    // A cancelled dialog skips the permission check, so the user gets onNoFileSelected alone, not
    // a refusal as well.
    const bool written = path && !exportRefused(*request, *vault);
    if (!path) request->onNoFileSelected();
    if (written) writeExportFile(*path, bytes);
    // Reached after a write, a cancelled dialog or a refusal, so none of them leaves the loader
    // up. An exception skips these two lines, and storyExportVault hides the loader instead.
    hideLoader();
    syncLoaderSuccess();
    if (!written) co_return;
    if (request->onExported) request->onExported(*path);
    if (!notReadBack.empty() && request->onElementsNotReadBack) request->onElementsNotReadBack(std::move(notReadBack));
}

QCoro::Task<> exportCurrentVault(const ExportStoryRequest* request)
{
    auto vault = importExportHooks().currentVault();
    if (exportRefused(*request, *vault)) co_return;
    const auto format = co_await request->chooseFormat();
    if (!format) co_return;
    if (exportRefused(*request, *vault)) co_return;
    showLoader();
    syncLoaderStart();
    co_await exportInFormat(request, std::move(vault), *format);
}

}  // namespace

// Encodes on the calling thread, PDF included; exportInFormat therefore sends PDF to the
// background itself and comes here for the other formats. Only the PDF uses exportDate.
std::string encodeExport(ExportFormat format, const std::vector<ExportStructure>& rows, const std::string& exportDate)
{
    switch (format) {
    case ExportFormat::xlsx:
        return generateXlsx(rows);
    case ExportFormat::pdf:
        return generatePdf(rows, exportDate);
    case ExportFormat::json:
        return encodeExportJson(rows);
    case ExportFormat::csv:
        break;
    }
    return encodeCSV(exportStructureToCsvRows(rows));
}

QCoro::Task<> storyExportVault(ExportStoryRequest request)
{
    errorReporter().addLog(kExportStory);
    // The inner coroutines hold a bare pointer to the request, which stays valid because it lives
    // in this coroutine's frame until they have finished.
    const auto outcome = co_await attempt(exportCurrentVault(&request));
    // Cancelling and refusal count as success here, since both end in a plain co_return; onError
    // is for exceptions.
    if (outcome.succeeded()) co_return;
    hideLoader();
    syncLoaderFailure();
    errorReporter().reportException(outcome.failure(), kExportStory);
    request.onError();
}

}  // namespace tessaly
