#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "stories/import/import_errors.h"

namespace tessaly {

// The deepest element nesting an import file may hold.
inline constexpr int kMaxImportXmlDepth = 256;

// The longest tag, comment, processing instruction or declaration an import file may hold, in
// bytes: far beyond any export's (their long texts are element text, which is never held whole).
inline constexpr std::size_t kMaxImportXmlMarkup = std::size_t{1} << 20;

// Reads an import file's XML token by token. A syntax error, a document type declaration that
// declares entities or notations (none is ever expanded), a reference to an entity that is not
// declared, nesting deeper than kMaxImportXmlDepth or markup longer than kMaxImportXmlMarkup
// raises ImportFileException with `subject` (the file), naming `part` (where in the file, when not
// empty). A cancel of the import is honoured at every slice (ImportCancelled).
//
// The parser (expat) reports a failure, its memory running out included, as a value: every
// failure leaves it as std::bad_alloc or the file's refusal thrown from here, never through its
// frames, and what it held is freed. Its memory comes through operator new.
class SafeXmlReader {
public:
    enum class Token { startElement, endElement, characters, endDocument };
    // What the document's bytes are read as: the encoding it declares (UTF-8 without one), or
    // UTF-8 whatever it declares (a text already decoded).
    enum class Encoding { declared, utf8 };
    // The next bytes of the document, none once it is read. They need to last only until the
    // source is called again.
    using Source = std::function<std::string_view()>;

    // The document whole, held by the caller while it is read. Whatever a source gives, the parser
    // is handed a slice at a time, so that it holds a copy of little more than a slice; but while
    // it holds the start of markup it could not finish, it is handed at least as many bytes as it
    // holds, since it reads such markup again from its start at each call (expat before 2.6).
    SafeXmlReader(std::string_view document, Encoding encoding, std::string subject, std::string part = {});
    SafeXmlReader(Source source, std::string subject, std::string part = {});
    ~SafeXmlReader();
    SafeXmlReader(const SafeXmlReader&) = delete;
    SafeXmlReader& operator=(const SafeXmlReader&) = delete;

    Token next();
    // The open elements, the current one included.
    int depth() const noexcept { return m_depth; }
    bool isStartElement() const noexcept { return m_token == Token::startElement; }
    // The local name (without a prefix) of the element the current token starts or ends.
    std::string_view name() const noexcept;
    // The value of the current start element's attribute of that local name; empty without one.
    std::string_view attribute(std::string_view name) const noexcept;
    // The text of the current characters token, as UTF-8.
    std::string_view text() const noexcept;
    // How far into the document's bytes the current token lies.
    std::size_t offset() const noexcept;

    // The text of every character token up to the end of the current element, which must be open.
    std::string readAllText();
    // The same appended to `out`: no other copy of a long text is made.
    void readAllText(std::string& out);
    // Moves past the end of the current element, which must be open.
    void skipElement();

    // The most bytes handed to the parser at once.
    static constexpr std::size_t kSlice = std::size_t{1} << 16;

private:
    struct Parser;
    SafeXmlReader(Source source, Encoding encoding, std::string subject, std::string part);
    [[noreturn]] void fail(const std::string& problem,
                           ImportFileException::Reason reason = ImportFileException::Reason::damaged) const;
    // Runs the parser until it has queued a token or read the whole document.
    void parseMore();

    std::unique_ptr<Parser> m_parser;
    Source m_source;
    std::string m_subject;
    std::string m_part;
    Token m_token = Token::endDocument;
    int m_depth = 0;
};

}  // namespace tessaly
