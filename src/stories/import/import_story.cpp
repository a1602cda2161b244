#include "stories/import/import_story.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include "core/error_reporter_interface.h"
#include "model/exceptions/import_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/async/frame_linkage.h"
#include "platform/async/run_in_background.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_export_vault.h"

namespace tessaly {

namespace {

constexpr const char* kImportStory = "storyOnImportPressed";
// How often the loader shows where the worker stands.
constexpr int kProgressIntervalMs = 100;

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
                                               " MB an import reads",
                                  ImportFileException::Reason::tooLarge);
    }
    // Read straight into the text the import keeps: a large file is held once, not twice.
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    const qint64 read = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
    if (read < 0 || file.error() != QFileDevice::NoError) {
        throw ImportFileSystemError(ImportFileProblem::cannotRead, "The import file cannot be read");
    }
    bytes.resize(static_cast<std::size_t>(read));
    return bytes;
}

// The reader's errors name the file; memory running out is named once the vault's import ends.
[[noreturn]] void rethrowNamingTheFile(std::exception_ptr failure, const std::string& subject)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ImportFileException& error) {
        throw ImportFileException(subject, error.problem(), error.reason());
    } catch (const CSVWrongFormatException& error) {
        throw CSVWrongFormatException(subject + ": " + error.details().value_or(""), error.problem());
    }
}

[[noreturn]] void rethrowRefusingForMemory(std::exception_ptr failure, const std::string& subject)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        throw importNeedsMoreMemory(subject);
    }
}

// What the worker and the interface share during one import.
struct ImportRun {
    std::shared_ptr<const std::string> bytes;
    ImportType type;
    std::string subject;
    std::shared_ptr<ImportWatch> watch = std::make_shared<ImportWatch>();
    ImportOutcome outcome;
    // Set once the events are queued: from then on the vault holds what is unsent. Before, a
    // failure leaves the vault as it was, its queue included.
    bool queued = false;
};

// The loader follows the worker: where it stands, and a cancel while nothing is queued.
class ProgressLoader {
public:
    ProgressLoader(const ImportStoryRequest* request, std::shared_ptr<ImportWatch> watch)
        : m_request(request), m_watch(std::move(watch))
    {
        m_cancel = std::make_shared<const std::function<void()>>(
            [watch = m_watch] { watch->cancelled.store(true, std::memory_order_relaxed); });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { show(); });
        m_timer.start(kProgressIntervalMs);
        show();
    }

    // Once identifiers are taken the import runs to its end.
    void stopOffering()
    {
        m_timer.stop();
        showLoader();
    }

private:
    void show()
    {
        std::optional<std::string> text;
        if (m_request->progressText) {
            text = m_request->progressText(m_watch->stage.load(), m_watch->done.load(), m_watch->total.load(),
                                           m_watch->totalIsRows.load());
        }
        showCancellableLoader(std::move(text), m_cancel);
    }

    const ImportStoryRequest* m_request;
    std::shared_ptr<ImportWatch> m_watch;
    std::shared_ptr<const std::function<void()>> m_cancel;
    QTimer m_timer;
};

