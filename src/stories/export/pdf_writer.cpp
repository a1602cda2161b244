/*
 * Lays credential rows out as one bordered table and draws it with libharu into the bytes of a
 * PDF. Cell texts are first turned into one-byte Windows-1252, then split into lines, measured to
 * size the columns, wrapped to those widths and cut into page slices. Drawing starts once all
 * slices are known, because each footer shows the total number of pages. The library reports
 * errors through a callback that stores them, and generatePdf turns a stored error into an
 * ExportWriteError at its checkpoints.
 */
#include "stories/export/pdf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <hpdf.h>

#include "core/safe_uri.h"
#include "core/uri.h"
#include "core/utf8.h"
#include "stories/export/export_errors.h"
#include "stories/export/export_text.h"

namespace tessaly {

namespace {

constexpr std::size_t kColumns = 7;
constexpr float kPageWidth = 841.89f;
constexpr float kPageHeight = 595.28f;
constexpr float kFontSize = 8;
constexpr float kPadding = 5;
constexpr float kLineHeight = 9.6f;
constexpr float kFooterHeight = kLineHeight + 2 * kPadding;
// The footer takes 9.6 + 10 = 19.6 points, which leaves 575.68 for rows.
constexpr float kBodyHeight = kPageHeight - kFooterHeight;
// The least a flexible column keeps when the others take the whole page.
constexpr float kMinFlexWidth = 40;
constexpr std::size_t kPasswordColumn = 3;

// Windows-1252 as the standard fonts encode it; what it lacks becomes "?". Line feeds stay.
std::string toWinAnsi(std::string_view text)
{
    // Windows-1252 places these characters between 0x80 and 0x9F, where its bytes differ from the
    // Unicode values, so they need a lookup.
    static constexpr std::pair<char32_t, unsigned char> kHigh[] = {
        {U'€', 0x80}, {U'‚', 0x82}, {U'ƒ', 0x83}, {U'„', 0x84}, {U'…', 0x85}, {U'†', 0x86}, {U'‡', 0x87},
        {U'ˆ', 0x88}, {U'‰', 0x89}, {U'Š', 0x8A}, {U'‹', 0x8B}, {U'Œ', 0x8C}, {U'Ž', 0x8E}, {U'‘', 0x91},
        {U'’', 0x92}, {U'“', 0x93}, {U'”', 0x94}, {U'•', 0x95}, {U'–', 0x96}, {U'—', 0x97}, {U'˜', 0x98},
        {U'™', 0x99}, {U'š', 0x9A}, {U'›', 0x9B}, {U'œ', 0x9C}, {U'ž', 0x9E}, {U'Ÿ', 0x9F}};
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = readUtf8CodePoint(text, pos);
        if (c == U'\t') {
            out += ' ';
        } else if (c == U'\n') {
            out += '\n';
        } else if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
            // In these two ranges the byte equals the code point: U+00E9 becomes 0xE9.
            out += static_cast<char>(c);
        } else {
            const auto* found = std::find_if(std::begin(kHigh), std::end(kHigh), [c](const auto& p) { return p.first == c; });
            out += found != std::end(kHigh) ? static_cast<char>(found->second) : '?';
        }
    }
    return out;
}

// The first error the library reported for a document; an error of 0 means none so far.
struct HpdfErrors {
    HPDF_STATUS error = 0;
    HPDF_STATUS detail = 0;
};

// Stores the error instead of throwing, since an exception would have to unwind through the
// library's C code. Later errors are dropped, so the message names the one that came first.
void HPDF_STDCALL recordHpdfError(HPDF_STATUS error, HPDF_STATUS detail, void* data)
{
    auto* errors = static_cast<HpdfErrors*>(data);
    if (errors->error == 0) {
        errors->error = error;
        errors->detail = detail;
    }
}

struct PdfFonts {
    HPDF_Font regular;
    HPDF_Font bold;
    HPDF_Font mono;
    HPDF_Font monoBold;

    // Measuring, wrapping and drawing must all pick the font here: text measured in one font and
    // drawn in another would not fit its column.
    HPDF_Font of(std::size_t column, bool isTitle) const
    {
        if (column == kPasswordColumn) return isTitle ? monoBold : mono;
        return isTitle ? bold : regular;
    }
};

