/*
 * Links a reader to the watch of its own thread: a scope sets a thread-local pointer, and the
 * reporting functions test for cancellation before they store progress through it.
 */
#include "stories/import/import_progress.h"

namespace tessaly {

namespace {

thread_local ImportWatch* t_watch = nullptr;

}  // namespace

// Scopes may nest: the watch in force is kept and put back on destruction.
ScopedImportWatch::ScopedImportWatch(ImportWatch* watch) : m_previous(t_watch)
{
    t_watch = watch;
}

ScopedImportWatch::~ScopedImportWatch()
{
    t_watch = m_previous;
}

void importCancelPoint()
{
    const ImportWatch* watch = t_watch;
    if (watch && watch->cancelled.load(std::memory_order_relaxed)) throw ImportCancelled();
}

void importCheckpoint(std::size_t done, std::size_t total, bool rows)
{
    importCancelPoint();
    if (ImportWatch* watch = t_watch) {
        watch->total.store(total, std::memory_order_relaxed);
        watch->totalIsRows.store(rows, std::memory_order_relaxed);
        watch->done.store(done, std::memory_order_relaxed);
    }
}

void importStage(ImportWatch::Stage stage)
{
    importCancelPoint();
    if (ImportWatch* watch = t_watch) {
        watch->stage.store(stage, std::memory_order_relaxed);
        // The new stage counts from zero; `total` keeps its last value until the next checkpoint.
        watch->done.store(0, std::memory_order_relaxed);
    }
}

}  // namespace tessaly
