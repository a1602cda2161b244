// Import files of hostile shapes, each at two sizes a factor 2 apart: read, planned and turned into
// events as the import story does it on its worker, timed from the bytes in memory to the events
// (or to the refusal), with the process's peak memory above what it held before, the file
// included ("peak_MiB"). The goal for each shape: at most 2.5 times longer at the larger size, and
// under 500 MB or refused with the import's own error within 5 s ("refused" 1, the error's
// problem as the label). From shape 8 on, the peak must also stay under twenty times the file, and
// never needs to be under 100 MB.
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
//   8 a workbook whose 512 and 1,024 header cells all name one shared text of 16 MiB (17 KB)
//   9 a workbook of 6 and 12 million empty shared texts (42 and 84 KB, 30 and 60 MB unpacked)
//  10 a workbook listing one 15-byte part as 1 and 2 million sheets (40 and 80 KB)
//  11 a CSV cell of 8 and 16 million one-letter addresses (16 and 32 MB)
//  12 a JSON object of 5 and 10 million one-letter addresses (20 and 40 MB)
//  13 a KeePass XML holding one comment of 30 and 60 MiB
//  14 the same with one attribute value
//  15 the same with one element name
//  16 the same with one processing instruction
//  17 a workbook whose sheet holds one attribute value of 30 and 60 MiB (30 and 60 KB zipped)
//  18 the same with one comment
//  19 the same with one element name
//  20 a KeePass XML of 31 and 62 comments just shorter than the longest markup read (1 MiB)
//  21 a KeePass XML whose one entry has a note of 30 and 60 MiB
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
// - Shapes 8 to 12 (-O2 -g1, median of 3), before at a load of 27, after at 15 to 18; 0 to 7 after
//   them stayed where they were (7: 1.4 / 2.5 s, 200 MiB).
//   Before: 8: std::bad_alloc at 2.16 GiB (under a 3 GB address space) after 24 / 22 s; 9: 6.4 /
//   13.5 s (6.2 / 12.6), 284 / 604 MiB; 10: 7.0 / 13.4 s (6.5 / 12.5), 47 / 156 MiB; 11: 5.2 / 7.9 s
//   (4.7 / 7.3), 319 / 605 MiB; 12: 6.8 / 13.1 s (6.0 / 12.2), 428 / 856 MiB.
//   After: 8: 0.67 / 0.60 s (0.52 / 0.58), 34 MiB; 9: refused in 0.64 / 0.89 s (0.61 / 0.87),
//   24 MiB; 10: refused in 0.06 / 0.07 s, under 1 MiB; 11: 0.62 / 1.04 s (0.43 / 0.70), 46 / 92 MiB
//   (the file, the quoted cell and the field's copy of it); 12: 0.25 / 0.57 s (0.11 / 0.26), 19 /
//   38 MiB.
//   One buffer for the unpacking of a workbook's parts (each read had taken a whole 1 MiB slice)
//   and the XML read with expat (-O2 -g1, the worker's processor time; before / after): 4, median
//   of 5 in three runs at a load of 7 to 13: 32,000 sheets 0.57-0.88 / 0.60-0.73 s, 9.7 / 7.9 MiB;
//   64,000 sheets 1.33-1.85 / 1.03-1.26 s, 16.6 / 15.9 MiB. The other XML shapes, median of 3
//   at a load of 12 to 17, smaller then larger size: 1: 0.25 / 0.19 s, 0.65 / 0.38 s; 2: 0.04 /
//   0.03 s, 0.09 / 0.07 s; 6: refused in 0.43 / 0.32 s, 0.44 / 0.36 s; 8: 0.21 / 0.14 s, 0.20 /
//   0.14 s, 34 / 48 MiB (the shared text's room doubles once more, to 32 MiB, for a text a few
//   bytes past the last doubling); 9: refused in 1.19 / 0.44 s, 0.65 / 0.46 s; 10: refused in
//   0.09 / 0.03 s, 0.06 / 0.03 s.
//   One tag, comment or declaration past 1 MiB refused, and the parser handed as much again as it
//   holds of markup it could not finish (-O2 -g1, median of 3 at a load of 13 to 14): wall time at
//   the smaller / larger size, the worker's processor time in brackets, then the peak at the larger.
//   Before, the smaller size: 13: 11.4 s (10.8), 60 MiB, read; 17: 11.3 s (11.1), 89 MiB, read;
//   20: 0.79 / 1.57 s (0.58 / 1.17), 62 MiB. After: 13: refused in 0.26 / 0.44 s (0.04 / 0.08);
//   14: 0.22 / 0.44 s (0.03 / 0.06); 15: 0.21 / 0.39 s (0.03 / 0.08); 16: 0.23 / 0.46 s (0.03 /
//   0.06), each 63 MiB, the file's copy (the wall time is mostly that copy); 17: refused in 29 /
//   39 ms (11 / 21 ms), 3.0 MiB; 18: 45 / 72 ms (14 / 39 ms), 2.9 MiB; 19: 23 / 63 ms (11 / 29
//   ms), 3.0 MiB; 20: 0.44 / 0.69 s (0.17 / 0.36), 62 MiB; 21: 0.62 / 1.47 s (0.36 / 1.18),
//   181 MiB (the file and two copies of the note).
//   Not held to the goal: 999,999 empty KeePass entries (7.6 MB, within the limit) took 6.9 s (6.7 s
//   of the worker) and 510 MiB, 384 of them the million account creation events (368 bytes each)
//   and their list; a million empty JSON objects 200 MiB, the same for the secure codes' events.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <new>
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

