#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stories/import/csv_parse_result.h"
#include "stories/import/import_table.h"

namespace tessaly {

// The most cells an import CSV may hold: beyond, the text is refused rather than held in memory.
inline constexpr std::size_t kMaxCsvCells = 4'000'000;

// Rows of cells as a CSV text holds them.
using CsvRows = std::vector<std::vector<std::string>>;

// One table of an import file: the rows as maps from header text to cell, kept as columns.
struct HeaderedRows {
    // The name of each column; a column without one is no key of the rows' maps. Where two
    // columns share a name, the later one is the key's cell.
    std::vector<std::optional<std::string>> header;
    // Cells by column; a cell beyond the row's end is the empty text.
    CsvRows rows;
};

// The cells of a text cut with `separator` and `lineEnd` (RFC 4180 cells, "\"" as quote, a
// doubled quote inside quotes for one quote; blanks before an opening quote are dropped). A
// line end after the last row adds no row; a blank line is a row of one empty cell. Nothing
// when a quoted cell has no closing quote; CSVWrongFormatException beyond kMaxCsvCells cells.
std::optional<CsvRows> splitCsv(std::string_view text, char separator, std::string_view lineEnd);

// The rows of an import CSV text: "," then ";" then tab as separator, "\r\n", "\r" or "\n" as
// line end, whichever first gives two rows of which the first has more than one cell. Raises
// CSVEmptyException when no line end gives two rows, CSVWrongFormatException otherwise.
CsvRows robustSplitCsv(std::string_view text);

// An import CSV text: header (lower-cased, trimmed; a generic "column..." header row gives way
// to the next row), then one row per data row, cells trimmed. Raises CSVEmptyException for an
// empty text or no data row, CSVWrongFormatException for any other problem (a row shorter than
// the header, a quote never closed, no separator that fits, a first line that names no column
// the fields read).
std::vector<CSVParseResult> parseCSV(std::string_view text);
// parseCSV with the columns it left unread. Reads row by row: only the cells of the fields are
// kept.
ImportRows readCsvRows(std::string_view text);
// The same into `out`, whose row handler receives each row as soon as it is read.
void readCsvRows(std::string_view text, ImportRows& out);

// The rows of every table by the header synonyms, classified as internet accounts or secure
// codes; rows that are neither are dropped.
std::vector<CSVParseResult> csvListFromMapList(std::span<const HeaderedRows> tables);

// The addresses of a urls cell: cut on " - ", else on line feeds, else on commas; empty parts
// are left out.
std::vector<std::string> urlsSeparatorsToList(std::string_view text);
// The first `most` of them (at least one); those after are only counted into `leftOut`.
std::vector<std::string> urlsSeparatorsToList(std::string_view text, std::size_t most, std::size_t& leftOut);
// The same cut on `separator` alone.
std::vector<std::string> splitUrls(std::string_view text, std::string_view separator, std::size_t most, std::size_t& leftOut);

}  // namespace tessaly
