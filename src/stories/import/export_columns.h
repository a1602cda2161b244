#pragma once

#include <array>
#include <string_view>

namespace tessaly {

// The header rows of this app's own CSV and workbook exports, and what each writes between an
// element's web addresses. The import knows its own files by these headers, and reads them as
// they were written.
inline constexpr std::array<std::string_view, 8> kCsvExportColumns = {"folder", "name", "username", "password",
                                                                      "url",    "urls", "note",     "totp"};
inline constexpr std::string_view kCsvExportUrlsSeparator = " - ";
inline constexpr std::array<std::string_view, 7> kXlsxExportColumns = {"folder", "name", "username", "password",
                                                                       "urls",   "note", "totp"};
inline constexpr std::string_view kXlsxExportUrlsSeparator = "\n";

}  // namespace tessaly
