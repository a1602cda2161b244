#pragma once

#include <span>
#include <string>
#include <vector>

#include "stories/export/export_format.h"
#include "vaults/perso/export_rows.h"

namespace tessaly {

// By folder, then name, then username, each lower-cased and compared by UTF-16 code units.
void sortExportRows(std::vector<ExportStructure>& rows);

// The CSV rows, header first: folder, name, username, password, url (the first address),
// urls (all joined by " - "), note, totp.
std::vector<std::vector<std::string>> exportStructureToCsvRows(std::span<const ExportStructure> rows);

// A byte-order mark, then the rows joined by "\r\n" (none after the last), cells by ","; a cell
// holding a comma, a quote, a carriage return or a line feed is quoted, its quotes doubled.
std::string encodeCSV(const std::vector<std::vector<std::string>>& rows);

// The compact JSON text of the rows, without byte-order mark.
std::string encodeExportJson(std::span<const ExportStructure> rows);

// The names of the rows that an import of their file would not give back as they are, in the
// rows' order: accounts without a web address, a one-time-password key, or a name and a login,
// whose columns are those of a secure code; and in a CSV file or a workbook, secure codes
// without a name or a code. None for a PDF file, which is not imported.
std::vector<std::string> namesNotReadBack(ExportFormat format, std::span<const ExportStructure> rows);

}  // namespace tessaly
