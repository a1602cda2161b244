/*
 * Prepares export rows for the text formats and tells which of them an import would not restore.
 * Rows are sorted in place first; the CSV path then goes through a table of cells, which encodeCSV
 * turns into bytes, while the JSON path serializes the rows directly. The check of what reads back
 * works on the same rows and depends on the format chosen.
 */
#include "stories/export/export_encoders.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include <QString>

#include "core/json_write.h"
#include "stories/export/export_text.h"
#include "stories/import/csv_parse_result.h"
#include "stories/import/export_columns.h"
#include "stories/import/export_structure_json.h"

namespace tessaly {

namespace {

void appendCsvCell(std::string& out, const std::string& cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        out.append(cell);
        return;
    }
    // The cell say "hi" comes out as "say ""hi""", the outer quotes being the ones added here.
    out += '"';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

void sortExportRows(std::vector<ExportStructure>& rows)
{
    // QString compares by UTF-16 code units.
    using Key = std::tuple<QString, QString, QString>;
    // keys[i] belongs to rows[i], so the rows must stay in place until the order is settled.
    // Building the keys once spares a conversion and lower-casing in each comparison.
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) {
        keys.emplace_back(QString::fromStdString(row.folder).toLower(), QString::fromStdString(row.name).toLower(),
                          QString::fromStdString(row.username).toLower());
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indexes, not rows: names c, a, b in one folder give the order 1, 2, 0. Rows with equal
    // keys keep their incoming order.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<ExportStructure> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (const std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::vector<std::vector<std::string>> exportStructureToCsvRows(std::span<const ExportStructure> rows)
{
    std::vector<std::vector<std::string>> out;
    out.reserve(rows.size() + 1);
    out.emplace_back(kCsvExportColumns.begin(), kCsvExportColumns.end());
    for (const auto& row : rows) {
        // The cells must follow the order of kCsvExportColumns, which fills the header row above.
        out.push_back({row.folder, row.name, row.username, row.password, row.urls.empty() ? "" : row.urls.front(),
                       joinTexts(row.urls, kCsvExportUrlsSeparator), row.note, row.totp});
    }
    return out;
}

std::string encodeCSV(const std::vector<std::vector<std::string>>& rows)
{
    std::string out = "\xEF\xBB\xBF";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out.append("\r\n");
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) out += ',';
            appendCsvCell(out, rows[r][c]);
        }
    }
    return out;
}

std::string encodeExportJson(std::span<const ExportStructure> rows)
{
    return json::serialize(exportStructureToJson(rows));
}

std::vector<std::string> namesNotReadBack(ExportFormat format, std::span<const ExportStructure> rows)
{
    std::vector<std::string> names;
    if (format == ExportFormat::pdf) return names;
    for (const ExportStructure& row : rows) {
        // A JSON object keeps a secure code's code whatever its name; a row of cells needs both.
        const bool readBack = row.isSecureCode ? format == ExportFormat::json || (!row.name.empty() && !row.password.empty())
                                               : makesInternetAccount(!row.urls.empty(), row.name, row.username, row.totp);
        // Duplicate and empty names are kept, so the list has one entry for each row concerned.
        if (!readBack) names.push_back(row.name);
    }
    return names;
}

}  // namespace tessaly
