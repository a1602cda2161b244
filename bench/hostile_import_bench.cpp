// Import files of hostile shapes, each at two sizes a factor 2 apart: read, planned and turned into
// events as the import story does it on its worker, timed from the bytes in memory to the events
// (or to the refusal), with the process's peak memory above what it held before, the file
// included ("peak_MiB"). The goal for each shape: at most 2.5 times longer at the larger size, and
// under 500 MB or refused with the import's own error within 5 s ("refused" 1, the error's
// problem as the label).
//
// Shapes (the second argument is the size: 1 the smaller, 2 the larger):
//   0 a CSV of many columns no field reads (50,000 and 100,000 columns, two rows)
//   1 a KeePass entry of many fields the import leaves out (50,000 and 100,000 fields, two entries)
//   2 KeePass empty groups under one long group name (25,000 groups under 2 MiB, 50,000 under 4 MiB)
//   3 a CSV of distinct folder paths 100 folders deep (4 MB and 8 MB)
//   4 a workbook listing one short part as many sheets, its header cell in the last column (32,000
//     and 64,000 sheets)
//   5 a JSON array of empty objects (2 and 4 million: 6 and 12 MB)
//   6 a KeePass XML of empty entries (2 and 4 million: 16 and 32 MB)
//   7 a JSON array of empty objects within the limit (500,000 and 1,000,000)
//
// Run each case in a process of its own for its peak (--benchmark_filter=BM_HostileImport/3/2).
//
// Figures of this 8-processor virtual machine shared with other builds (-O1 -g1), at a load of 22 to
// 32, where a bare loop of a million hash-map insertions took 2.5 to 5.4 s: wall time at the smaller
// and the larger size, the worker's processor time in brackets, then the peak.
// - Before (one run each): 0: 5.4 / 25.6 s; 1: 21.4 / 67.8 s; 2: 9.7 / 28.7 s; 3: 41 / 113 s,
//   418 / 892 MiB (1.05 and 2.1 million folders imported); 4: 7.8 / 12.4 s; 5: 54 / 74 s, 769 MiB /
//   1.54 GiB; 6: 78 / 155 s, 977 MiB / 1.95 GiB; 7: 14.8 / 23.7 s, 192 / 385 MiB.
// - After (median of 3): 0: 0.44 / 0.57 s (0.29 / 0.40), 25 MiB; 1: 0.46 / 1.03 s (0.35 / 0.69),
//   33 MiB; 2: 0.40 / 1.14 s (0.25 / 0.48), 45 MiB; 3: refused at the millionth folder in 9.1 / 7.5 s
//   (4.5 / 4.1), 203 MiB; 4: 1.0 / 2.4 s (0.48 / 1.10), 22 MiB; 5: refused in 3.9 / 3.0 s (1.9 /
//   2.2), 173 MiB; 6: refused in 2.7 / 2.4 s (1.1 / 0.9), 96 MiB; 7: 2.5 / 4.7 s (1.35 / 2.64),
//   200 MiB. The wall times follow the load more than the program: the worker waited for a
//   processor about half of the time.
// - On an idle machine (load 1.4-1.8, median of 3), wall time at the smaller / larger size, then the
//   peak at the larger: 0: 0.10 / 0.23 s, 25 MiB; 1: 0.31 / 0.65 s, 33 MiB; 2: 0.12 / 0.21 s, 45 MiB;
//   3: refused in 2.2 / 2.2 s, 203 MiB; 4: 0.50 / 1.02 s, 22 MiB; 5: refused in 1.1 / 1.0 s, 137 MiB;
//   6: refused in 0.63 / 0.61 s, 84 MiB; 7: 0.75 / 1.36 s, 200 MiB.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <QThreadPool>
#include <minizip/zip.h>

#include "stories/import/import_data_helper.h"
#include "stories/import/import_errors.h"

#include "import_run.h"