float textWidth(HPDF_Font font, const std::string& text)
{
    if (text.empty()) return 0;
    const HPDF_TextWidth width =
        HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(text.data()), static_cast<HPDF_UINT>(text.size()));
    // The library gives widths in thousandths of the font size: 500 units at 8 points are 4
    // points.
    return static_cast<float>(width.width) * kFontSize / 1000;
}

// The lines of a cell's text within `width`: at line feeds, then between words, then inside a
// word longer than the line.
std::vector<std::string> wrapLines(HPDF_Font font, const std::string& text, float width)
{
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (true) {
        const std::size_t end = rest.find('\n');
        std::string_view paragraph = rest.substr(0, end);
        // An empty paragraph still yields a line, so blank lines keep their height: "a\n\nb" gives
        // three lines.
        if (paragraph.empty()) lines.emplace_back();
        while (!paragraph.empty()) {
            const auto* bytes = reinterpret_cast<const HPDF_BYTE*>(paragraph.data());
            const auto length = static_cast<HPDF_UINT>(paragraph.size());
            HPDF_REAL real = 0;
            HPDF_UINT fit = HPDF_Font_MeasureText(font, bytes, length, width, kFontSize, 0, 0, HPDF_TRUE, &real);
            // Nothing fits at a word boundary when the first word alone is wider than the column,
            // so it is measured again with breaks allowed inside the word.
            if (fit == 0) fit = HPDF_Font_MeasureText(font, bytes, length, width, kFontSize, 0, 0, HPDF_FALSE, &real);
            // At least one byte is taken per line, so the loop ends even in a column narrower than
            // a character. One byte is one character in this encoding, so a cut cannot split one.
            fit = std::clamp<HPDF_UINT>(fit, 1, length);
            std::string_view line = paragraph.substr(0, fit);
            while (line.size() > 1 && line.back() == ' ') line.remove_suffix(1);
            lines.emplace_back(line);
            // Removes the full measured length, not the trimmed line, so the spaces dropped at a
            // break do not open the next line.
            paragraph.remove_prefix(fit);
        }
        if (end == std::string_view::npos) return lines;
        rest.remove_prefix(end + 1);
    }
}

// Splits at line feeds without any width limit, to measure a cell's natural width. The result has
// at least one line, as empty text gives one empty line.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

// The order of the cells must match the title row in generatePdf and the indexes in
// MaxLineLengths::from. An address that does not parse is shown as it is stored.
std::array<std::string, kColumns> pdfCells(const ExportStructure& row)
{
    std::string urls;
    for (std::size_t i = 0; i < row.urls.size(); ++i) {
        if (i > 0) urls += '\n';
        const auto uri = Uri::parse(row.urls[i]);
        urls += uri ? getSafeOrigin(*uri) : row.urls[i];
    }
    return {row.folder, row.name, row.username, row.password, urls, row.note, row.totp};
}

// One table row, or the part of it that fits on a page.
struct RowSlice {
    // Index into the wrapped lines, where 0 is the title row.
    std::size_t row;
    // Above 0 when the slice continues a row begun on an earlier page.
    std::size_t firstLine;
    // Counted on the row's tallest cell; shorter cells leave the rest of their box blank.
    std::size_t lineCount;
};

// Fixed columns get the width of their widest line, and the flexible ones share what is left
// equally. Without a flexible column the table may end before the right edge of the page. The
// lines passed in must not be wrapped yet, or the widths would depend on an earlier wrapping.
std::array<float, kColumns> columnWidths(const std::array<bool, kColumns>& flexible,
                                         const std::vector<std::array<std::vector<std::string>, kColumns>>& lines,
                                         const PdfFonts& fonts)
{
    std::array<float, kColumns> widths{};
    float fixed = 0;
    std::size_t flexCount = 0;
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (flexible[c]) {
            ++flexCount;
            continue;
        }
        float widest = 0;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            for (const std::string& line : lines[r][c]) widest = std::max(widest, textWidth(fonts.of(c, r == 0), line));
        }
        // The half point and the rounding up leave slack, so that wrapping at the inner width does
        // not break the widest line over a rounding error. A widest line of 42.3 gives 52.8, then
        // 53, which leaves 43 inside the padding.
        widths[c] = std::ceil(widest + 2 * kPadding + 0.5f);
        fixed += widths[c];
    }
    const float available = kPageWidth - kMinFlexWidth * static_cast<float>(flexCount);
    // Fixed columns that ask for too much shrink in proportion, and their text then wraps too.
    // With two flexible columns 761.89 points are available, so a fixed total of 900 is scaled by
    // about 0.85 and each flexible column gets 40.
    if (fixed > available) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (!flexible[c]) widths[c] *= available / fixed;
        }
        fixed = available;
    }
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (flexible[c]) widths[c] = (kPageWidth - fixed) / static_cast<float>(flexCount);
    }
    return widths;
}

}  // namespace

