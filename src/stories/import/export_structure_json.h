#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>

#include "stories/import/csv_parse_result.h"
#include "stories/import/import_table.h"
#include "vaults/perso/export_rows.h"

namespace tessaly {

// The JSON form of export rows: one object per row with "folder", "name", "username",
// "password", "urls", "note", "totp" in this order.
boost::json::array exportStructureToJson(std::span<const ExportStructure> rows);

// The rows of a JSON export: an empty text has none; otherwise an array of objects whose
// fields are texts (and "urls" an array of texts) or absent. An object with addresses, with a
// name and a username, or with a one-time-password key, is an internet account (empty addresses
// left out); any other a secure code holding the password. Raises ImportFileException for text
// that is not JSON, a value of the wrong type, or more than kMaxImportElements objects.
std::vector<CSVParseResult> exportStructureFromJson(std::string_view text);
// The same into `out`, as the text is read: the document itself is never held, only the rows
// (or, with a row handler, none of them).
void readJsonRows(std::string_view text, ImportRows& out);

// The JSON text is handed to the parser this many bytes at a time, each slice a point where the
// reading can stop.
inline constexpr std::size_t kJsonImportSlice = std::size_t{1} << 20;

}  // namespace tessaly