namespace tessaly {
namespace {

enum Shape { kUnreadColumns, kUnreadFields, kEmptyGroups, kDeepFolders, kManySheets, kEmptyObjects, kEmptyEntries, kObjectsWithinLimit };

std::string keepass(const std::string& root)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KeePassFile><Root>" + root + "</Root></KeePassFile>";
}

std::string unreadColumns(int scale)
{
    const int columns = 50000 * scale;
    std::string header = "name,username";
    std::string row = "Mail,ann";
    for (int i = 0; i < columns; ++i) {
        header += ",c" + std::to_string(i);
        row += ",x";
    }
    return header + "\n" + row + "\n" + row + "\n";
}

std::string unreadFields(int scale)
{
    std::string fields;
    for (int i = 0; i < 50000 * scale; ++i) fields += "<String><Key>Field " + std::to_string(i) + "</Key><Value>x</Value></String>";
    const std::string entry = "<Entry><String><Key>Title</Key><Value>Mail</Value></String>" + fields + "</Entry>";
    return keepass(entry + entry);
}

std::string emptyGroups(int scale)
{
    std::string groups;
    for (int i = 0; i < 25000 * scale; ++i) groups += "<Group/>";
    return keepass("<Group><Name>" + std::string(2u * 1024u * 1024u * static_cast<unsigned>(scale), 'g') + "</Name>" + groups +
                   "<Entry><String><Key>Title</Key><Value>Mail</Value></String></Entry></Group>");
}

std::string deepFolders(int scale)
{
    const std::size_t size = 4u * 1024u * 1024u * static_cast<unsigned>(scale);
    std::string out = "name,username,folder\n";
    for (int row = 0; out.size() < size; ++row) {
        std::string path = "r" + std::to_string(row);
        for (int level = 1; level < 100; ++level) path += "/s" + std::to_string(level);
        out += "Site,ann," + path + "\n";
    }
    return out;
}

std::string manySheets(int scale)
{
    const int sheets = 32000 * scale;
    std::string list, rels;
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"r" + n + "\"/>";
        rels += "<Relationship Id=\"r" + n + "\" Target=\"worksheets/sheet.xml\"/>";
    }
    const std::map<std::string, std::string> parts = {
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + list + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"},
        {"xl/worksheets/sheet.xml",
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
         "<c r=\"XFD1\" t=\"inlineStr\"><is><t>extra</t></is></c></row></sheetData></worksheet>"},
    };
    QTemporaryDir folder;
    const QByteArray path = folder.filePath("book.xlsx").toLocal8Bit();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, content] : parts) {
        zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION, 0);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::ifstream file(path.constData(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string emptyObjects(std::size_t count)
{
    std::string out = "[";
    out.reserve(3 * count + 2);
    for (std::size_t i = 0; i < count; ++i) out += i ? ",{}" : "{}";
    return out + "]";
}

std::string emptyEntries(int scale)
{
    const std::size_t count = 2'000'000u * static_cast<unsigned>(scale);
    std::string entries;
    entries.reserve(8 * count);
    for (std::size_t i = 0; i < count; ++i) entries += "<Entry/>";
    return keepass(entries);
}

std::string fileOf(Shape shape, int scale)
{
    switch (shape) {
    case kUnreadColumns:
        return unreadColumns(scale);
    case kUnreadFields:
        return unreadFields(scale);
    case kEmptyGroups:
        return emptyGroups(scale);
    case kDeepFolders:
        return deepFolders(scale);
    case kManySheets:
        return manySheets(scale);
    case kEmptyObjects:
        return emptyObjects(2'000'000u * static_cast<unsigned>(scale));
    case kEmptyEntries:
        return emptyEntries(scale);
    case kObjectsWithinLimit:
        return emptyObjects(500'000u * static_cast<unsigned>(scale));
    }
    return {};
}

ImportType typeOf(Shape shape)
{
    switch (shape) {
    case kUnreadFields:
    case kEmptyGroups:
    case kEmptyEntries:
        return ImportType::keepass;
    case kManySheets:
        return ImportType::xlsx;
    case kEmptyObjects:
    case kObjectsWithinLimit:
        return ImportType::json;
    case kUnreadColumns:
    case kDeepFolders:
        break;
    }
    return ImportType::csv;
}

// The processor time of the calling thread.
double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_HostileImport(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const auto scale = static_cast<int>(state.range(1));
    const std::string file = fileOf(shape, scale);
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    worker.setExpiryTimeout(-1);
    std::size_t peak = 0;
    std::size_t events = 0;
    double workerSeconds = 0;
    std::string refusal;
    for (auto _ : state) {
        state.PauseTiming();
        bench::PeakMemory memory;
        memory.start();
        state.ResumeTiming();
        // As the story holds it: the file's bytes until planned, then the events.
        auto bytes = std::make_unique<std::string>(file);
        std::vector<TessalyEvent> made;
        bench::onWorker(worker, [&] {
            const double start = threadSeconds();
            try {
                ImportPlan plan = planImport(*bytes, typeOf(shape), {}, {}, {});
                bytes.reset();
                std::vector<std::string> identifiers;
                identifiers.reserve(plan.identifiersNeeded());
                for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back("0_" + std::to_string(i + 1));
                made = buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now());
            } catch (const ImportFileException& error) {
                refusal = error.problem();
            }
            workerSeconds = threadSeconds() - start;
        });
        state.PauseTiming();
        peak = std::max(peak, memory.sinceStart());
        events = made.size();
        made = {};
        state.ResumeTiming();
    }
    bench::reportImportRun(state, peak, file.size(), events);
    state.counters["refused"] = refusal.empty() ? 0 : 1;
    // The worker's own processor time: on a machine shared with other builds, what the wall time
    // would be on an idle one.
    state.counters["worker_cpu_s"] = workerSeconds;
    state.SetLabel(refusal);
}
BENCHMARK(BM_HostileImport)
    ->ArgsProduct({{kUnreadColumns, kUnreadFields, kEmptyGroups, kDeepFolders, kManySheets, kEmptyObjects, kEmptyEntries,
                    kObjectsWithinLimit},
                   {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaly
