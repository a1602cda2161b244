/*
 * Builds an Excel workbook with libxlsxwriter in a temporary folder and returns the bytes of the
 * file. Cells are written row by row while the longest line of each fitted column is tracked, and
 * the column widths are set from that at the end. The library writes the file when the workbook is
 * closed, so reading it back must come after a successful close. Library errors pass through check
 * and become an ExportWriteError.
 */
#include "stories/export/xlsx_writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include "stories/export/export_errors.h"
#include "stories/export/export_text.h"
#include "stories/import/export_columns.h"

namespace tessaly {

namespace {

constexpr double kMinColumnWidth = 8;
constexpr double kMaxColumnWidth = 80;

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR) throw ExportWriteError(std::string("The workbook cannot be written: ") + lxw_strerror(error));
}

}  // namespace

std::string generateXlsx(std::span<const ExportStructure> rows)
{
    // Declared before the closer, so that after a failure the workbook is closed while its folder
    // still exists, and the folder is then removed with its files.
    QTemporaryDir folder;
    if (!folder.isValid()) throw ExportWriteError("No temporary folder for the workbook");
    const QByteArray path = folder.filePath("export.xlsx").toLocal8Bit();
    const QByteArray tmpdir = folder.path().toLocal8Bit();
    lxw_workbook_options options{};
    // The library's own temporary files go into the same folder and disappear with it.
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) throw ExportWriteError("The workbook cannot be created");
    // The workbook is freed by its closing, also after a failed write.
    struct Closer {
        lxw_workbook* workbook;
        ~Closer()
        {
            if (workbook) workbook_close(workbook);
        }
        // Empties the pointer before closing, so the destructor does not close the workbook a
        // second time.
        lxw_error close() { return workbook_close(std::exchange(workbook, nullptr)); }
    } closer{workbook};

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Tessaly by Quorvel");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* wrap = workbook_add_format(workbook);
    format_set_text_wrap(wrap);
    if (!sheet || !bold || !wrap) throw ExportWriteError("The workbook cannot be created");

    // The columns from folder to note; totp, at index 6, gets neither wrapping nor a fitted width.
    constexpr std::size_t kWrapped = 6;
    std::array<std::size_t, kWrapped> widths{};
    for (std::size_t c = 0; c < kXlsxExportColumns.size(); ++c) {
        const std::string name(kXlsxExportColumns[c]);
        check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), name.c_str(), bold));
        if (c < kWrapped) widths[c] = longestLineLength(name);
    }
    lxw_row_t r = 1;
    for (const ExportStructure& row : rows) {
        // The order must follow kXlsxExportColumns, whose names were written above these cells.
        const std::array<std::string, 7> cells = {row.folder, row.name, row.username, row.password,
                                                  joinTexts(row.urls, kXlsxExportUrlsSeparator), row.note, row.totp};
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].empty()) {
                // A blank cell still carries the wrap format, while an empty totp is not written
                // at all.
                if (c < kWrapped) check(worksheet_write_blank(sheet, r, static_cast<lxw_col_t>(c), wrap));
                continue;
            }
            check(worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), cells[c].c_str(),
                                         c < kWrapped ? wrap : nullptr));
            if (c < kWrapped) widths[c] = std::max(widths[c], longestLineLength(cells[c]));
        }
        ++r;
    }
    for (std::size_t c = 0; c < kWrapped; ++c) {
        // Two characters of margin, then the limits: a longest line of 20 gives 22, one of 3 gives
        // 8 and one of 200 gives 80.
        const double width = std::clamp(static_cast<double>(widths[c]) + 2, kMinColumnWidth, kMaxColumnWidth);
        check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
    }
    check(closer.close());

    QFile file(folder.filePath("export.xlsx"));
    if (!file.open(QIODevice::ReadOnly)) throw ExportWriteError("The workbook cannot be read back");
    return file.readAll().toStdString();
}

}  // namespace tessaly
