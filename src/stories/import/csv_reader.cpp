#include "stories/import/csv_reader.h"

#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "core/utf8.h"
#include "model/exceptions/import_exceptions.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"
#include "stories/import/import_table.h"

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

// Cuts the text into cells, handing each to onCell (a view that lives until the next call) and
// each row's end to onRowEnd, which is given the offset reached. False when a quoted cell has no
// closing quote; CSVWrongFormatException beyond kMaxCsvCells cells.
template <class OnCell, class OnRowEnd>
bool scanCsv(std::string_view text, char separator, std::string_view lineEnd, OnCell&& onCell, OnRowEnd&& onRowEnd)
{
    const std::size_t n = text.size();
    if (n == 0) return true;
    std::string quoted;
    std::size_t cells = 0;
    std::size_t i = 0;
    while (true) {
        quoted.clear();
        bool wasQuoted = false;
        std::size_t quote = i;
        while (quote < n && isBlankBeforeQuote(text[quote], separator)) ++quote;
        if (quote < n && text[quote] == '"') {
            wasQuoted = true;
            i = quote + 1;
            bool closed = false;
            while (i < n) {
                const std::size_t next = text.find('"', i);
                if (next == std::string_view::npos) break;
                quoted.append(text.substr(i, next - i));
                if (next + 1 < n && text[next + 1] == '"') {
                    quoted += '"';
                    i = next + 2;
                } else {
                    i = next + 1;
                    closed = true;
                    break;
                }
            }
            if (!closed) return false;
        }
        // An unquoted cell, or what follows a closing quote, runs to the separator or line end.
        const std::size_t start = i;
        while (i < n && text[i] != separator && !(text[i] == lineEnd[0] && text.substr(i, lineEnd.size()) == lineEnd)) {
            ++i;
        }
        if (++cells > kMaxCsvCells) {
            throw CSVWrongFormatException("the file holds more than " + std::to_string(kMaxCsvCells) + " cells",
                                          {.kind = CsvProblem::Kind::tooManyCells, .expected = kMaxCsvCells});
        }
        if (wasQuoted) {
            quoted.append(text.substr(start, i - start));
            onCell(std::string_view(quoted));
        } else {
            onCell(text.substr(start, i - start));
        }
        if (i >= n) {
            onRowEnd(i);
            break;
        }
        if (text[i] == separator) {
            ++i;
            continue;
        }
        i += lineEnd.size();
        onRowEnd(i);
        if (i >= n) break;
    }
    return true;
}

// What one way of cutting the text gives, without keeping the cells.
struct CsvShape {
    bool quoteOpen = false;
    std::size_t rows = 0;
    std::size_t firstRowCells = 0;

    bool fits() const { return !quoteOpen && rows >= 2 && firstRowCells > 1; }
    bool hasTwoRows() const { return !quoteOpen && rows >= 2; }
};

CsvShape shapeOf(std::string_view text, char separator, std::string_view lineEnd)
{
    CsvShape shape;
    std::size_t cells = 0;
    shape.quoteOpen = !scanCsv(
        text, separator, lineEnd, [&cells](std::string_view) { ++cells; },
        [&](std::size_t reached) {
            if (shape.rows++ == 0) shape.firstRowCells = cells;
            if ((shape.rows & 1023) == 0) importCheckpoint(reached, text.size());
        });
    return shape;
}

// The separator and line end of an import CSV text: "," then ";" then tab, "\r\n", "\r" or
// "\n", whichever first gives two rows of which the first has more than one cell.
struct CsvDialect {
    char separator;
    std::string_view lineEnd;
    std::size_t rows;
};

CsvDialect csvDialect(std::string_view text)
{
    std::string_view lineEnd = "\r\n";
    // Without a carriage return the first two line ends cut nothing: one row at most, or a quote
    // left open, and the next line end is tried either way. Skipping them spares two passes.
    const bool carriageReturns = text.find('\r') != std::string_view::npos;
    CsvShape shape;
    if (carriageReturns) {
        shape = shapeOf(text, ',', lineEnd);
        if (shape.fits()) return {',', lineEnd, shape.rows};
    }
    for (const std::string_view next : {std::string_view("\r"), std::string_view("\n")}) {
        if (shape.hasTwoRows()) break;
        lineEnd = next;
        if (!carriageReturns && next == "\r") continue;
        shape = shapeOf(text, ',', lineEnd);
        if (shape.fits()) return {',', lineEnd, shape.rows};
    }
    // A quote that "," never closes may be an ordinary character under another separator.
    if (!shape.quoteOpen && shape.rows < 2) throw CSVEmptyException();
    const bool commaQuoteOpen = shape.quoteOpen;
    bool quoteOpen = true;
    for (const char separator : {';', '\t'}) {
        shape = shapeOf(text, separator, lineEnd);
        if (shape.fits()) return {separator, lineEnd, shape.rows};
        quoteOpen = quoteOpen && shape.quoteOpen;
    }
    if (commaQuoteOpen && quoteOpen) {
        throw CSVWrongFormatException("a quoted cell has no closing quote", {.kind = CsvProblem::Kind::quoteNotClosed});
    }
    throw CSVWrongFormatException("No suitable delimiter could be found", {.kind = CsvProblem::Kind::noSuitableDelimiter});
}

