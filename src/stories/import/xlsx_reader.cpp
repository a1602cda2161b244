#include "stories/import/xlsx_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <minizip/unzip.h>

#include "stories/import/csv_reader.h"
#include "stories/import/import_errors.h"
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

// The parts of the archive, all unpacked together within the size limit.
class XlsxArchive {
public:
    explicit XlsxArchive(std::string_view bytes) : m_stream{bytes}
    {
        zlib_filefunc64_def functions{openMemoryZip, readMemoryZip, writeMemoryZip, tellMemoryZip,
                                      seekMemoryZip, closeMemoryZip, errorMemoryZip, &m_stream};
        m_zip = unzOpen2_64("", &functions);
        if (!m_zip) notAWorkbook("its archive cannot be opened");
    }
    ~XlsxArchive() { unzClose(m_zip); }
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    bool has(const char* name) { return unzLocateFile(m_zip, name, 1) == UNZ_OK; }

    QByteArray read(const char* name)
    {
        if (!has(name)) notAWorkbook(std::string("it has no part ") + name);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) notAWorkbook(std::string("its part ") + name + " cannot be unpacked");
        QByteArray data;
        char chunk[65536];
        int count = 0;
        while ((count = unzReadCurrentFile(m_zip, chunk, sizeof chunk)) > 0) {
            m_unpacked += static_cast<std::size_t>(count);
            if (m_unpacked > kMaxImportFileBytes) {
                unzCloseCurrentFile(m_zip);
                throw ImportFileException(kWorkbookFile, "unpacks to more than " +
                                                             std::to_string(kMaxImportFileBytes / (1024 * 1024)) + " MB");
            }
            data.append(chunk, count);
        }
        // Closing checks the part's checksum.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || count < 0) notAWorkbook(std::string("its part ") + name + " is damaged");
        return data;
    }

private:
    MemoryZipStream m_stream;
    unzFile m_zip = nullptr;
    std::size_t m_unpacked = 0;
};

std::string attribute(QXmlStreamReader& xml, QStringView name)
{
    for (const auto& a : xml.attributes()) {
        if (a.name() == name) return a.value().toString().toStdString();
    }
    return {};
}

// The sheets' part names, in the workbook's order.
std::vector<std::string> sheetParts(XlsxArchive& archive)
{
    std::map<std::string, std::string> targets;
    {
        SafeXmlReader rels(archive.read("xl/_rels/workbook.xml.rels"), kWorkbookFile);
        while (rels.next() != QXmlStreamReader::EndDocument) {
            if (rels.xml().isStartElement() && rels.xml().name() == u"Relationship") {
                targets[attribute(rels.xml(), u"Id")] = attribute(rels.xml(), u"Target");
            }
        }
    }
    std::vector<std::string> parts;
    SafeXmlReader workbook(archive.read("xl/workbook.xml"), kWorkbookFile);
    while (workbook.next() != QXmlStreamReader::EndDocument) {
        if (!workbook.xml().isStartElement() || workbook.xml().name() != u"sheet") continue;
        const auto target = targets.find(attribute(workbook.xml(), u"id"));
        if (target == targets.end()) notAWorkbook("a sheet has no part");
        const std::string& path = target->second;
        parts.push_back(path.starts_with('/') ? path.substr(1) : "xl/" + path);
    }
    return parts;
}

std::vector<std::string> sharedStrings(XlsxArchive& archive)
{
    std::vector<std::string> strings;
    if (!archive.has("xl/sharedStrings.xml")) return strings;
    SafeXmlReader reader(archive.read("xl/sharedStrings.xml"), kWorkbookFile);
    while (reader.next() != QXmlStreamReader::EndDocument) {
        if (!reader.xml().isStartElement() || reader.xml().name() != u"si") continue;
        // The text runs of the item; phonetic runs ("rPh") are no part of the text.
        QString text;
        const int level = reader.depth();
        bool inPhonetic = false;
        while (reader.depth() >= level) {
            const auto token = reader.next();
            if (token == QXmlStreamReader::StartElement && reader.xml().name() == u"rPh") inPhonetic = true;
            if (token == QXmlStreamReader::EndElement && reader.xml().name() == u"rPh") inPhonetic = false;
            if (token == QXmlStreamReader::StartElement && reader.xml().name() == u"t" && !inPhonetic) {
                text += QString::fromStdString(reader.readAllText());
            }
        }
        strings.push_back(text.toStdString());
    }
    return strings;
}

