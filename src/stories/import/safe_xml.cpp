#include "stories/import/safe_xml.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include <expat.h>

#include "stories/import/import_errors.h"
#include "stories/import/import_progress.h"

namespace tessaly {

namespace expat_blocks {

// Expat's blocks come from operator new, as every other block of an import. Each is linked into
// the blocks of the parser that asked for it, so that whatever the parser still holds once freed
// goes with it: expat loses a block or two when its memory runs out at some points. A refused
// block is noted, since expat may then report another error in its place.
struct alignas(std::max_align_t) BlockHead {
    BlockHead* previous;
    BlockHead* next;
    std::size_t size;
};

struct ParserBlocks {
    BlockHead ring{&ring, &ring, 0};
    bool refused = false;
};

// The blocks of the parser this thread is running.
thread_local ParserBlocks* t_blocks = nullptr;

// Runs expat on this thread for one parser, whose blocks are those it asks for meanwhile.
class BlocksOf {
public:
    explicit BlocksOf(ParserBlocks& blocks) noexcept : m_saved(std::exchange(t_blocks, &blocks)) {}
    ~BlocksOf() { t_blocks = m_saved; }
    BlocksOf(const BlocksOf&) = delete;
    BlocksOf& operator=(const BlocksOf&) = delete;

private:
    ParserBlocks* m_saved;
};

void* XMLCALL allocateBlock(std::size_t size)
{
    ParserBlocks* blocks = t_blocks;
    void* raw = blocks ? ::operator new(sizeof(BlockHead) + size, std::nothrow) : nullptr;
    if (!raw) {
        if (blocks) blocks->refused = true;
        return nullptr;
    }
    auto* head = new (raw) BlockHead{&blocks->ring, blocks->ring.next, size};
    blocks->ring.next->previous = head;
    blocks->ring.next = head;
    return head + 1;
}

void XMLCALL freeBlock(void* block)
{
    if (!block) return;
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    head->previous->next = head->next;
    head->next->previous = head->previous;
    ::operator delete(head);
}

void* XMLCALL reallocateBlock(void* block, std::size_t size)
{
    if (!block) return allocateBlock(size);
    void* grown = allocateBlock(size);
    if (!grown) return nullptr;
    std::memcpy(grown, block, std::min(size, (static_cast<BlockHead*>(block) - 1)->size));
    freeBlock(block);
    return grown;
}

const XML_Memory_Handling_Suite kMemory{allocateBlock, reallocateBlock, freeBlock};

}  // namespace expat_blocks

namespace {

using expat_blocks::BlocksOf;
using expat_blocks::freeBlock;
using expat_blocks::kMemory;

// Between a namespace and a local name in the names the parser gives: no character of a
// document can be this one.
constexpr XML_Char kNamespaceEnd = '\x01';

std::string_view localName(const XML_Char* name)
{
    const char* end = std::strrchr(name, kNamespaceEnd);
    return end ? std::string_view(end + 1) : std::string_view(name);
}

}  // namespace

// The parser, and the tokens its handlers queued that the reader has not given yet. A handler
// suspends the parser after its token; a few more may follow before the parser returns (the end
// of an empty element). A handler never throws: a failure stops the parser and waits for the
// reader, who throws it.
struct SafeXmlReader::Parser {
    struct Event {
        Token token = Token::endDocument;
        std::string name;
        // Each attribute's local name and value, each ended by a 0.
        std::string attributes;
        std::string text;
        std::size_t offset = 0;
    };
    enum class Refusal { none, declaresEntities, undeclaredEntity, tooDeep };