// The text read row by row into the table, once the header is known.
void readCsvTable(std::string_view text, char separator, std::string_view lineEnd, std::size_t totalRows,
                  ImportRows& out)
{
    ImportTextBudget budget(text.size(), "The CSV file");
    std::vector<std::string> first;
    std::vector<std::optional<std::string>> header;
    std::unique_ptr<ImportTable> table;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t dataRows = 0;
    // The rows the progress counts: those after the header, the only ones an element comes from.
    std::size_t totalDataRows = 0;
    scanCsv(
        text, separator, lineEnd,
        [&](std::string_view cell) {
            if (table) {
                // This app's own export adds no blanks around a cell: those it holds are the text's.
                table->cell(column, table->readsOwnExport() ? cell : trimWhitespace(cell));
            } else {
                first.emplace_back(cell);
            }
            ++column;
        },
        [&](std::size_t reached) {
            if (!table) {
                // The first row is the header, unless it is a generic one ("Column1", ...).
                const bool generic = row == 0 && lowerTrimmed(first.front()).starts_with("column");
                if (!generic) {
                    for (const std::string& cell : first) header.emplace_back(lowerTrimmed(cell));
                    table = std::make_unique<ImportTable>(header, out, budget);
                    totalDataRows = totalRows - (row + 1);
                    // A file without a header row: its first row is data, none of whose cells
                    // (a password among them) may be shown as a column's name.
                    if (!table->readsAnyColumn()) {
                        throw CSVWrongFormatException("the first line names no column the import reads",
                                                      {.kind = CsvProblem::Kind::noKnownColumn});
                    }
                }
                first.clear();
            } else {
                if (column < header.size()) {
                    throw CSVWrongFormatException("row " + std::to_string(row + 1) + " has " + std::to_string(column) +
                                                  (column == 1 ? " cell" : " cells") + " where the header has " +
                                                  std::to_string(header.size()),
                                                  {.kind = CsvProblem::Kind::shortRow, .row = row + 1, .cells = column,
                                                   .expected = header.size()});
                }
                table->endRow();
                if ((++dataRows & 1023) == 0) importCheckpoint(dataRows, totalDataRows, true);
            }
            ++row;
            column = 0;
        });
    if (dataRows == 0) throw CSVEmptyException();
    table->finish();
}

}  // namespace

std::optional<CsvRows> splitCsv(std::string_view text, char separator, std::string_view lineEnd)
{
    CsvRows rows;
    std::vector<std::string> row;
    const bool closed = scanCsv(
        text, separator, lineEnd, [&row](std::string_view cell) { row.emplace_back(cell); },
        [&](std::size_t) { rows.push_back(std::exchange(row, {})); });
    if (!closed) return std::nullopt;
    return rows;
}

CsvRows robustSplitCsv(std::string_view text)
{
    const CsvDialect dialect = csvDialect(text);
    return *splitCsv(text, dialect.separator, dialect.lineEnd);
}

ImportRows readCsvRows(std::string_view text)
{
    ImportRows out;
    readCsvRows(text, out);
    return out;
}

void readCsvRows(std::string_view text, ImportRows& out)
{
    if (text.empty()) throw CSVEmptyException();
    std::string withoutMark;
    const char first = text.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '"' || first == '\'')) {
        std::size_t next = 0;
        const char32_t dropped = readUtf8CodePoint(text, next);
        // A character outside the BMP is two UTF-16 units: dropping one leaves a lone half.
        if (dropped > 0xFFFF) {
            withoutMark = "\xEF\xBF\xBD";
            withoutMark.append(text.substr(next));
            text = withoutMark;
        } else {
            text.remove_prefix(next);
        }
    }
    try {
        const CsvDialect dialect = csvDialect(text);
        readCsvTable(text, dialect.separator, dialect.lineEnd, dialect.rows, out);
    } catch (const CSVEmptyException&) {
        throw;
    } catch (const CSVWrongFormatException&) {
        throw;
    } catch (const ImportCancelled&) {
        throw;
    } catch (const ImportFileException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw CSVWrongFormatException(error.what());
    }
}

std::vector<CSVParseResult> parseCSV(std::string_view text)
{
    return readCsvRows(text).rows;
}

std::vector<CSVParseResult> csvListFromMapList(std::span<const HeaderedRows> tables)
{
    ImportRows out;
    std::size_t size = 0;
    for (const HeaderedRows& table : tables) {
        for (const auto& row : table.rows) {
            for (const std::string& cell : row) size += cell.size();
        }
    }
    ImportTextBudget budget(size, "The file");
    for (const HeaderedRows& table : tables) {
        ImportTable reader(table.header, out, budget);
        for (const auto& row : table.rows) {
            for (std::size_t column = 0; column < row.size(); ++column) reader.cell(column, row[column]);
            reader.endRow();
        }
        reader.finish();
    }
    return std::move(out.rows);
}

std::vector<std::string> urlsSeparatorsToList(std::string_view text)
{
    std::size_t leftOut = 0;
    return urlsSeparatorsToList(text, std::numeric_limits<std::size_t>::max(), leftOut);
}

std::vector<std::string> urlsSeparatorsToList(std::string_view text, std::size_t most, std::size_t& leftOut)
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
    return splitUrls(text, separator, most, leftOut);
}

std::vector<std::string> splitUrls(std::string_view text, std::string_view separator, std::size_t most, std::size_t& leftOut)
{
    // Empty parts are no addresses: a cell of commas alone gives none, not one per comma.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            if (parts.size() < most) {
                parts.emplace_back(part);
            } else {
                ++leftOut;
            }
        }
        if (end == std::string_view::npos) break;
        start = end + separator.size();
    }
    return parts;
}

}  // namespace tessaly