// The note is measured by line because it may hold several. Addresses are measured as stored, not
// as the origins pdfCells prints, so a long path can make the column flexible. Without rows all
// lengths stay 0 and no column is flexible.
MaxLineLengths MaxLineLengths::from(std::span<const ExportStructure> rows)
{
    MaxLineLengths result;
    auto& l = result.lengths;
    for (const ExportStructure& row : rows) {
        l[0] = std::max(l[0], codePointCount(row.folder));
        l[1] = std::max(l[1], codePointCount(row.name));
        l[2] = std::max(l[2], codePointCount(row.username));
        l[3] = std::max(l[3], codePointCount(row.password));
        for (const std::string& url : row.urls) l[4] = std::max(l[4], codePointCount(url));
        l[5] = std::max(l[5], longestLineLength(row.note));
        l[6] = std::max(l[6], codePointCount(row.totp));
    }
    return result;
}

std::array<bool, 7> MaxLineLengths::toColumnWidths() const
{
    std::array<bool, 7> flexible{};
    // The limit itself still counts as fixed: a name of 30 code points keeps its content width,
    // one of 31 makes the column flexible.
    for (std::size_t c = 0; c < kColumns; ++c) flexible[c] = lengths[c] > (c == kPasswordColumn ? 50u : 30u);
    return flexible;
}