    explicit Parser(Encoding encoding)
    {
        {
            const BlocksOf running(blocks);
            expat = XML_ParserCreate_MM(encoding == Encoding::utf8 ? "UTF-8" : nullptr, &kMemory, &kNamespaceEnd);
        }
        if (!expat) {
            freeLostBlocks();
            throw std::bad_alloc();
        }
        XML_SetUserData(expat, this);
        XML_SetElementHandler(expat, onStart, onEnd);
        XML_SetCharacterDataHandler(expat, onText);
        XML_SetEntityDeclHandler(expat, onEntityDeclaration);
        XML_SetNotationDeclHandler(expat, onNotationDeclaration);
        XML_SetSkippedEntityHandler(expat, onSkippedEntity);
    }
    ~Parser()
    {
        {
            const BlocksOf running(blocks);
            XML_ParserFree(expat);
        }
        freeLostBlocks();
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void freeLostBlocks() noexcept
    {
        while (blocks.ring.next != &blocks.ring) freeBlock(blocks.ring.next + 1);
    }

    // Parses the next bytes, or what is left of them once resumed: nothing stays of a failure but
    // what the reader throws.
    XML_Status parse(std::string_view bytes, bool last)
    {
        const BlocksOf running(blocks);
        handed += bytes.size();
        return XML_Parse(expat, bytes.data(), static_cast<int>(bytes.size()), last);
    }

    // Hands the parser the next bytes of the source: a slice of what it gave, or, while the
    // parser holds markup it could not finish, as many bytes as it holds (gathered from the source
    // when it gives less at once), so that the markup it reads again each time is paid for by as
    // many new bytes. None once the source has none left, as the document's last.
    XML_Status feed(const Source& source)
    {
        if (pending.empty()) pending = fromSource(source);
        const std::size_t size = std::max(kSlice, held);
        lastGiven = pending.empty();
        if (held == 0 || pending.size() >= size || lastGiven) {
            const std::string_view bytes = pending.substr(0, size);
            pending.remove_prefix(bytes.size());
            return parse(bytes, lastGiven);
        }
        void* room;
        {
            const BlocksOf running(blocks);
            room = XML_GetBuffer(expat, static_cast<int>(size));
        }
        if (!room) return XML_STATUS_ERROR;
        std::size_t filled = 0;
        while (filled < size && !pending.empty()) {
            const std::size_t count = std::min(pending.size(), size - filled);
            std::memcpy(static_cast<char*>(room) + filled, pending.data(), count);
            filled += count;
            pending.remove_prefix(count);
            if (pending.empty() && filled < size) pending = fromSource(source);
        }
        const BlocksOf running(blocks);
        handed += filled;
        return XML_ParseBuffer(expat, static_cast<int>(filled), XML_FALSE);
    }

    // The source's next bytes; none again once it gave none.
    std::string_view fromSource(const Source& source)
    {
        if (sourceEnded) return {};
        const std::string_view bytes = source();
        sourceEnded = bytes.empty();
        return bytes;
    }

    // Once the parser has read all it was handed: how much of it is the start of markup it could
    // not finish, which it holds until the rest comes.
    std::size_t unfinished() const
    {
        const XML_Index parsed = XML_GetCurrentByteIndex(expat);
        return handed - std::min(handed, static_cast<std::size_t>(std::max<XML_Index>(0, parsed)));
    }

    XML_Status resume()
    {
        const BlocksOf running(blocks);
        return XML_ResumeParser(expat);
    }

    const Event& current() const noexcept { return events[currentIndex]; }

    // A new token at the end of the queue, its texts emptied: their room is kept from one token
    // to the next.
    Event& push(Token token)
    {
        if (queued == events.size()) events.emplace_back();
        Event& event = events[queued++];
        event.token = token;
        event.name.clear();
        event.attributes.clear();
        event.text.clear();
        event.offset = static_cast<std::size_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(expat)));
        return event;
    }

    void suspend() { XML_StopParser(expat, XML_TRUE); }

    void refuse(Refusal why)
    {
        refusal = why;
        XML_StopParser(expat, XML_FALSE);
    }

    template <class Work>
    static void handle(void* data, Work work) noexcept
    {
        auto* parser = static_cast<Parser*>(data);
        if (parser->failure || parser->refusal != Refusal::none) return;
        try {
            work(*parser);
        } catch (...) {
            parser->failure = std::current_exception();
            XML_StopParser(parser->expat, XML_FALSE);
        }
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        handle(data, [&](Parser& parser) {
            if (++parser.depth > kMaxImportXmlDepth) return parser.refuse(Refusal::tooDeep);
            Event& event = parser.push(Token::startElement);
            event.name = localName(name);
            for (const XML_Char** at = attributes; *at; at += 2) {
                event.attributes.append(localName(at[0])).append(1, '\0').append(at[1]).append(1, '\0');
            }
            parser.suspend();
        });
    }

    static void XMLCALL onEnd(void* data, const XML_Char* name)
    {
        handle(data, [&](Parser& parser) {
            --parser.depth;
            parser.push(Token::endElement).name = localName(name);
            parser.suspend();
        });
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int length)
    {
        handle(data, [&](Parser& parser) {
            parser.push(Token::characters).text.assign(text, static_cast<std::size_t>(length));
            parser.suspend();
        });
    }

    static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                            const XML_Char*, const XML_Char*, const XML_Char*)
    {
        handle(data, [](Parser& parser) { parser.refuse(Refusal::declaresEntities); });
    }

    static void XMLCALL onNotationDeclaration(void* data, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        handle(data, [](Parser& parser) { parser.refuse(Refusal::declaresEntities); });
    }

    static void XMLCALL onSkippedEntity(void* data, const XML_Char*, int)
    {
        handle(data, [](Parser& parser) { parser.refuse(Refusal::undeclaredEntity); });
    }

    expat_blocks::ParserBlocks blocks;
    XML_Parser expat = nullptr;
    std::vector<Event> events;
    // The tokens queued, and the one the reader gave last.
    std::size_t queued = 0;
    std::size_t given = 0;
    std::size_t currentIndex = 0;
    // The elements open as the parser reads, ahead of the reader.
    int depth = 0;
    std::exception_ptr failure;
    Refusal refusal = Refusal::none;
    bool suspended = false;
    bool lastGiven = false;
    bool done = false;
    bool sourceEnded = false;
    // What the source gave that the parser has not been handed yet.
    std::string_view pending;
    // The bytes handed to the parser, and those it holds of unfinished markup after its last run.
    std::size_t handed = 0;
    std::size_t held = 0;
};

