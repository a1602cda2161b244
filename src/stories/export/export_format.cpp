/*
 * Gives an export format its file extension and builds the dated file name from it; csv leaves the
 * switch and takes the final return, which any unlisted value would share.
 */
#include "stories/export/export_format.h"

#include "stories/export/date_formatters.h"

namespace tessaly {

std::string exportFormatExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::xlsx:
        return "xlsx";
    case ExportFormat::pdf:
        return "pdf";
    case ExportFormat::json:
        return "json";
    case ExportFormat::csv:
        break;
    }
    return "csv";
}

std::string exportFileName(ExportFormat format, const DateTime& now)
{
    return "Tessaly-export-" + getYMDDashDateString(now) + "." + exportFormatExtension(format);
}

}  // namespace tessaly
