#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>

namespace tessaly {

// How far an import running on a worker has got, read by the interface thread, and the user's
// wish to stop it. Shared between the two threads; every field is atomic.
struct ImportWatch {
    enum class Stage { reading, importing };

    std::atomic<Stage> stage{Stage::reading};
    // Rows read (or, while their number is not known, bytes of the file read) out of `total`.
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> totalIsRows{false};
    std::atomic<bool> cancelled{false};
};

// The import stopped at the user's request; nothing was queued.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("The import was cancelled") {}
};

// Makes `watch` the one the readers of this thread report to while the object lives.
class ScopedImportWatch {
public:
    explicit ScopedImportWatch(ImportWatch* watch);
    ~ScopedImportWatch();
    ScopedImportWatch(const ScopedImportWatch&) = delete;
    ScopedImportWatch& operator=(const ScopedImportWatch&) = delete;

private:
    ImportWatch* m_previous;
};

// Where a reader stands: `done` of `total` bytes, or rows when `rows`. Raises ImportCancelled
// once the user asked to stop. Does nothing on a thread without a watch.
void importCheckpoint(std::size_t done, std::size_t total, bool rows = false);
// Raises ImportCancelled once the user asked to stop, and reports nothing: for a stretch of reading
// that cannot tell where it stands.
void importCancelPoint();
// Moves the watch of this thread to the stage that turns rows into events.
void importStage(ImportWatch::Stage stage);

}  // namespace tessaly
