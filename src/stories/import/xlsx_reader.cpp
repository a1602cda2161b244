#include "stories/import/xlsx_reader.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include <QBuffer>
#include <quazip.h>
#include <quazipfile.h>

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

// The parts of the archive, each unpacked at most once, all together within the size limit.
class XlsxArchive {
public:
    explicit XlsxArchive(std::string_view bytes)
        : m_bytes(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))),
          m_buffer(&m_bytes),
          m_zip(&m_buffer)
    {
        if (!m_zip.open(QuaZip::mdUnzip)) notAWorkbook("its archive cannot be opened");
    }

    bool has(const QString& name) { return m_zip.setCurrentFile(name); }

    QByteArray read(const QString& name)
    {
        if (!m_zip.setCurrentFile(name)) notAWorkbook("it has no part " + name.toStdString());
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) notAWorkbook("its part " + name.toStdString() + " cannot be unpacked");
        QByteArray data;
        char chunk[65536];
        while (true) {
            const qint64 count = file.read(chunk, sizeof chunk);
            if (count < 0) notAWorkbook("its part " + name.toStdString() + " is damaged");
            if (count == 0) break;
            m_unpacked += static_cast<std::size_t>(count);
            if (m_unpacked > kMaxImportFileBytes) {
                throw ImportFileException(kWorkbookFile, "unpacks to more than " +
                                                             std::to_string(kMaxImportFileBytes / (1024 * 1024)) + " MB");
            }
            data.append(chunk, static_cast<qsizetype>(count));
        }
        file.close();
        if (file.getZipError() != 0) notAWorkbook("its part " + name.toStdString() + " is damaged");
        return data;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QuaZip m_zip;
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
std::vector<QString> sheetParts(XlsxArchive& archive)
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
    std::vector<QString> parts;
    SafeXmlReader workbook(archive.read("xl/workbook.xml"), kWorkbookFile);
    while (workbook.next() != QXmlStreamReader::EndDocument) {
        if (!workbook.xml().isStartElement() || workbook.xml().name() != u"sheet") continue;
        const auto target = targets.find(attribute(workbook.xml(), u"id"));
        if (target == targets.end()) notAWorkbook("a sheet has no part");
        const std::string& path = target->second;
        parts.push_back(QString::fromStdString(path.starts_with('/') ? path.substr(1) : "xl/" + path));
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
HeaderedRows readSheet(XlsxArchive& archive, const QString& part, const std::vector<std::string>& strings,
                       std::size_t sheetNumber)
{
    const std::string sheet = "sheet " + std::to_string(sheetNumber);
    const auto fail = [&sheet](const std::string& problem) { throw ImportFileException(kWorkbookFile, problem + " in " + sheet); };
    SafeXmlReader reader(archive.read(part), kWorkbookFile, sheet);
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
        } else {
            ++column;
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