// Read and planned on a worker, identifiers taken here, events built on the same worker, queued
// here.
QCoro::Task<std::int64_t> importInto(std::shared_ptr<ImportRun> run, const ImportStoryRequest* request,
                                     ImportTarget target)
{
    // A thread's allocations come from an arena of its own: on one thread, the memory the plan
    // frees as its events are made is the memory they take, rather than more.
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    worker.setExpiryTimeout(-1);
    auto progress = std::make_unique<ProgressLoader>(request, run->watch);
    auto planning = [run, folders = target.folders(), accounts = target.internetAccounts,
                     codes = target.secureCodes]() {
        ScopedImportWatch watching(run->watch.get());
        return planImport(*run->bytes, run->type, folders, accounts, codes);
    };
    auto planned = co_await attempt(runInBackground(&worker, std::move(planning)));
    if (planned.failed()) rethrowNamingTheFile(planned.failure(), run->subject);
    ImportPlan plan = planned.takeValue();
    if (run->watch->cancelled.load()) throw ImportCancelled();
    progress->stopOffering();
    run->bytes.reset();
    run->outcome = plan.outcome;
    std::vector<std::string> identifiers;
    identifiers.reserve(plan.identifiersNeeded());
    for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back(target.nextElementID());
    auto building = [plan = std::move(plan), identifiers = std::move(identifiers)]() mutable {
        return buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now());
    };
    auto built = co_await attempt(runInBackground(&worker, std::move(building)));
    if (built.failed()) rethrowNamingTheFile(built.failure(), run->subject);
    target.addEvents(built.takeValue());
    // Until here nothing reached the vault: the indicator tells of it only from now on.
    run->queued = true;
    syncLoaderStart();
    co_return run->outcome.created;
}

// How far a failed import went, for what the indicator says of it.
struct ImportReach {
    bool queued = false;
    bool synchronised = false;
};

QCoro::Task<> importPickedFile(const ImportStoryRequest* request, std::string path, ImportReach* reach)
{
    const std::string fileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    auto run = std::make_shared<ImportRun>();
    run->subject = "The file \"" + fileName + "\"";
    try {
        run->bytes = std::make_shared<const std::string>(readWholeFile(path, run->subject));
    } catch (const std::bad_alloc&) {
        throw importNeedsMoreMemory(run->subject);
    }
    const auto vault = importExportHooks().currentVault();
    run->type = importTypeFromFilename(path);
    ImportDataHelper helper = [run, request](ImportTarget target) { return importInto(run, request, std::move(target)); };
    const auto imported = co_await attempt(vault->importDataFromFile(std::move(helper)));
    reach->queued = run->queued;
    if (imported.failureAs<ImportCancelled>()) {
        // Nothing reached the vault, so the indicator still says what it said before.
        hideLoader();
        request->onCancelled();
        co_return;
    }
    // Memory that ran out on the way, on this thread (the vault's lists, the identifiers) as on the
    // worker, refuses the file: nothing reached the vault.
    if (imported.failed()) rethrowRefusingForMemory(imported.failure(), run->subject);
    showLoader();
    request->onImported(run->outcome);
    const auto synced = co_await attempt(vault->syncAfterImport(), kImportStory);
    if (synced.failed()) {
        syncLoaderFailure();
    } else {
        syncLoaderSuccess();
    }
    reach->synchronised = true;
    hideLoader();
    // A professional upload that failed in transport ends without an error: what is unsent tells.
    if (vault->isPro() && (synced.failed() || vault->hasUnsentEvents())) {
        request->onProSyncFailed();
        co_return;
    }
    auto confirming = request->confirmDeleteImportedFile(run->outcome);
    if (co_await std::move(confirming)) {
        if (!QFile::remove(QString::fromStdString(path))) {
            throw ImportFileSystemError(ImportFileProblem::cannotDelete, "The import file cannot be deleted");
        }
    }
}

}  // namespace

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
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
    ImportReach reach;
    if (!failure) {
        errorReporter().addLog(kImportStory);
        showLoader();
        const auto imported = co_await attempt(importPickedFile(&request, picked.value()->path, &reach));
        failure = imported.failure();
    }
    if (!failure) co_return;
    hideLoader();
    // A file refused or not read changed nothing, and a synchronisation told its own outcome: the
    // indicator turns to failure only for changes left unsent.
    if (reach.queued && !reach.synchronised) syncLoaderFailure();
    if (const auto* fileError = failureAs<ImportFileSystemError>(failure)) {
        request.onFileSystemError(fileError->problem());
        co_return;
    }
    errorReporter().reportException(failure, kImportStory);
    request.onError(failureAs<TessalyException>(failure) ? failure : nullptr);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly
