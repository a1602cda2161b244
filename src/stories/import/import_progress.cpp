#include "stories/import/import_progress.h"

namespace tessaly {

namespace {

thread_local ImportWatch* t_watch = nullptr;

}  // namespace

ScopedImportWatch::ScopedImportWatch(ImportWatch* watch) : m_previous(t_watch)
{
    t_watch = watch;
}

ScopedImportWatch::~ScopedImportWatch()
{
    t_watch = m_previous;
}

void importCheckpoint(std::size_t done, std::size_t total, bool rows)
{
    ImportWatch* watch = t_watch;
    if (!watch) return;
    if (watch->cancelled.load(std::memory_order_relaxed)) throw ImportCancelled();
    watch->total.store(total, std::memory_order_relaxed);
    watch->totalIsRows.store(rows, std::memory_order_relaxed);
    watch->done.store(done, std::memory_order_relaxed);
}

void importStage(ImportWatch::Stage stage)
{
    if (ImportWatch* watch = t_watch) {
        if (watch->cancelled.load(std::memory_order_relaxed)) throw ImportCancelled();
        watch->stage.store(stage, std::memory_order_relaxed);
        watch->done.store(0, std::memory_order_relaxed);
    }
}

}  // namespace tessaly
