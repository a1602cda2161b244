#pragma once

#include <string>

#include "core/date_time.h"

namespace tessaly {

// The formats of an export file; the extension is the name.
enum class ExportFormat { csv, xlsx, pdf, json };

std::string exportFormatExtension(ExportFormat format);

// "Tessaly-export-", the local date as "yyyy-MM-dd", ".", the extension.
std::string exportFileName(ExportFormat format, const DateTime& now);

}  // namespace tessaly