SafeXmlReader::SafeXmlReader(std::string_view document, Encoding encoding, std::string subject, std::string part)
    : SafeXmlReader([document]() mutable { return std::exchange(document, std::string_view()); }, encoding,
                    std::move(subject), std::move(part))
{
}

SafeXmlReader::SafeXmlReader(Source source, std::string subject, std::string part)
    : SafeXmlReader(std::move(source), Encoding::declared, std::move(subject), std::move(part))
{
}

SafeXmlReader::SafeXmlReader(Source source, Encoding encoding, std::string subject, std::string part)
    : m_parser(std::make_unique<Parser>(encoding)), m_source(std::move(source)), m_subject(std::move(subject)),
      m_part(std::move(part))
{
}

SafeXmlReader::~SafeXmlReader() = default;

void SafeXmlReader::fail(const std::string& problem, ImportFileException::Reason reason) const
{
    throw ImportFileException(m_subject, m_part.empty() ? problem : problem + " in " + m_part, reason);
}

void SafeXmlReader::parseMore()
{
    Parser& parser = *m_parser;
    XML_Status status;
    if (parser.suspended) {
        status = parser.resume();
    } else {
        // However long the parser goes without a token, a cancel stops it within a slice.
        importCancelPoint();
        status = parser.feed(m_source);
    }
    if (parser.failure) std::rethrow_exception(parser.failure);
    if (parser.blocks.refused) throw std::bad_alloc();
    switch (parser.refusal) {
    case Parser::Refusal::declaresEntities:
        fail("declares entities, which an import does not expand");
    case Parser::Refusal::undeclaredEntity:
        fail("refers to an entity that is not declared");
    case Parser::Refusal::tooDeep:
        fail("nests elements more than " + std::to_string(kMaxImportXmlDepth) + " levels deep",
             ImportFileException::Reason::tooDeep);
    case Parser::Refusal::none:
        break;
    }
    if (status == XML_STATUS_ERROR) {
        const XML_Error error = XML_GetErrorCode(parser.expat);
        if (error == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        if (error == XML_ERROR_UNDEFINED_ENTITY) fail("refers to an entity that is not declared");
        fail(std::string("is not well-formed XML (") + XML_ErrorString(error) + " at line " +
             std::to_string(XML_GetCurrentLineNumber(parser.expat)) + ", column " +
             std::to_string(XML_GetCurrentColumnNumber(parser.expat)) + ")");
    }
    parser.suspended = status == XML_STATUS_SUSPENDED;
    parser.done = status == XML_STATUS_OK && parser.lastGiven;
    if (status == XML_STATUS_OK && !parser.done) {
        parser.held = parser.unfinished();
        if (parser.held > kMaxImportXmlMarkup) {
            fail("has a tag, comment or other markup longer than the " + std::to_string(kMaxImportXmlMarkup / (1024 * 1024)) +
                 " MB an import reads");
        }
    }
}

SafeXmlReader::Token SafeXmlReader::next()
{
    Parser& parser = *m_parser;
    while (parser.given == parser.queued) {
        if (parser.done) return m_token = Token::endDocument;
        parser.given = parser.queued = 0;
        parseMore();
    }
    parser.currentIndex = parser.given++;
    m_token = parser.current().token;
    if (m_token == Token::startElement) ++m_depth;
    if (m_token == Token::endElement) --m_depth;
    return m_token;
}

std::string_view SafeXmlReader::name() const noexcept
{
    return m_token == Token::startElement || m_token == Token::endElement ? std::string_view(m_parser->current().name)
                                                                           : std::string_view();
}

std::string_view SafeXmlReader::attribute(std::string_view name) const noexcept
{
    if (m_token != Token::startElement) return {};
    std::string_view rest = m_parser->current().attributes;
    while (!rest.empty()) {
        const std::size_t nameEnd = rest.find('\0');
        const std::size_t valueEnd = rest.find('\0', nameEnd + 1);
        if (rest.substr(0, nameEnd) == name) return rest.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        rest.remove_prefix(valueEnd + 1);
    }
    return {};
}

std::string_view SafeXmlReader::text() const noexcept
{
    return m_token == Token::characters ? std::string_view(m_parser->current().text) : std::string_view();
}

std::size_t SafeXmlReader::offset() const noexcept
{
    return m_token == Token::endDocument ? 0 : m_parser->current().offset;
}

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
        const Token token = next();
        if (token == Token::characters) out += text();
        if ((token == Token::endElement && m_depth < level) || token == Token::endDocument) break;
    }
}

void SafeXmlReader::skipElement()
{
    const int level = m_depth;
    while (true) {
        const Token token = next();
        if ((token == Token::endElement && m_depth < level) || token == Token::endDocument) break;
    }
}

}  // namespace tessaly
