#include "stories/import/safe_xml.h"

#include <algorithm>
#include <utility>

#include "stories/import/import_errors.h"

namespace tessaly {

SafeXmlReader::SafeXmlReader(const QByteArray& data, std::string subject, std::string part)
    : m_data(data), m_subject(std::move(subject)), m_part(std::move(part))
{
    feed();
}

SafeXmlReader::SafeXmlReader(std::function<QByteArray()> source, std::string subject, std::string part)
    : m_source(std::move(source)), m_subject(std::move(subject)), m_part(std::move(part))
{
    feed();
}

bool SafeXmlReader::feed()
{
    if (m_source) {
        const QByteArray slice = m_source();
        if (slice.isEmpty()) return false;
        m_xml.addData(slice);
        return true;
    }
    if (m_fed >= m_data.size()) return false;
    const qsizetype size = std::min(kSlice, m_data.size() - m_fed);
    m_xml.addData(m_data.sliced(m_fed, size));
    m_fed += size;
    return true;
}

SafeXmlReader::SafeXmlReader(const QString& text, std::string subject, std::string part)
    : m_xml(text), m_subject(std::move(subject)), m_part(std::move(part))
{
}

void SafeXmlReader::fail(const std::string& problem, ImportFileException::Reason reason) const
{
    throw ImportFileException(m_subject, m_part.empty() ? problem : problem + " in " + m_part, reason);
}

QXmlStreamReader::TokenType SafeXmlReader::next()
{
    auto token = m_xml.readNext();
    while (token == QXmlStreamReader::Invalid && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed()) {
        token = m_xml.readNext();
    }
    switch (token) {
    case QXmlStreamReader::Invalid:
        fail("is not well-formed XML (" + m_xml.errorString().toStdString() + " at line " +
             std::to_string(m_xml.lineNumber()) + ", column " + std::to_string(m_xml.columnNumber()) + ")");
    case QXmlStreamReader::DTD:
        // A bare declaration names the document type; one that declares entities is refused
        // rather than expanded.
        if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty()) {
            fail("declares entities, which an import does not expand");
        }
        break;
    case QXmlStreamReader::EntityReference:
        fail("refers to an entity that is not declared");
    case QXmlStreamReader::StartElement:
        if (++m_depth > kMaxImportXmlDepth) {
            fail("nests elements more than " + std::to_string(kMaxImportXmlDepth) + " levels deep",
                 ImportFileException::Reason::tooDeep);
        }
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    default:
        break;
    }
    return token;
}

namespace {

// Appends the UTF-8 form of the text a piece at a time, each piece ending between two characters.
void appendUtf8(std::string& out, QStringView text)
{
    constexpr qsizetype kPiece = qsizetype{1} << 16;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype size = std::min(kPiece, text.size() - start);
        if (start + size < text.size() && text[start + size - 1].isHighSurrogate()) --size;
        const QByteArray piece = text.sliced(start, size).toUtf8();
        out.append(piece.constData(), static_cast<std::size_t>(piece.size()));
        start += size;
    }
}

}  // namespace

std::string SafeXmlReader::readAllText()
{
    std::string text;
    readAllText(text);
    return text;
}

void SafeXmlReader::readAllText(std::string& out)
{
    const int level = m_depth;
    while (true) {
        const auto token = next();
        if (token == QXmlStreamReader::Characters) appendUtf8(out, m_xml.text());
        if (token == QXmlStreamReader::EndElement && m_depth < level) break;
        if (token == QXmlStreamReader::EndDocument) break;
    }
}

void SafeXmlReader::skipElement()
{
    const int level = m_depth;
    while (true) {
        const auto token = next();
        if ((token == QXmlStreamReader::EndElement && m_depth < level) || token == QXmlStreamReader::EndDocument) break;
    }
}

}  // namespace tessaly
