#pragma once

#include <string_view>
#include <vector>

#include "stories/import/csv_parse_result.h"

namespace tessaly {

// An XLSX workbook: every sheet in the workbook's order, its first row as header (only text
// cells name a column, exactly as written), its other rows as maps over the named columns. A
// text cell gives its text, an empty one "", any other its stored value. Raises
// ImportFileException for a file that is not a readable workbook, a sheet without any cell, or
// a workbook that unpacks to more than kMaxImportFileBytes.
std::vector<CSVParseResult> parseXlsx(std::string_view bytes);

}  // namespace tessaly
