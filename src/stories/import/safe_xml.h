#pragma once

#include <functional>
#include <string>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include "stories/import/import_errors.h"

namespace tessaly {

// The deepest element nesting an import file may hold.
inline constexpr int kMaxImportXmlDepth = 256;

// Reads an import file's XML token by token. A syntax error, a document type declaration that
// declares entities (none is ever expanded), an entity reference or nesting deeper than
// kMaxImportXmlDepth raises ImportFileException with `subject` (the file), naming `part` (where
// in the file, when not empty).
class SafeXmlReader {
public:
    // The bytes are handed to the parser a slice at a time: it holds a decoded copy of one slice
    // rather than of the whole file.
    SafeXmlReader(const QByteArray& data, std::string subject, std::string part = {});
    SafeXmlReader(const QString& text, std::string subject, std::string part = {});
    // The bytes as `source` gives them, a slice each call, until it gives none.
    SafeXmlReader(std::function<QByteArray()> source, std::string subject, std::string part = {});

    QXmlStreamReader::TokenType next();
    // The open elements, the current one included.
    int depth() const noexcept { return m_depth; }
    QXmlStreamReader& xml() noexcept { return m_xml; }
    // The text of every character token up to the end of the current element, which must be open.
    std::string readAllText();
    // The same appended to `out`, as UTF-8 straight from the parser's text: no other copy of a
    // long text is made.
    void readAllText(std::string& out);
    // Moves past the end of the current element, which must be open.
    void skipElement();

    // The bytes handed to the parser at once.
    static constexpr qsizetype kSlice = qsizetype{1} << 20;

private:
    // Hands the parser the next slice of the bytes; false when none is left.
    bool feed();

    QXmlStreamReader m_xml;
    QByteArray m_data;
    qsizetype m_fed = 0;
    std::function<QByteArray()> m_source;
    [[noreturn]] void fail(const std::string& problem,
                           ImportFileException::Reason reason = ImportFileException::Reason::damaged) const;

    std::string m_subject;
    std::string m_part;
    int m_depth = 0;
};

}  // namespace tessaly