// "B7" as column 1, row 6.
std::optional<std::pair<long, long>> cellPosition(const std::string& reference)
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

struct XlsxCell {
    std::string text;
    bool isText = false;
};

// The rows of one sheet: its header and data rows with the cells of named columns only.
HeaderedRows readSheet(XlsxArchive& archive, const std::string& part, const std::vector<std::string>& strings,
                       std::size_t sheetNumber)
{
    const std::string sheet = "sheet " + std::to_string(sheetNumber);
    const auto fail = [&sheet](const std::string& problem) { throw ImportFileException(kWorkbookFile, problem + " in " + sheet); };
    SafeXmlReader reader(archive.read(part.c_str()), kWorkbookFile, sheet);
    HeaderedRows table;
    bool anyCell = false;
    long row = -1;
    long column = -1;
    long storedRow = -1;
    while (reader.next() != QXmlStreamReader::EndDocument) {
        if (!reader.xml().isStartElement()) continue;
        const auto name = reader.xml().name();
        if (name == u"row") {
            const std::string r = attribute(reader.xml(), u"r");
            long next = row + 1;
            if (!r.empty()) {
                const auto position = cellPosition("A" + r);
                if (!position) fail("has a row number that is not valid");
                next = position->second;
            }
            if (next <= row) fail("has rows out of order");
            if (next >= kMaxXlsxRows) fail("has a row number that is not valid");
            row = next;
            column = -1;
            continue;
        }
        if (name != u"c" || row < 0) continue;
        const std::string reference = attribute(reader.xml(), u"r");
        if (!reference.empty()) {
            const auto position = cellPosition(reference);
            if (!position || position->second != row) fail("has a cell reference that is not valid");
            column = position->first;
        } else if (++column >= kMaxXlsxColumns) {
            fail("has a cell reference that is not valid");
        }
        const std::string type = attribute(reader.xml(), u"t");
        XlsxCell cell;
        cell.isText = type == "s" || type == "str" || type == "inlineStr";
        bool hasValue = false;
        const int level = reader.depth();
        while (reader.depth() >= level) {
            if (reader.next() != QXmlStreamReader::StartElement) continue;
            const auto child = reader.xml().name();
            if (child == u"v" || (child == u"t" && type == "inlineStr")) {
                cell.text += reader.readAllText();
                hasValue = true;
            }
        }
        anyCell = true;
        if (type == "s" && hasValue) {
            std::size_t index = 0;
            try {
                index = std::stoul(cell.text);
            } catch (const std::exception&) {
                index = strings.size();
            }
            if (index >= strings.size()) fail("has a cell that refers to a missing text");
            cell.text = strings[index];
        } else if (type == "b") {
            cell.text = cell.text == "1" ? "true" : cell.text == "0" ? "false" : cell.text;
        }
        if (row == 0) {
            if (static_cast<std::size_t>(column) >= table.header.size()) table.header.resize(column + 1);
            if (cell.isText) table.header[column] = std::move(cell.text);
            continue;
        }
        if (static_cast<std::size_t>(column) >= table.header.size() || !table.header[column]) continue;
        // Only rows with a cell in a named column are kept: any other row is empty, and an
        // empty row is no credential.
        if (storedRow != row) {
            table.rows.emplace_back();
            storedRow = row;
        }
        auto& cells = table.rows.back();
        if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(column + 1);
        cells[column] = std::move(cell.text);
    }
    if (!anyCell) throw ImportFileException(kWorkbookFile, "has no rows in " + sheet);
    return table;
}

}  // namespace

std::vector<CSVParseResult> parseXlsx(std::string_view bytes)
{
    XlsxArchive archive(bytes);
    const auto parts = sheetParts(archive);
    const auto strings = sharedStrings(archive);
    std::vector<HeaderedRows> tables;
    for (std::size_t i = 0; i < parts.size(); ++i) tables.push_back(readSheet(archive, parts[i], strings, i + 1));
    return csvListFromMapList(tables);
}

}  // namespace tessaly
