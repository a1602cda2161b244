#pragma once

#include <span>
#include <string>

#include "vaults/perso/export_rows.h"

namespace tessaly {

// The workbook of the rows: one sheet "Tessaly by Quorvel", a bold header row, one row per
// credential with its addresses one per line, the cells from folder to note wrapped, and the
// width of those columns fitted to their longest line. Raises ExportWriteError when the
// workbook cannot be written (a cell longer than a workbook holds included).
std::string generateXlsx(std::span<const ExportStructure> rows);

}  // namespace tessaly
