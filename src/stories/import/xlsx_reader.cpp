#include "stories/import/xlsx_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <minizip/unzip.h>

#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"
#include "stories/import/import_table.h"
#include "stories/import/safe_xml.h"

namespace tessaly {

namespace {

const std::string kWorkbookFile = "The XLSX file";
constexpr long kMaxXlsxColumns = 16384;
constexpr long kMaxXlsxRows = 1048576;

[[noreturn]] void notAWorkbook(const std::string& problem)
{
    throw ImportFileException(kWorkbookFile, "is not a readable workbook: " + problem);
}

// The archive's bytes as minizip's file: reading and seeking only.
struct MemoryZipStream {
    std::string_view bytes;
    std::size_t position = 0;
};

voidpf ZCALLBACK openMemoryZip(voidpf opaque, const void*, int)
{
    static_cast<MemoryZipStream*>(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK readMemoryZip(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryZipStream*>(stream);
    const std::size_t count = std::min<std::size_t>(size, memory->bytes.size() - memory->position);
    std::memcpy(buffer, memory->bytes.data() + memory->position, count);
    memory->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK writeMemoryZip(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellMemoryZip(voidpf, voidpf stream)
{
    return static_cast<MemoryZipStream*>(stream)->position;
}

long ZCALLBACK seekMemoryZip(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryZipStream*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = memory->position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = memory->bytes.size();
    if (offset > memory->bytes.size() - base) return -1;
    memory->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int ZCALLBACK closeMemoryZip(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK errorMemoryZip(voidpf, voidpf)
{
    return 0;
}

// Closes an archive minizip opened.
struct ZipCloser {
    void operator()(void* zip) const noexcept { unzClose(zip); }
};

// The parts of the archive, all unpacked together within the size limit. The entries are listed
// once, so that finding a part never scans the archive again. One part is open at a time.
class XlsxArchive {
public:
    explicit XlsxArchive(std::string_view bytes) : m_stream{bytes}
    {
        zlib_filefunc64_def functions{openMemoryZip, readMemoryZip, writeMemoryZip, tellMemoryZip,
                                      seekMemoryZip, closeMemoryZip, errorMemoryZip, &m_stream};
        // Held from here on, so that a damaged listing refused below closes it too.
        m_zip.reset(unzOpen2_64("", &functions));
        if (!m_zip) notAWorkbook("its archive cannot be opened");
        unzFile zip = m_zip.get();
        for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
            // The name's length first: minizip leaves a name that fills its buffer unterminated.
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
                notAWorkbook("its list of parts is damaged");
            }
            std::string name(info.size_filename, '\0');
            if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
                notAWorkbook("its list of parts is damaged");
            }
            Entry entry{};
            if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) notAWorkbook("its list of parts is damaged");
            entry.declaredSize = static_cast<std::size_t>(std::min<std::uint64_t>(info.uncompressed_size, kMaxImportFileBytes));
            m_entries.try_emplace(std::move(name), entry);
            m_declaredSize = std::min<std::uint64_t>(m_declaredSize + info.uncompressed_size, kMaxImportFileBytes);
        }
    }
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    bool has(const std::string& name) const { return m_entries.contains(name); }
    // What the parts say they unpack to, at most the limit.
    std::size_t declaredSize() const { return static_cast<std::size_t>(m_declaredSize); }

    // Opens the part `name` for reading; what it says it unpacks to, at most the limit.
    std::size_t open(const std::string& name)
    {
        const auto entry = m_entries.find(name);
        if (entry == m_entries.end()) notAWorkbook("it has no part " + name);
        unz64_file_pos position = entry->second.position;
        unzFile zip = m_zip.get();
        if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
            notAWorkbook("its part " + name + " cannot be unpacked");
        }
        return entry->second.declaredSize;
    }

    // The next bytes of the open part, at most a slice; none once it is read, its checksum checked.
    // They are unpacked into one buffer the archive keeps, so that a short part costs its own
    // bytes, not a slice.
    std::string_view read(const std::string& name)
    {
        if (!m_slice) m_slice = std::make_unique_for_overwrite<char[]>(SafeXmlReader::kSlice);
        const int count = unzReadCurrentFile(m_zip.get(), m_slice.get(), static_cast<unsigned>(SafeXmlReader::kSlice));
        if (count < 0) notAWorkbook("its part " + name + " is damaged");
        m_unpacked += static_cast<std::size_t>(count);
        if (m_unpacked > kMaxImportFileBytes) {
            throw ImportFileException(kWorkbookFile,
                                      "unpacks to more than " + std::to_string(kMaxImportFileBytes / (1024 * 1024)) + " MB",
                                      ImportFileException::Reason::tooLarge);
        }
        // Closing checks the part's checksum.
        if (count == 0 && unzCloseCurrentFile(m_zip.get()) != UNZ_OK) notAWorkbook("its part " + name + " is damaged");
        return std::string_view(m_slice.get(), static_cast<std::size_t>(count));
    }

    // Leaves the open part, read or not.
    void close() { unzCloseCurrentFile(m_zip.get()); }

private:
    struct Entry {
        unz64_file_pos position;
        std::size_t declaredSize;
    };

    MemoryZipStream m_stream;
    std::unique_ptr<void, ZipCloser> m_zip;
    std::unordered_map<std::string, Entry> m_entries;
    std::uint64_t m_declaredSize = 0;
    std::size_t m_unpacked = 0;
    std::unique_ptr<char[]> m_slice;
};

// One part of the workbook read as XML while it is unpacked, a slice at a time: the part itself
// is never held whole. Its checksum is checked once it is read to its end (finish).
class XlsxPart {
public:
    XlsxPart(XlsxArchive& archive, std::string name, std::string where = {})
        : m_archive(archive), m_name(std::move(name)), m_declaredSize(archive.open(m_name)),
          m_reader([this] { return slice(); }, kWorkbookFile, std::move(where))
    {
    }
    ~XlsxPart()
    {
        if (!m_ended) m_archive.close();
    }
    XlsxPart(const XlsxPart&) = delete;
    XlsxPart& operator=(const XlsxPart&) = delete;

    SafeXmlReader& reader() { return m_reader; }
    // What the part says it unpacks to, at most the limit.
    std::size_t declaredSize() const { return m_declaredSize; }

    // Reads what is left after the document, so that the checksum of the whole part is checked.
    void finish()
    {
        while (!slice().empty()) {
        }
    }

private:
    std::string_view slice()
    {
        if (m_ended) return {};
        const std::string_view bytes = m_archive.read(m_name);
        m_ended = bytes.empty();
        return bytes;
    }

    XlsxArchive& m_archive;
    std::string m_name;
    std::size_t m_declaredSize;
    bool m_ended = false;
    SafeXmlReader m_reader;
};

// The sheets' part names, in the workbook's order. Only the relationships the sheets name are
// kept, so that what the listing costs follows the sheets, at most kMaxXlsxSheets of them.
std::vector<std::string> sheetParts(XlsxArchive& archive)
{
    const std::string relsPart = "xl/_rels/workbook.xml.rels";
    if (!archive.has(relsPart)) notAWorkbook("it has no part " + relsPart);
    std::vector<std::string> ids;
    {
        XlsxPart part(archive, "xl/workbook.xml");
        SafeXmlReader& workbook = part.reader();
        while (workbook.next() != SafeXmlReader::Token::endDocument) {
            if (!workbook.isStartElement() || workbook.name() != "sheet") continue;
            if (ids.size() == kMaxXlsxSheets) {
                throw ImportFileException(kWorkbookFile, "lists more than " + std::to_string(kMaxXlsxSheets) + " sheets",
                                          ImportFileException::Reason::tooManySheets);
            }
            ids.emplace_back(workbook.attribute("id"));
        }
        part.finish();
    }
    // A relationship written twice is read as its last.
    std::unordered_map<std::string, std::optional<std::string>> targets;
    for (const std::string& id : ids) targets.try_emplace(id);
    {
        XlsxPart part(archive, relsPart);
        SafeXmlReader& rels = part.reader();
        while (rels.next() != SafeXmlReader::Token::endDocument) {
            if (!rels.isStartElement() || rels.name() != "Relationship") continue;
            const auto named = targets.find(std::string(rels.attribute("Id")));
            if (named != targets.end()) named->second = std::string(rels.attribute("Target"));
        }
        part.finish();
    }
    std::vector<std::string> parts;
    parts.reserve(ids.size());
    for (const std::string& id : ids) {
        const std::optional<std::string>& path = targets.at(id);
        if (!path) notAWorkbook("a sheet has no part");
        parts.push_back(path->starts_with('/') ? path->substr(1) : "xl/" + *path);
    }
    return parts;
}

// Appends the text of the string item the reader is at the start of (a shared text, or a cell's
// inline text): its text runs, read to the item's end. Phonetic runs ("rPh"), a reading aid
// shown above the text, are no part of it.
void readStringItem(SafeXmlReader& reader, std::string& out)
{
    const int level = reader.depth();
    int phonetic = 0;
    while (reader.depth() >= level) {
        const auto token = reader.next();
        if (token == SafeXmlReader::Token::endDocument) break;
        if (token == SafeXmlReader::Token::endElement && reader.name() == "rPh") --phonetic;
        if (token != SafeXmlReader::Token::startElement) continue;
        if (reader.name() == "rPh") {
            ++phonetic;
        } else if (reader.name() == "t" && phonetic == 0) {
            reader.readAllText(out);
        }
    }
}

// The workbook's shared texts one after another in one text, each known by where it ends: a text
// costs its own bytes and four more, however short.
class SharedTexts {
public:
    explicit SharedTexts(XlsxArchive& archive)
    {
        if (!archive.has("xl/sharedStrings.xml")) return;
        XlsxPart part(archive, "xl/sharedStrings.xml");
        SafeXmlReader& reader = part.reader();
        while (reader.next() != SafeXmlReader::Token::endDocument) {
            if (!reader.isStartElement() || reader.name() != "si") continue;
            if (m_ends.size() == kMaxXlsxSharedTexts) notAWorkbook("it holds more shared texts than its cells could use");
            readStringItem(reader, m_text);
            // The texts are no longer than the part, itself within the unpacking limit.
            m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
        }
        part.finish();
    }

    std::size_t size() const { return m_ends.size(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(start, m_ends[index] - start);
    }

private:
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
};

// "B7" as column 1, row 6.
std::optional<std::pair<long, long>> cellPosition(std::string_view reference)
{
    long column = 0, row = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        column = column * 26 + (reference[i] - 'A' + 1);
        if (column > kMaxXlsxColumns) return std::nullopt;
    }
    const std::size_t digits = i;
    for (; i < reference.size() && reference[i] >= '0' && reference[i] <= '9'; ++i) {
        row = row * 10 + (reference[i] - '0');
        if (row > kMaxXlsxRows) return std::nullopt;
    }
    if (column == 0 || i == digits || i != reference.size() || row == 0) return std::nullopt;
    return std::pair(column - 1, row - 1);
}

// Where the reading stands in the workbook: sheets read, and how far into the one being read.
struct SheetsProgress {
    std::size_t index;
    std::size_t count;

    // A sheet is this many steps of the progress.
    static constexpr std::size_t kSteps = 1024;

    void at(std::size_t offset, std::size_t size) const
    {
        const std::size_t within = size == 0 ? 0 : static_cast<std::size_t>(static_cast<double>(offset) / static_cast<double>(size) * kSteps);
        importCheckpoint(index * kSteps + std::min(within, kSteps), count * kSteps);
    }
};

// One sheet read into the rows: its first row is the header, each other row goes through the
// table cell by cell. What it costs follows the sheet's own cells, never how far they lie.
void readSheet(XlsxArchive& archive, const std::string& part, const SharedTexts& strings,
               SheetsProgress progress, ImportRows& out, ImportTextBudget& budget)
{
    const std::string sheet = "sheet " + std::to_string(progress.index + 1);
    const auto fail = [&sheet](const std::string& problem) { throw ImportFileException(kWorkbookFile, problem + " in " + sheet); };
    XlsxPart xml(archive, part, sheet);
    SafeXmlReader& reader = xml.reader();
    std::map<std::size_t, std::string> header;
    std::unique_ptr<ImportTable> table;
    bool inDataRow = false;
    bool anyCell = false;
    long row = -1;
    long column = -1;
    const auto endDataRow = [&] {
        if (inDataRow) table->endRow();
        inDataRow = false;
    };
    while (reader.next() != SafeXmlReader::Token::endDocument) {
        if (!reader.isStartElement()) continue;
        const std::string_view name = reader.name();
        if (name == "row") {
            const std::string_view r = reader.attribute("r");
            long next = row + 1;
            if (!r.empty()) {
                const auto position = cellPosition("A" + std::string(r));
                if (!position) fail("has a row number that is not valid");
                next = position->second;
            }
            if (next <= row) fail("has rows out of order");
            if (next >= kMaxXlsxRows) fail("has a row number that is not valid");
            endDataRow();
            row = next;
            column = -1;
            if (row > 0) {
                if (!table) table = std::make_unique<ImportTable>(HeaderNames(header.begin(), header.end()), out, budget);
                inDataRow = true;
                if ((row & 255) == 0) {
                    progress.at(reader.offset(), xml.declaredSize());
                }
            }
            continue;
        }
        if (name != "c" || row < 0) continue;
        const std::string_view reference = reader.attribute("r");
        if (!reference.empty()) {
            const auto position = cellPosition(reference);
            if (!position || position->second != row) fail("has a cell reference that is not valid");
            column = position->first;
        } else if (++column >= kMaxXlsxColumns) {
            fail("has a cell reference that is not valid");
        }
        const std::string type(reader.attribute("t"));
        const bool isText = type == "s" || type == "str" || type == "inlineStr";
        std::string text;
        bool hasValue = false;
        const int level = reader.depth();
        while (reader.depth() >= level) {
            if (reader.next() != SafeXmlReader::Token::startElement) continue;
            const std::string_view child = reader.name();
            if (child == "v" || (child == "t" && type == "inlineStr")) {
                reader.readAllText(text);
                hasValue = true;
            } else if (child == "is" && type == "inlineStr") {
                readStringItem(reader, text);
                hasValue = true;
            }
        }
        anyCell = true;
        std::string_view value = text;
        if (type == "s" && hasValue) {
            std::size_t index = 0;
            try {
                index = std::stoul(text);
            } catch (const std::exception&) {
                index = strings.size();
            }
            if (index >= strings.size()) fail("has a cell that refers to a missing text");
            // The shared text is read where it lies; a cell copies it only into a field it feeds.
            value = strings[index];
        } else if (type == "b") {
            if (text == "1") value = "true";
            if (text == "0") value = "false";
        }
        if (row == 0) {
            // Only the header's text cells name a column; a data row never does.
            if (isText) header.insert_or_assign(static_cast<std::size_t>(column), importColumnName(value));
            continue;
        }
        table->cell(static_cast<std::size_t>(column), value);
    }
    endDataRow();
    xml.finish();
    if (!anyCell) throw ImportFileException(kWorkbookFile, "has no rows in " + sheet);
    if (table) table->finish();
}

}  // namespace

ImportRows readXlsxRows(std::string_view bytes)
{
    ImportRows out;
    readXlsxRows(bytes, out);
    return out;
}

void readXlsxRows(std::string_view bytes, ImportRows& out)
{
    XlsxArchive archive(bytes);
    const auto parts = sheetParts(archive);
    const SharedTexts strings(archive);
    ImportTextBudget budget(archive.declaredSize(), kWorkbookFile);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SheetsProgress progress{i, parts.size()};
        // A workbook may list a great many sheets, each of them short.
        progress.at(0, 1);
        readSheet(archive, parts[i], strings, progress, out, budget);
    }
}

std::vector<CSVParseResult> parseXlsx(std::string_view bytes)
{
    return readXlsxRows(bytes).rows;
}

}  // namespace tessaly
