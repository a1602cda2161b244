#include "stories/import/csv_reader.h"

#include <array>
#include <exception>
#include <utility>

#include "core/utf8.h"
#include "model/exceptions/import_exceptions.h"

namespace tessaly {

namespace {

bool isBlankBeforeQuote(char c, char separator)
{
    return c == ' ' || (c == '\t' && separator != '\t');
}

std::string lowerTrimmed(std::string_view cell)
{
    std::string text(trimWhitespace(cell));
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool splitFits(const std::optional<CsvRows>& rows)
{
    return rows && rows->size() >= 2 && rows->front().size() > 1;
}

bool hasTwoRows(const std::optional<CsvRows>& rows)
{
    return rows && rows->size() >= 2;
}

// The fields of a row and the header names each is read from, in the order tried.
enum Field { kName, kUrls, kUsername, kPassword, kNote, kFolder, kTotp, kFieldCount };

const std::array<std::vector<std::string_view>, kFieldCount> kSynonyms = {{
    {"name", "title", "account"},
    {"urls", "url", "web site", "login_uri"},
    {"username", "login", "login name", "login_username"},
    {"password", "pwd", "login_password"},
    {"note", "comments", "notes"},
    {"folder", "group", "category/subcategory"},
    {"totp", "login_totp"},
}};

// The column each field is read from, or -1: the first synonym that names a column.
std::array<long, kFieldCount> fieldColumns(const std::vector<std::optional<std::string>>& header)
{
    std::array<long, kFieldCount> columns{};
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        columns[field] = -1;
        for (const std::string_view name : kSynonyms[field]) {
            for (std::size_t column = 0; column < header.size(); ++column) {
                if (header[column] == name) columns[field] = static_cast<long>(column);
            }
            if (columns[field] >= 0) break;
        }
    }
    return columns;
}

std::optional<CSVParseResult> classify(std::array<std::string, kFieldCount> cell)
{
    const bool hasName = !cell[kName].empty();
    if (!cell[kUrls].empty() || (hasName && !cell[kUsername].empty()) || !cell[kTotp].empty()) {
        CSVParseResultInternetAccount account;
        account.folder = std::move(cell[kFolder]);
        account.note = std::move(cell[kNote]);
        account.name = std::move(cell[kName]);
        if (!cell[kUrls].empty()) account.urls = urlsSeparatorsToList(cell[kUrls]);
        account.username = std::move(cell[kUsername]);
        account.password = std::move(cell[kPassword]);
        account.totp = std::move(cell[kTotp]);
        return account;
    }
    if (hasName && (!cell[kNote].empty() || !cell[kPassword].empty())) {
        CSVParseResultSecureCode code;
        code.folder = std::move(cell[kFolder]);
        code.name = std::move(cell[kName]);
        code.code = !cell[kPassword].empty() ? cell[kPassword] : cell[kNote];
        code.note = std::move(cell[kNote]);
        return code;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CsvRows> splitCsv(std::string_view text, char separator, std::string_view lineEnd)
{
    CsvRows rows;
    const std::size_t n = text.size();
    if (n == 0) return rows;
    std::vector<std::string> row;
    std::string cell;
    std::size_t cells = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t quote = i;
        while (quote < n && isBlankBeforeQuote(text[quote], separator)) ++quote;
        if (quote < n && text[quote] == '"') {
            i = quote + 1;
            bool closed = false;
            while (i < n) {
                const std::size_t next = text.find('"', i);
                if (next == std::string_view::npos) break;
                cell.append(text.substr(i, next - i));
                if (next + 1 < n && text[next + 1] == '"') {
                    cell += '"';
                    i = next + 2;
                } else {
                    i = next + 1;
                    closed = true;
                    break;
                }
            }
            if (!closed) return std::nullopt;
        }
        // An unquoted cell, or what follows a closing quote, runs to the separator or line end.
        const std::size_t start = i;
        while (i < n && text[i] != separator && !(text[i] == lineEnd[0] && text.substr(i).starts_with(lineEnd))) {
            ++i;
        }
        cell.append(text.substr(start, i - start));
        if (++cells > kMaxCsvCells) {
            throw CSVWrongFormatException("the file holds more than " + std::to_string(kMaxCsvCells) + " cells");
        }
        row.push_back(std::move(cell));
        cell.clear();
        if (i >= n) {
            rows.push_back(std::move(row));
            break;
        }
        if (text[i] == separator) {
            ++i;
            continue;
        }
        i += lineEnd.size();
        rows.push_back(std::move(row));
        row.clear();
        if (i >= n) break;
    }
    return rows;
}

CsvRows robustSplitCsv(std::string_view text)
{
    std::string_view lineEnd = "\r\n";
    std::optional<CsvRows> rows = splitCsv(text, ',', lineEnd);
    if (splitFits(rows)) return std::move(*rows);
    for (const std::string_view next : {std::string_view("\r"), std::string_view("\n")}) {
        if (hasTwoRows(rows)) break;
        lineEnd = next;
        rows = splitCsv(text, ',', lineEnd);
        if (splitFits(rows)) return std::move(*rows);
    }
    if (!rows) throw CSVWrongFormatException("a quoted cell has no closing quote");
    if (rows->size() < 2) throw CSVEmptyException();
    for (const char separator : {';', '\t'}) {
        rows = splitCsv(text, separator, lineEnd);
        if (splitFits(rows)) return std::move(*rows);
    }
    throw CSVWrongFormatException("No suitable delimiter could be found");
}

std::vector<CSVParseResult> parseCSV(std::string_view text)
{
    if (text.empty()) throw CSVEmptyException();
    std::string withoutMark;
    const char first = text.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '"' || first == '\'')) {
        std::size_t next = 0;
        const char32_t dropped = readUtf8CodePoint(text, next);
        // A character outside the BMP is two UTF-16 units: dropping one leaves a lone half.
        if (dropped > 0xFFFF) withoutMark = "\xEF\xBF\xBD";
        withoutMark.append(text.substr(next));
        text = withoutMark;
    }
    try {
        CsvRows rows = robustSplitCsv(text);
        std::size_t headerRow = 0;
        if (lowerTrimmed(rows[0][0]).starts_with("column")) headerRow = 1;
        HeaderedRows table;
        for (const std::string& cell : rows[headerRow]) table.header.emplace_back(lowerTrimmed(cell));
        if (rows.size() <= headerRow + 1) throw CSVEmptyException();
        const std::size_t width = table.header.size();
        table.rows.reserve(rows.size() - headerRow - 1);
        for (std::size_t r = headerRow + 1; r < rows.size(); ++r) {
            std::vector<std::string>& row = rows[r];
            if (row.size() < width) {
                throw CSVWrongFormatException("row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) +
                                              (row.size() == 1 ? " cell" : " cells") + " where the header has " +
                                              std::to_string(width));
            }
            row.resize(width);
            for (std::string& cell : row) {
                const std::string_view trimmed = trimWhitespace(cell);
                if (trimmed.size() != cell.size()) cell = std::string(trimmed);
            }
            table.rows.push_back(std::move(row));
        }
        return csvListFromMapList(std::span(&table, 1));
    } catch (const CSVEmptyException&) {
        throw;
    } catch (const CSVWrongFormatException&) {
        throw;
    } catch (const std::exception& error) {
        throw CSVWrongFormatException(error.what());
    }
}

std::vector<CSVParseResult> csvListFromMapList(std::span<const HeaderedRows> tables)
{
    std::vector<CSVParseResult> results;
    for (const HeaderedRows& table : tables) {
        const auto columns = fieldColumns(table.header);
        for (const auto& row : table.rows) {
            std::array<std::string, kFieldCount> cells;
            for (std::size_t field = 0; field < kFieldCount; ++field) {
                const long column = columns[field];
                if (column >= 0 && static_cast<std::size_t>(column) < row.size()) cells[field] = row[column];
            }
            if (auto result = classify(std::move(cells))) results.push_back(std::move(*result));
        }
    }
    return results;
}

std::vector<std::string> urlsSeparatorsToList(std::string_view text)
{
    std::string_view separator;
    if (text.find(" - ") != std::string_view::npos) {
        separator = " - ";
    } else if (text.find('\n') != std::string_view::npos) {
        separator = "\n";
    } else if (text.find(',') != std::string_view::npos) {
        separator = ",";
    } else {
        return {std::string(text)};
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + separator.size();
    }
    return parts;
}

}  // namespace tessaly
