#pragma once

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
    SafeXmlReader(const QByteArray& data, std::string subject, std::string part = {});
    SafeXmlReader(const QString& text, std::string subject, std::string part = {});

    QXmlStreamReader::TokenType next();
    // The open elements, the current one included.
    int depth() const noexcept { return m_depth; }
    QXmlStreamReader& xml() noexcept { return m_xml; }
    // The text of every character token up to the end of the current element, which must be open.
    std::string readAllText();
    // Moves past the end of the current element, which must be open.
    void skipElement();

private:
    QXmlStreamReader m_xml;
    [[noreturn]] void fail(const std::string& problem,
                           ImportFileException::Reason reason = ImportFileException::Reason::damaged) const;

    std::string m_subject;
    std::string m_part;
    int m_depth = 0;
};

}  // namespace tessaly
