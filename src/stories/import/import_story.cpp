#include "stories/import/import_story.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include "core/error_reporter_interface.h"
#include "model/exceptions/import_exceptions.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "stories/import/import_data_helper.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_export_vault.h"

namespace tessaly {

namespace {

constexpr const char* kImportStory = "storyOnImportPressed";

// The file could not be opened, read or deleted.
class ImportFileSystemError : public std::runtime_error {
public:
    ImportFileSystemError(ImportFileProblem problem, const char* text) : std::runtime_error(text), m_problem(problem) {}
    ImportFileProblem problem() const noexcept { return m_problem; }

private:
    ImportFileProblem m_problem;
};

std::string readWholeFile(const std::string& path, const std::string& subject)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw ImportFileSystemError(ImportFileProblem::cannotOpen, "The import file cannot be opened");
    if (static_cast<std::size_t>(file.size()) > kMaxImportFileBytes) {
        throw ImportFileException(subject, "is larger than the " + std::to_string(kMaxImportFileBytes / (1024 * 1024)) +
                                               " MB an import reads");
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw ImportFileSystemError(ImportFileProblem::cannotRead, "The import file cannot be read");
    return bytes.toStdString();
}

// The helper's run over the vault, with the reader's errors naming the file.
std::int64_t importNamingTheFile(const std::string& bytes, ImportType type, const std::string& subject,
                                 const ImportTarget& target)
{
    try {
        return importDataHelper(bytes, target.addEvent, target.folders, target.nextElementID, type,
                                target.internetAccounts, target.secureCodes);
    } catch (const ImportFileException& error) {
        throw ImportFileException(subject, error.problem());
    } catch (const CSVWrongFormatException& error) {
        throw CSVWrongFormatException(subject + ": " + error.details().value_or(""));
    }
}

QCoro::Task<std::int64_t> importInto(std::shared_ptr<const std::string> bytes, ImportType type, std::string subject,
                                     ImportTarget target)
{
    co_return importNamingTheFile(*bytes, type, subject, target);
}

QCoro::Task<> importPickedFile(const ImportStoryRequest* request, std::string path)
{
    const std::string fileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const std::string subject = "The file \"" + fileName + "\"";
    auto bytes = std::make_shared<const std::string>(readWholeFile(path, subject));
    const auto vault = importExportHooks().currentVault();
    const ImportType type = importTypeFromFilename(path);
    syncLoaderStart();
    ImportDataHelper helper = [bytes, type, subject](ImportTarget target) {
        return importInto(bytes, type, subject, std::move(target));
    };
    const std::int64_t count = co_await vault->importDataFromFile(std::move(helper));
    request->onImported(count);
    const auto synced = co_await attempt(vault->syncAfterImport(), kImportStory);
    if (synced.failed()) {
        syncLoaderFailure();
    } else {
        syncLoaderSuccess();
    }
    hideLoader();
    // A professional upload that failed in transport ends without an error: what is unsent tells.
    if (vault->isPro() && (synced.failed() || vault->hasUnsentEvents())) {
        request->onProSyncFailed();
        co_return;
    }
    if (co_await request->confirmDeleteImportedFile()) {
        if (!QFile::remove(QString::fromStdString(path))) {
            throw ImportFileSystemError(ImportFileProblem::cannotDelete, "The import file cannot be deleted");
        }
    }
}

}  // namespace

QCoro::Task<> storyOnImportPressed(ImportStoryRequest request)
{
    showLoader();
    auto picked = co_await attempt(request.pickFile());
    hideLoader();
    if (picked.succeeded() && !picked.value()) {
        request.onNoFileSelected();
        co_return;
    }
    std::exception_ptr failure = picked.failure();
    if (!failure) {
        errorReporter().addLog(kImportStory);
        showLoader();
        const auto imported = co_await attempt(importPickedFile(&request, picked.value()->path));
        failure = imported.failure();
    }
    if (!failure) co_return;
    hideLoader();
    syncLoaderFailure();
    if (const auto* fileError = failureAs<ImportFileSystemError>(failure)) {
        request.onFileSystemError(fileError->problem());
        co_return;
    }
    errorReporter().reportException(failure, kImportStory);
    request.onError(failureAs<TessalyException>(failure) ? failure : nullptr);
}

}  // namespace tessaly
