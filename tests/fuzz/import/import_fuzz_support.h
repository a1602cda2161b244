#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/exceptions/import_exceptions.h"
#include "stories/import/import_data_helper.h"
#include "stories/import/import_errors.h"

// What the import fuzz targets share: one file through the whole import (reader, folder pass,
// element pass) into an empty vault. A file is either imported whole or refused with one of the
// import's own exceptions; anything else (another exception, a crash, a hang, events after a
// refusal) is a fault.
namespace tessaly::fuzz {

[[noreturn]] inline void broken(const char* promise)
{
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

inline int importOnce(const std::uint8_t* data, std::size_t size, ImportType type)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TessalyEvent> events;
    int ids = 0;
    std::int64_t count = -1;
    try {
        count = importDataHelper(
            bytes, [&events](std::vector<TessalyEvent> made) { events = std::move(made); },
            [] { return std::vector<std::shared_ptr<const FolderState>>{}; },
            [&ids] { return "0_" + std::to_string(++ids); }, type, {}, {});
    } catch (const CSVEmptyException&) {
    } catch (const CSVWrongFormatException&) {
    } catch (const NotKeepassFileException&) {
    } catch (const ImportFileException&) {
    }
    if (count < 0 && (!events.empty() || ids != 0)) broken("a refused file queued events or took identifiers");
    if (count >= 0 && static_cast<std::size_t>(count) > events.size()) broken("more elements counted than queued");
    return 0;
}

}  // namespace tessaly::fuzz
