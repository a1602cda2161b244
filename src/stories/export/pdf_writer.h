#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "vaults/perso/export_rows.h"

namespace tessaly {

// The largest length, in code points, met in each column of the PDF table (folder, name,
// username, password, urls: the longest single address, note: its longest line, totp).
struct MaxLineLengths {
    std::array<std::size_t, 7> lengths{};

    static MaxLineLengths from(std::span<const ExportStructure> rows);
    // Per column: true when it shares the width left over (flex), false when it takes the width
    // of its content (at most 30 code points; 50 for the password).
    std::array<bool, 7> toColumnWidths() const;
};

// The rows as a PDF: A4 landscape without margins, one table with a border on every cell, the
// bold title row once at the top, one row per credential (web addresses as origins, one per
// line), 8-point Helvetica with 5-point inner margins (Courier for the password column), and on
// every page the footer "<page>/<pages> - Tessaly - <yyyy/MM/dd>". Text outside Windows-1252
// shows as "?", which the standard PDF fonts cannot draw. Raises ExportWriteError when the
// document cannot be built.
std::string generatePdf(std::span<const ExportStructure> rows, const std::string& exportDate);

}  // namespace tessaly