enum Shape {
    kUnreadColumns,
    kUnreadFields,
    kEmptyGroups,
    kDeepFolders,
    kManySheets,
    kEmptyObjects,
    kEmptyEntries,
    kObjectsWithinLimit,
    kHeaderOfOneSharedText,
    kEmptySharedTexts,
    kSheetsOfOneTinyPart,
    kCsvOneLetterAddresses,
    kJsonOneLetterAddresses,
    kKeepassLongComment,
    kKeepassLongAttribute,
    kKeepassLongElementName,
    kKeepassLongInstruction,
    kSheetLongAttribute,
    kSheetLongComment,
    kSheetLongElementName,
    kKeepassCommentsWithinTheBound,
    kKeepassLongNote,
};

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

// A workbook of these parts, zipped as tightly as zlib does.
std::string zipped(const std::map<std::string, std::string>& parts)
{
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

// A workbook listing `sheets` sheets, every one of them the part `sheet`.
std::string workbookOfOnePart(int sheets, std::string sheet, std::string sharedTexts = {})
{
    std::string list, rels;
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"r" + n + "\"/>";
        rels += "<Relationship Id=\"r" + n + "\" Target=\"worksheets/sheet.xml\"/>";
    }
    std::map<std::string, std::string> parts = {
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + list + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"},
        {"xl/worksheets/sheet.xml", std::move(sheet)},
    };
    if (!sharedTexts.empty()) parts.emplace("xl/sharedStrings.xml", "<sst>" + std::move(sharedTexts) + "</sst>");
    return zipped(parts);
}

std::string manySheets(int scale)
{
    return workbookOfOnePart(32000 * scale,
                             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
                             "<c r=\"XFD1\" t=\"inlineStr\"><is><t>extra</t></is></c></row></sheetData></worksheet>");
}

std::string headerOfOneSharedText(int scale)
{
    const int cells = 512 * scale;
    std::string header = "<c t=\"inlineStr\"><is><t>name</t></is></c>";
    std::string row = "<c t=\"inlineStr\"><is><t>Mail</t></is></c>";
    for (int i = 0; i < cells; ++i) {
        header += "<c t=\"s\"><v>0</v></c>";
        row += "<c><v>1</v></c>";
    }
    return workbookOfOnePart(1, "<worksheet><sheetData><row>" + header + "</row><row>" + row + "</row></sheetData></worksheet>",
                             "<si><t>" + std::string(16u * 1024u * 1024u, 'h') + "</t></si>");
}

std::string emptySharedTexts(int scale)
{
    std::string texts;
    const std::size_t count = 6'000'000u * static_cast<unsigned>(scale);
    texts.reserve(5 * count);
    for (std::size_t i = 0; i < count; ++i) texts += "<si/>";
    return workbookOfOnePart(1, "<row><c t=\"inlineStr\"><is><t>name</t></is></c></row>", std::move(texts));
}

std::string sheetsOfOneTinyPart(int scale)
{
    const std::size_t sheets = 1'000'000u * static_cast<unsigned>(scale);
    std::string list;
    list.reserve(16 * sheets);
    for (std::size_t i = 0; i < sheets; ++i) list += "<sheet r:id=\"a\"/>";
    return zipped({
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + list + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"a\" Target=\"worksheets/sheet.xml\"/></Relationships>"},
        {"xl/worksheets/sheet.xml", "<row><c/></row>"},
    });
}

std::string csvOneLetterAddresses(int scale)
{
    const std::size_t count = 8'000'000u * static_cast<unsigned>(scale);
    std::string out = "name,urls\nSite,\"a";
    out.reserve(2 * count + 20);
    for (std::size_t i = 1; i < count; ++i) out += ",a";
    return out + "\"\n";
}