std::string generatePdf(std::span<const ExportStructure> rows, const std::string& exportDate)
{
    // Declared before the document because the library keeps its address: the document must be
    // freed while this still exists.
    HpdfErrors errors;
    HPDF_Doc pdf = HPDF_New(recordHpdfError, &errors);
    if (!pdf) throw ExportWriteError("The PDF cannot be created");
    // Frees the document on every way out, a thrown ExportWriteError included.
    struct Freer {
        HPDF_Doc pdf;
        ~Freer() { HPDF_Free(pdf); }
    } freer{pdf};
    // Library calls below do not check their own results, so this has to run after each group of
    // them.
    const auto failIfErrors = [&errors] {
        if (errors.error == 0) return;
        char text[96];
        std::snprintf(text, sizeof text, "The PDF cannot be written (error 0x%04lX, detail %lu)",
                      static_cast<unsigned long>(errors.error), static_cast<unsigned long>(errors.detail));
        throw ExportWriteError(text);
    };
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    const PdfFonts fonts{HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding"),
                         HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding"),
                         HPDF_GetFont(pdf, "Courier", "WinAnsiEncoding"),
                         HPDF_GetFont(pdf, "Courier-Bold", "WinAnsiEncoding")};
    // Checked before any measuring, which needs all four fonts to be loaded.
    failIfErrors();

    // The cells' lines: first at the width of their content, then wrapped in their column.
    std::vector<std::array<std::string, kColumns>> cells;
    cells.reserve(rows.size() + 1);
    // The titles are row 0 of both cells and lines, which is why r == 0 selects the bold fonts;
    // the credential at index i is row i + 1.
    cells.push_back({"Folder", "Name", "Username", "Password", "Urls", "Note", "Totp"});
    for (const ExportStructure& row : rows) {
        auto texts = pdfCells(row);
        // Converted before measuring, so that widths, wrapping and drawing all work on the same
        // bytes.
        for (auto& text : texts) text = toWinAnsi(text);
        cells.push_back(std::move(texts));
    }
    std::vector<std::array<std::vector<std::string>, kColumns>> lines(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < kColumns; ++c) lines[r][c] = splitLines(cells[r][c]);
    }
    const auto widths = columnWidths(MaxLineLengths::from(rows).toColumnWidths(), lines, fonts);
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            // Replaces the unwrapped lines, which have served their purpose once the widths are
            // known.
            lines[r][c] = wrapLines(fonts.of(c, r == 0), cells[r][c], widths[c] - 2 * kPadding);
        }
    }

    // Pages: a row goes whole to the next page when it fits there; a row taller than a page is cut.
    std::vector<std::vector<RowSlice>> pages(1);
    // Height taken so far on the last page, counted from its top edge.
    float used = 0;
    // The tallest cell decides the height of the row.
    const auto lineCountOf = [&lines](std::size_t r) {
        std::size_t count = 1;
        for (const auto& cell : lines[r]) count = std::max(count, cell.size());
        return count;
    };
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const std::size_t total = lineCountOf(r);
        std::size_t first = 0;
        while (first < total) {
            // Whole lines that still fit under the used height, padding deducted: 58 on an empty
            // page, from 565.68 / 9.6. The lower bound of 0 matters because a negative value must
            // not be converted to an unsigned type.
            const auto fits = static_cast<std::size_t>(std::max(0.f, (kBodyHeight - used - 2 * kPadding) / kLineHeight));
            const std::size_t remaining = total - first;
            const bool fitsOnFreshPage = static_cast<float>(remaining) * kLineHeight + 2 * kPadding <= kBodyHeight;
            if (fits >= remaining) {
                pages.back().push_back({r, first, remaining});
                used += static_cast<float>(remaining) * kLineHeight + 2 * kPadding;
                break;
            }
            // A row is cut here unless it has not started, the page already holds something and a
            // fresh page could take it whole. With 500 points used, 6 lines fit: a 20-line row
            // moves on whole, while a 100-line row is cut into 6, 58 and 36.
            if (fits > 0 && !(first == 0 && used > 0 && fitsOnFreshPage)) {
                pages.back().push_back({r, first, fits});
                first += fits;
            }
            // A fresh page has room for 58 lines, so the next pass places at least part of the row
            // and the loop ends.
            pages.emplace_back();
            used = 0;
        }
    }

    const HPDF_REAL ascent = static_cast<HPDF_REAL>(HPDF_Font_GetAscent(fonts.regular)) * kFontSize / 1000;
    // Distance from the top of a line to its baseline: half of the 1.6 points of spare line
    // height, then the ascent.
    const float textInset = (kLineHeight - kFontSize) / 2 + ascent;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, kPageWidth);
        HPDF_Page_SetHeight(page, kPageHeight);
        HPDF_Page_SetLineWidth(page, 1);
        // PDF coordinates start at the bottom left, so rows are placed from the page height
        // downwards.
        float top = kPageHeight;
        for (const RowSlice& slice : pages[p]) {
            const float height = static_cast<float>(slice.lineCount) * kLineHeight + 2 * kPadding;
            float left = 0;
            for (std::size_t c = 0; c < kColumns; ++c) {
                // The border is drawn before the text begins, since a path may not be built inside
                // a PDF text object.
                HPDF_Page_Rectangle(page, left, top - height, widths[c], height);
                HPDF_Page_Stroke(page);
                const auto& cellLines = lines[slice.row][c];
                HPDF_Page_BeginText(page);
                HPDF_Page_SetFontAndSize(page, fonts.of(c, slice.row == 0), kFontSize);
                // The index restarts at 0 for each slice, so a continued row begins at the top of
                // its box. A cell with fewer lines than the row stops early.
                for (std::size_t i = 0; i < slice.lineCount && slice.firstLine + i < cellLines.size(); ++i) {
                    const std::string& line = cellLines[slice.firstLine + i];
                    if (line.empty()) continue;
                    HPDF_Page_TextOut(page, left + kPadding,
                                      top - kPadding - static_cast<float>(i) * kLineHeight - textInset, line.c_str());
                }
                HPDF_Page_EndText(page);
                left += widths[c];
            }
            top -= height;
        }
        // Measured before it is drawn, so that it ends one padding from the right edge. It goes
        // through the same conversion and font as the other text, or the measured width would be
        // wrong.
        const std::string footer =
            std::to_string(p + 1) + "/" + std::to_string(pages.size()) + " - Tessaly - " + toWinAnsi(exportDate);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, fonts.regular, kFontSize);
        HPDF_Page_TextOut(page, kPageWidth - kPadding - textWidth(fonts.regular, footer),
                          kPadding + kLineHeight - textInset, footer.c_str());
        HPDF_Page_EndText(page);
        failIfErrors();
    }

    // Saves into a memory stream held by the document, so the bytes must be copied out before the
    // document is freed.
    HPDF_SaveToStream(pdf);
    failIfErrors();
    std::string bytes(HPDF_GetStreamSize(pdf), '\0');
    auto size = static_cast<HPDF_UINT32>(bytes.size());
    // The size goes in as the room available and comes back as the bytes read, hence the resize
    // after it.
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    bytes.resize(size);
    failIfErrors();
    return bytes;
}

}  // namespace tessaly
