#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/utf16.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"
#include "stories/import/safe_xml.h"
#include "support/allocation_count.h"

namespace tessaly {
namespace {

const std::string kMarkupTooLong = "has a tag, comment or other markup longer than the 1 MB an import reads";

// The document handed over `chunk` bytes at a time (all at once for 0), as a workbook's part is
// unpacked.
SafeXmlReader::Source sourceInChunks(const std::string& document, std::size_t chunk)
{
    return [&document, chunk, at = std::size_t{0}]() mutable {
        const std::string_view next = std::string_view(document).substr(at, chunk == 0 ? document.size() : chunk);
        at += next.size();
        return next;
    };
}

// Every token of the document as a line: "<name" with its attribute "a" when it has one, "text",
// "/name".
std::vector<std::string> tokensOf(SafeXmlReader& reader)
{
    std::vector<std::string> tokens;
    for (auto token = reader.next(); token != SafeXmlReader::Token::endDocument; token = reader.next()) {
        if (token == SafeXmlReader::Token::startElement) {
            tokens.push_back("<" + std::string(reader.name()) + " " + std::string(reader.attribute("a")));
        } else if (token == SafeXmlReader::Token::endElement) {
            tokens.push_back("/" + std::string(reader.name()));
        } else if (tokens.empty() || tokens.back().front() != '"') {
            tokens.push_back("\"" + std::string(reader.text()));
        } else {
            tokens.back() += reader.text();
        }
    }
    return tokens;
}

struct LongPiece {
    const char* kind;
    // The document around `filler`.
    std::string before;
    std::string after;
};

// Markup longer than the bound is refused however it comes, with the same problem, in memory that
// follows the bound rather than the markup. Text of any length is read whole.
TEST(SafeXmlReader, MarkupPastTheBoundIsRefusedAndTextOfAnyLengthRead)
{
    const std::string filler(16 * kMaxImportXmlMarkup, 'x');
    const LongPiece refused[] = {
        {"comment", "<r><!--", "--></r>"},
        {"processing instruction", "<r><?pi ", "?></r>"},
        {"element name", "<r><", "/></r>"},
        {"attribute value", "<r><e a=\"", "\"/></r>"},
        {"end tag", "<r></", "></r>"},
        {"entity reference", "<r>&", ";</r>"},
        {"document type", "<!DOCTYPE r PUBLIC \"", "\" \"s\"><r/>"},
        {"declaration", "<!DOCTYPE r [<!ATTLIST r a CDATA \"", "\">]><r/>"},
        {"comment after the root", "<r/><!--", "-->"},
    };
    for (const LongPiece& piece : refused) {
        const std::string document = piece.before + filler + piece.after;
        for (const std::size_t chunk : {std::size_t{0}, std::size_t{4093}, SafeXmlReader::kSlice}) {
            const testing::AllocationCount count;
            try {
                SafeXmlReader reader(sourceInChunks(document, chunk), "The file");
                tokensOf(reader);
                ADD_FAILURE() << piece.kind << " read, chunk " << chunk;
            } catch (const ImportFileException& error) {
                EXPECT_EQ(error.problem(), kMarkupTooLong) << piece.kind << ", chunk " << chunk;
            }
            EXPECT_LT(count.peakBytes(), 8 * kMaxImportXmlMarkup) << piece.kind << ", chunk " << chunk;
        }
    }
    const std::string text(3 * kMaxImportXmlMarkup, 't');
    // Line ends are read as one line feed.
    std::string lines, linesRead;
    while (lines.size() <= 3 * kMaxImportXmlMarkup) {
        lines += "a line\r\n";
        linesRead += "a line\n";
    }
    const struct {
        const char* kind;
        std::string document;
        std::string text;
    } read[] = {
        {"element text", "<r>" + text + "</r>", text},
        {"lines", "<r>" + lines + "</r>", linesRead},
        {"character section", "<r><![CDATA[" + text + "<&]]></r>", text + "<&"},
        {"references", "<r>" + text + "&amp;&#x41;" + text + "</r>", text + "&A" + text},
    };
    for (const auto& c : read) {
        for (const std::size_t chunk : {std::size_t{0}, std::size_t{4093}}) {
            SafeXmlReader reader(sourceInChunks(c.document, chunk), "The file");
            EXPECT_TRUE(tokensOf(reader) == (std::vector<std::string>{"<r ", "\"" + c.text, "/r"})) << c.kind << ", chunk " << chunk;
        }
    }
}

// Markup within the bound reads as written, whatever the source's slices: each time the parser
// could not finish it, it is handed as many bytes again.
TEST(SafeXmlReader, LongMarkupWithinTheBoundReadsFromAnySource)
{
    const std::string filler(kMaxImportXmlMarkup - 64, 'y');
    struct Case {
        const char* kind;
        std::string document;
        std::vector<std::string> tokens;
    };
    std::vector<Case> cases = {
        {"comment", "<r><!--" + filler + "--><e/></r>", {"<r ", "<e ", "/e", "/r"}},
        {"processing instruction", "<r><?pi " + filler + "?><e/></r>", {"<r ", "<e ", "/e", "/r"}},
        {"element name", "<r><" + filler + ">t</" + filler + "></r>", {"<r ", "<" + filler + " ", "\"t", "/" + filler, "/r"}},
        {"attribute value", "<r><e a=\"" + filler + "\"/>t</r>", {"<r ", "<e " + filler, "/e", "\"t", "/r"}},
        {"several", "<r><e a=\"" + filler + "\"/><!--" + filler + "--><e a=\"" + filler + "\"/></r>",
         {"<r ", "<e " + filler, "/e", "<e " + filler, "/e", "/r"}},
    };
    // Two bytes a character: slices of an odd length cut characters.
    const std::string wide(filler.size() / 2, 'w');
    std::string utf16 = "\xFF\xFE";
    for (const char16_t unit : toUtf16("<r><e a=\"" + wide + "\u20ac\"/></r>")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    cases.push_back({"attribute value in UTF-16", utf16, {"<r ", "<e " + wide + "\u20ac", "/e", "/r"}});
    for (const auto& c : cases) {
        for (const std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{4093}, SafeXmlReader::kSlice}) {
            SafeXmlReader reader(sourceInChunks(c.document, chunk), "The file");
            const std::vector<std::string> tokens = tokensOf(reader);
            EXPECT_TRUE(tokens == c.tokens) << c.kind << ", chunk " << chunk << ": " << tokens.size() << " tokens";
        }
    }
}

// However long the parser goes without a token, a cancel stops the reading within a slice.
TEST(SafeXmlReader, ACancelStopsTheReadingBetweenTokens)
{
    std::string comments;
    while (comments.size() < SafeXmlReader::kSlice) comments += "<!--c-->";
    constexpr int kChunks = 1000;
    ImportWatch watch;
    const ScopedImportWatch watching(&watch);
    int given = 0;
    SafeXmlReader reader(
        [&]() -> std::string_view {
            ++given;
            if (given == 3) watch.cancelled = true;
            if (given == 1) return "<r>";
            return given <= kChunks ? std::string_view(comments) : std::string_view();
        },
        "The file");
    EXPECT_EQ(reader.next(), SafeXmlReader::Token::startElement);
    EXPECT_THROW(reader.next(), ImportCancelled);
    EXPECT_LE(given, 4);
}

}  // namespace
}  // namespace tessaly