std::string jsonOneLetterAddresses(int scale)
{
    const std::size_t count = 5'000'000u * static_cast<unsigned>(scale);
    std::string out = "[{\"name\":\"Site\",\"urls\":[\"a\"";
    out.reserve(4 * count + 40);
    for (std::size_t i = 1; i < count; ++i) out += ",\"a\"";
    return out + "]}]";
}

// One piece of markup (or text) of 30 MiB at the smaller size, `before` and `after` around it.
std::string longPiece(int scale, const std::string& before, char filler, const std::string& after)
{
    const std::size_t length = 30u * 1024u * 1024u * static_cast<unsigned>(scale);
    std::string out;
    out.reserve(before.size() + length + after.size());
    out += before;
    out.append(length, filler);
    return out += after;
}

// A KeePass entry after the long piece of markup, which a file that is read imports.
std::string keepassWithLongPiece(int scale, const std::string& before, const std::string& after)
{
    return keepass(longPiece(scale, before, 'x', after) + "<Entry><String><Key>Title</Key><Value>Mail</Value></String></Entry>");
}

std::string sheetWithLongPiece(int scale, const std::string& before, const std::string& after)
{
    return workbookOfOnePart(1, longPiece(scale, "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>name</t></is></c></row>" + before, 'x',
                                          after + "<row><c t=\"inlineStr\"><is><t>Mail</t></is></c></row></sheetData></worksheet>"));
}

std::string commentsWithinTheBound(int scale)
{
    const std::string comment = "<!--" + std::string(1024u * 1024u - 1024u, 'c') + "-->";
    std::string comments;
    comments.reserve(31u * static_cast<unsigned>(scale) * comment.size());
    for (int i = 0; i < 31 * scale; ++i) comments += comment;
    return keepass(comments + "<Entry><String><Key>Title</Key><Value>Mail</Value></String></Entry>");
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
    case kHeaderOfOneSharedText:
        return headerOfOneSharedText(scale);
    case kEmptySharedTexts:
        return emptySharedTexts(scale);
    case kSheetsOfOneTinyPart:
        return sheetsOfOneTinyPart(scale);
    case kCsvOneLetterAddresses:
        return csvOneLetterAddresses(scale);
    case kJsonOneLetterAddresses:
        return jsonOneLetterAddresses(scale);
    case kKeepassLongComment:
        return keepassWithLongPiece(scale, "<!--", "-->");
    case kKeepassLongAttribute:
        return keepassWithLongPiece(scale, "<Meta a=\"", "\"/>");
    case kKeepassLongElementName:
        return keepassWithLongPiece(scale, "<", "/>");
    case kKeepassLongInstruction:
        return keepassWithLongPiece(scale, "<?pi ", "?>");
    case kSheetLongAttribute:
        return sheetWithLongPiece(scale, "<row a=\"", "\"/>");
    case kSheetLongComment:
        return sheetWithLongPiece(scale, "<!--", "-->");
    case kSheetLongElementName:
        return sheetWithLongPiece(scale, "<", "/>");
    case kKeepassCommentsWithinTheBound:
        return commentsWithinTheBound(scale);
    case kKeepassLongNote:
        return keepass(longPiece(scale, "<Entry><String><Key>Notes</Key><Value>", 'n', "</Value></String></Entry>"));
    }
    return {};
}

ImportType typeOf(Shape shape)
{
    switch (shape) {
    case kUnreadFields:
    case kEmptyGroups:
    case kEmptyEntries:
    case kKeepassLongComment:
    case kKeepassLongAttribute:
    case kKeepassLongElementName:
    case kKeepassLongInstruction:
    case kKeepassCommentsWithinTheBound:
    case kKeepassLongNote:
        return ImportType::keepass;
    case kManySheets:
    case kHeaderOfOneSharedText:
    case kEmptySharedTexts:
    case kSheetsOfOneTinyPart:
    case kSheetLongAttribute:
    case kSheetLongComment:
    case kSheetLongElementName:
        return ImportType::xlsx;
    case kEmptyObjects:
    case kObjectsWithinLimit:
    case kJsonOneLetterAddresses:
        return ImportType::json;
    case kUnreadColumns:
    case kDeepFolders:
    case kCsvOneLetterAddresses:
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
            } catch (const std::bad_alloc&) {
                refusal = "std::bad_alloc";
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
                    kObjectsWithinLimit, kHeaderOfOneSharedText, kEmptySharedTexts, kSheetsOfOneTinyPart, kCsvOneLetterAddresses,
                    kJsonOneLetterAddresses, kKeepassLongComment, kKeepassLongAttribute, kKeepassLongElementName,
                    kKeepassLongInstruction, kSheetLongAttribute, kSheetLongComment, kSheetLongElementName,
                    kKeepassCommentsWithinTheBound, kKeepassLongNote},
                   {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaly
