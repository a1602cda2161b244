#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "stories/export/export_format.h"
#include "vaults/perso/export_rows.h"

namespace tessaly {

// What an import of a written export would not give back.
struct ExportNotReadBack {
    // The elements it would not give back as they are (namesNotReadBack).
    std::vector<std::string> names;
    // The vault holds payment methods, which no export writes.
    bool paymentMethods = false;

    bool empty() const { return names.empty() && !paymentMethods; }
};

// What the settings screen gives the export story.
struct ExportStoryRequest {
    // The save dialog's title ("Tessaly CSV export").
    std::string dialogTitle;
    std::function<void()> onNoFileSelected;
    std::function<void()> onError;
    // A professional vault whose organisation does not allow export.
    std::function<void()> onExportNotAllowed;
    // The format dialog: nothing when dismissed.
    std::function<QCoro::Task<std::optional<ExportFormat>>()> chooseFormat;
    // Once the file is written: where.
    std::function<void(std::string path)> onExported;
    // Then, when an import of it would not give back everything the vault holds: what.
    std::function<void(ExportNotReadBack notReadBack)> onElementsNotReadBack;
};

// Writes the current vault's credentials, sorted, to a file the user chooses, in the chosen
// format. A professional vault's right to export is read before the format dialog, after it and
// when the file is to be written: a refusal at any of them writes nothing. The loader is hidden and the indicator set on every path after the format is chosen;
// failures are reported as "storyExportVault".
QCoro::Task<> storyExportVault(ExportStoryRequest request);

// The bytes of the rows in the format; the PDF's footer shows `exportDate` ("yyyy/MM/dd").
std::string encodeExport(ExportFormat format, const std::vector<ExportStructure>& rows, const std::string& exportDate);

}  // namespace tessaly
