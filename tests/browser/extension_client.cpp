/*
 * Speaks the client side of WebSocket over a plain QTcpSocket, and seals and opens the channel's
 * encrypted texts. Socket signals lead to onReadyRead, which finishes the handshake, cuts the
 * stream into frames and queues each whole text message in m_frames; the next... methods spin
 * until that queue has one. An encrypted answer is opened inside its own message buffer and parsed
 * into an arena that travels with the result. Message buffers and arena blocks are wiped and kept
 * for the next answer, so text has to be copied or parsed before its buffer is recycled.
 */
#include "browser/extension_client.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <QCryptographicHash>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parser.hpp>
#include <sodium.h>

#include "core/json_read.h"
#include "core/json_write.h"
#include "support/run_task.h"

namespace tessaly::testing {

// A block kept by the client for the next answer, lent to one parse at a time.
struct ExtensionClient::ArenaBlock {
    // Null until the first parse that borrowed the block has ended and given it a size.
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    bool lent = false;
};

namespace {

constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// An answer whose head has not ended within this many bytes closes the connection.
constexpr std::size_t kMaxAnswerHead = 16 * 1024;
// Past this a message is refused rather than allocated (a browser gives up far sooner).
constexpr std::uint64_t kMaxMessageSize = std::uint64_t{1} << 30;

// Bit 0x8 sets the control opcodes apart from those that carry message data; readFrames and
// frameDone rely on it.
enum Opcode : int { opContinuation = 0x0, opText = 0x1, opBinary = 0x2, opClose = 0x8, opPing = 0x9, opPong = 0xA };
// 1006 is only reported to the caller and never sent: the protocol reserves it for a connection
// that ended without a proper close.
enum CloseCode : int { protocolError = 1002, abnormal = 1006, invalidText = 1007, tooBig = 1009 };

// Empty parts are kept: "a--b" cut at '-' gives "a", "" and "b", and an empty text gives one empty
// part. The result therefore has at least one element, and callers can check the exact number of
// fields.
std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The unsigned char matters: std::tolower is undefined for the negative values a plain char
    // may hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The path as it goes on the request line: what is not plain ASCII percent-encoded.
std::string requestTarget(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The slash is added here, so the path comes without one. A '%' passes unchanged, which keeps
    // a path that is already encoded from being encoded twice. A space becomes %20, and the two
    // bytes of an accented letter such as c3 a9 become %C3%A9.
    std::string target = "/";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}' || c == '#') {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 0xf];
        } else {
            target += c;
        }
    }
    return target;
}

std::string acceptFor(const std::string& key)
{
    // The server proves that it read the key by returning the Base64 of the SHA-1 over the key and
    // the GUID. The raw 20-byte digest is encoded, not its hex form, which gives 28 characters.
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(key + std::string(kAcceptGuid)),
                                                       QCryptographicHash::Sha1);
    return digest.toBase64().toStdString();
}

// The head of a client frame: FIN, opcode, mask bit and the length in its shortest form.
void appendFrameHead(QByteArray& out, int opcode, std::uint64_t size, bool fin, bool masked)
{
    // Only the mask bit is set here; the caller must append the four key bytes itself. A masked
    // head for 300 bytes ends in 0xfe 0x01 0x2c: the mask bit with code 126, then the length high
    // byte first.
    const char maskBit = masked ? static_cast<char>(0x80) : 0;
    out.append(static_cast<char>((fin ? 0x80 : 0) | opcode));
    if (size < 126) {
        out.append(static_cast<char>(maskBit | static_cast<char>(size)));
    } else if (size <= 0xffff) {
        out.append(static_cast<char>(maskBit | 126));
        out.append(static_cast<char>(size >> 8));
        out.append(static_cast<char>(size & 0xff));
    } else {
        out.append(static_cast<char>(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8) out.append(static_cast<char>((size >> shift) & 0xff));
    }
}

// Client frames are masked; the key is fresh for each frame.
void appendClientFrame(QByteArray& out, int opcode, std::string_view payload, bool fin = true, bool masked = true)
{
    const std::size_t size = payload.size();
    appendFrameHead(out, opcode, size, fin, masked);
    // Without masking the key stays zero, so the XOR below copies the payload unchanged.
    unsigned char mask[4] = {0, 0, 0, 0};
    if (masked) {
        randombytes_buf(mask, sizeof mask);
        out.append(reinterpret_cast<const char*>(mask), sizeof mask);
    }
    const qsizetype at = out.size();
    out.resize(at + static_cast<qsizetype>(size));
    // Taken after the resize, which may have moved the array.
    char* into = out.data() + at;
    for (std::size_t i = 0; i < size; ++i) into[i] = static_cast<char>(payload[i] ^ mask[i & 3]);
}

// Memory for one parse: a bump arena over a block the client keeps, with blocks of its own past
// that. What was handed out is zeroed when the last value using it goes, and the client's block
// is given back, grown to what this parse took so that the next one fits.
class LentArena final : public boost::json::memory_resource {
public:
    explicit LentArena(const std::shared_ptr<ExtensionClient::ArenaBlock>& block)
    {
        // A block still lent to an answer being read leaves this parse to blocks of its own.
        if (block->lent) return;
        // Set only when the block was free. The destructor reads a null m_block as "nothing to
        // give back", so a parse with its own chunks cannot release a block that another arena
        // still holds.
        m_block = block;
        block->lent = true;
        // The first borrower finds no bytes. It still holds the block, so that its destructor can
        // allocate one of the right size.
        if (!block->bytes) return;
        m_at = block->bytes.get();
        m_left = block->capacity;
        m_chunks.push_back({block->bytes.get(), 0});
    }

    ~LentArena() override
    {
        // Runs before m_own frees its chunks, so the memory is zeroed while it still belongs to
        // the arena. The used counts cover the client's block as well, which makes total the room
        // this whole parse needed.
        std::size_t total = 0;
        for (const Chunk& chunk : m_chunks) {
            sodium_memzero(chunk.start, chunk.used);
            total += chunk.used;
        }
        if (!m_block) return;
        m_block->lent = false;
        if (total > m_block->capacity) {
            // A quarter is added as slack: a parse that took 1,000,000 bytes leaves a block of
            // 1,250,000. The old block was already zeroed in the loop above.
            const std::size_t grown = total + total / 4;
            m_block->bytes = std::make_unique_for_overwrite<char[]>(grown);
            m_block->capacity = grown;
        }
    }

    LentArena(const LentArena&) = delete;
    LentArena& operator=(const LentArena&) = delete;

private:
    struct Chunk {
        char* start;
        std::size_t used;
    };

    void* do_allocate(std::size_t size, std::size_t align) override
    {
        // std::align moves the pointer up and takes the padding off m_left, but changes neither
        // when the block does not fit. With m_at 5 bytes past an 8-byte boundary, a request for 16
        // bytes skips 3, so used grows by 19 and the wipe later covers the padding too.
        void* at = m_at;
        if (m_at && std::align(align, size, at, m_left)) {
            m_chunks.back().used += static_cast<std::size_t>(static_cast<char*>(at) - m_at) + size;
            m_at = static_cast<char*>(at) + size;
            m_left -= size;
            return at;
        }
        // Size plus alignment guarantees that the repeated call fits, so the recursion goes one
        // level deep. What was left of the previous chunk is given up, while its used count stays
        // in m_chunks for the wipe.
        const std::size_t chunkSize = std::max(size + align, std::size_t{1} << 20);
        m_own.push_back(std::make_unique_for_overwrite<char[]>(chunkSize));
        m_at = m_own.back().get();
        m_left = chunkSize;
        m_chunks.push_back({m_at, 0});
        return do_allocate(size, align);
    }

    // Nothing is reused before the arena goes, so text left behind when a container grew is still
    // inside the ranges that the destructor zeroes.
    void do_deallocate(void*, std::size_t, std::size_t) override {}

    // Two arenas never count as equal, so Boost.JSON copies a value between them instead of
    // sharing memory that would go with one of them.
    bool do_is_equal(const boost::json::memory_resource& other) const noexcept override { return this == &other; }

    std::shared_ptr<ExtensionClient::ArenaBlock> m_block;
    char* m_at = nullptr;
    std::size_t m_left = 0;
    std::vector<Chunk> m_chunks;
    std::vector<std::unique_ptr<char[]>> m_own;
};

// Reads a frame {"...": ..., "encryptedResponse": "<text>"} without building it: the text is
// found where it lies in the frame's bytes when it has no escapes (a Base64 text never has).
class SealedTextFinder {
public:
    // The parser reads these limits from its handler; the largest size_t leaves the sizes
    // unlimited.
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    // Both views are borrowed and must outlive the parse. The frame must be the very bytes given
    // to the parser, as on_string compares addresses with it.
    SealedTextFinder(std::string_view wanted, std::string_view frame) : m_wanted(wanted), m_frame(frame) {}

    // The text found in the frame's own bytes, or a copy when it was escaped.
    std::optional<std::string_view> inPlace;
    std::optional<std::string> copied;

    bool on_document_begin(boost::json::error_code&) { return true; }
    bool on_document_end(boost::json::error_code&) { return true; }
    bool on_array_begin(boost::json::error_code&) { return enter(); }
    bool on_array_end(std::size_t, boost::json::error_code&) { return leave(); }
    bool on_object_begin(boost::json::error_code&) { return enter(); }
    bool on_object_end(std::size_t, boost::json::error_code&) { return leave(); }
    bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code&)
    {
        if (wantedValue()) m_parts.append(s.data(), s.size());
        // Marks the string as having come in parts, so on_string will not take its last part for
        // the whole text.
        m_split = true;
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code&)
    {
        if (wantedValue()) {
            // A text with escapes reaches the handler from the parser's own buffer, outside the
            // frame, and cannot be opened in place. The address check tells the two apart. Each
            // branch resets the other result, so at most one is set, and a repeated key leaves the
            // last text.
            const char* begin = m_frame.data();
            if (!m_split && s.data() >= begin && s.data() + s.size() <= begin + m_frame.size()) {
                inPlace = std::string_view(s.data(), s.size());
                copied.reset();
            } else {
                m_parts.append(s.data(), s.size());
                copied = std::move(m_parts);
                inPlace.reset();
            }
        }
        // Runs for strings under other keys too, and it brings m_parts back to a known state after
        // the move.
        m_parts.clear();
        m_split = false;
        m_keyMatches = false;
        return true;
    }
    bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&)
    {
        m_key.append(s.data(), s.size());
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code&)
    {
        m_key.append(s.data(), s.size());
        // The key counts only in the outermost object: in {"a":{"encryptedResponse":"x"}} it comes
        // at depth 2 and is passed over.
        m_keyMatches = m_depth == 1 && m_key == m_wanted;
        m_key.clear();
        return true;
    }
    bool on_number_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_int64(std::int64_t, boost::json::string_view, boost::json::error_code&) { return value(); }
    bool on_uint64(std::uint64_t, boost::json::string_view, boost::json::error_code&) { return value(); }
    bool on_double(double, boost::json::string_view, boost::json::error_code&) { return value(); }
    bool on_bool(bool, boost::json::error_code&) { return value(); }
    bool on_null(boost::json::error_code&) { return value(); }
    bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

private:
    bool wantedValue() const { return m_keyMatches && m_depth == 1; }
    bool enter()
    {
        ++m_depth;
        // A nested value uses up the match: for "encryptedResponse":["x"] the string inside the
        // array must not be taken as the text.
        m_keyMatches = false;
        return true;
    }
    bool leave()
    {
        --m_depth;
        return true;
    }
    bool value()
    {
        m_keyMatches = false;
        return true;
    }

    std::string_view m_wanted;
    std::string_view m_frame;
    std::string m_key;
    std::string m_parts;
    bool m_split = false;
    bool m_keyMatches = false;
    int m_depth = 0;
};

}  // namespace

}  // namespace tessaly::testing

namespace boost::json {
// Its values never give memory back one by one: their destructors can be skipped.
template <>
struct is_deallocate_trivial<tessaly::testing::LentArena> : std::true_type {};
}  // namespace boost::json

namespace tessaly::testing {

// --- MessageBuffer -----------------------------------------------------------------------------

char* MessageBuffer::room(std::size_t extra)
{
    // Grows to at least one and a half times the capacity: with 900 of 1000 bytes used, a request
    // for 200 gives 1500, not 1100. The old bytes are zeroed before they are freed. Growth moves
    // the text, so earlier pointers and views into it no longer hold, and the size changes only
    // when the caller reports what it wrote through grew().
    if (m_capacity - m_size < extra) {
        const std::size_t wanted = std::max(m_size + extra, m_capacity + m_capacity / 2);
        auto grown = std::make_unique_for_overwrite<char[]>(wanted);
        if (m_size > 0) {
            std::memcpy(grown.get(), m_bytes.get(), m_size);
            sodium_memzero(m_bytes.get(), m_size);
        }
        m_bytes = std::move(grown);
        m_capacity = wanted;
    }
    return m_bytes.get() + m_size;
}

void MessageBuffer::grew(std::size_t count)
{
    m_size += count;
}

void MessageBuffer::wipe()
{
    // Zeroes only the bytes counted by grew() and keeps the capacity, so the buffer can take
    // another message without allocating.
    if (m_size > 0) sodium_memzero(m_bytes.get(), m_size);
    m_size = 0;
}

// --- Connection --------------------------------------------------------------------------------

ExtensionClient::ExtensionClient(int port, const std::string& path, std::optional<std::string> origin)
    : m_stackArena(std::make_shared<ArenaBlock>()), m_answerArena(std::make_shared<ArenaBlock>())
{
    // 16 random bytes are the key length the protocol asks for. It is set before connecting,
    // because the request sends it and acceptFor later checks the server's answer against it.
    unsigned char nonce[16];
    randombytes_buf(nonce, sizeof nonce);
    m_handshakeKey = base64Encode(std::span<const std::uint8_t>(nonce, sizeof nonce));

    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { onReadyRead(); });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] {
        // Bytes that came with the end are still read.
        onReadyRead();
        // Set after the read, as onReadyRead returns at once when the client is closed.
        m_closed = true;
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
        // A refused connection emits no disconnected signal, so without this the constructor would
        // go on waiting. In any other state the flag is left to the disconnected handler, which
        // first reads what has arrived.
        if (m_socket.state() == QAbstractSocket::UnconnectedState) m_closed = true;
    });
    QObject::connect(&m_socket, &QTcpSocket::connected, [this, port, path, origin] {
        std::string request = "GET " + requestTarget(path) + " HTTP/1.1\r\n";
        request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
        request += "Upgrade: websocket\r\nConnection: Upgrade\r\n";
        request += "Sec-WebSocket-Key: " + m_handshakeKey + "\r\n";
        request += "Sec-WebSocket-Version: 13\r\n";
        if (origin) request += "Origin: " + *origin + "\r\n";
        request += "\r\n";
        m_socket.write(request.data(), static_cast<qint64>(request.size()));
    });
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    // Ends on either outcome: a refused handshake does not throw, it leaves a client that is
    // already closed.
    spinUntil([this] { return m_open || m_closed; });

    // The pair belongs to this client object: the secret must be sealed to the public half, and
    // openProtectedChannelSecret opens it with both halves.
    Bytes publicKey(crypto_box_PUBLICKEYBYTES);
    Bytes privateKey(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(publicKey.data(), privateKey.data());
    m_publicKey = base64Encode(publicKey);
    m_privateKey = base64Encode(privateKey);
}

ExtensionClient::~ExtensionClient()
{
    // abort() would emit disconnected, whose handler reads frames into this object while it is
    // being destroyed.
    QObject::disconnect(&m_socket, nullptr, nullptr, nullptr);
    m_socket.abort();
}

void ExtensionClient::onReadyRead()
{
    if (m_closed) return;
    // Once the handshake is done the same call goes on to the frames, since some may have come
    // with the answer and might bring no signal of their own.
    if (!m_open && !readHandshakeAnswer()) return;
    readFrames();
}

// False means either that the head is not complete yet or that the server was refused; m_closed
// tells which. In the first case nothing has been taken from the socket, and the next signal tries
// again.
bool ExtensionClient::readHandshakeAnswer()
{
    // The answer's head is only peeked at until it is whole, so that frames sent right after it
    // stay in the socket for the frame reader.
    const QByteArray peeked = m_socket.peek(static_cast<qint64>(kMaxAnswerHead));
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0) {
        if (peeked.size() >= static_cast<qsizetype>(kMaxAnswerHead)) {
            m_closed = true;
            m_socket.abort();
        }
        return false;
    }
    // Takes exactly the head and its blank line out of the socket.
    const std::string head = m_socket.read(end + 4).toStdString();
    const std::vector<std::string> lines = splitOn(head.substr(0, static_cast<std::size_t>(end)), '\n');
    bool upgrade = false;
    bool connectionUpgrade = false;
    bool accepted = false;
    bool unasked = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lowered(trimmed(line.substr(0, colon)));
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Header names and the upgrade token are compared without regard to case. The accept value
        // below is compared exactly, because case matters in Base64.
        if (name == "upgrade") upgrade = lowered(value) == "websocket";
        if (name == "connection") {
            // The header may list several tokens, such as "keep-alive, Upgrade".
            for (const std::string& token : splitOn(lowered(value), ',')) {
                if (trimmed(token) == "upgrade") connectionUpgrade = true;
            }
        }
        if (name == "sec-websocket-accept") accepted = value == acceptFor(m_handshakeKey);
        // Neither was asked for: a browser fails the connection when either comes.
        if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol") unasked = true;
    }
    const std::string_view status = lines.empty() ? std::string_view() : std::string_view(lines[0]);
    if (!status.starts_with("HTTP/1.1 101") || !upgrade || !connectionUpgrade || !accepted || unasked) {
        m_closed = true;
        m_socket.abort();
        return false;
    }
    m_open = true;
    return true;
}

void ExtensionClient::readFrames()
{
    // Can stop at any missing byte and go on at the next signal: m_frame remembers whether the
    // head was read and how much payload is due. A received close frame ends the loop for good.
    while (!m_closed && !m_closeReceived) {
        if (!m_frame.headerRead) {
            const qint64 available = m_socket.bytesAvailable();
            if (available < 2) return;
            // The longest head: 2 bytes, 8 of length and 4 of mask.
            unsigned char head[14];
            m_socket.peek(reinterpret_cast<char*>(head), 2);
            const int lengthCode = head[1] & 0x7f;
            const bool masked = (head[1] & 0x80) != 0;
            // Two peeked bytes are enough to know the head's size: 4 bytes for an unmasked code
            // 126, 10 for code 127. Nothing is consumed until the whole head is there, so a
            // partial one is simply peeked at again.
            const qint64 headSize = 2 + (lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0) + (masked ? 4 : 0);
            if (available < headSize) return;
            m_socket.read(reinterpret_cast<char*>(head), headSize);
            const bool fin = (head[0] & 0x80) != 0;
            const int opcode = head[0] & 0x0f;
            std::uint64_t length = static_cast<std::uint64_t>(lengthCode);
            // The shortest form of the length is the only one allowed.
            if (lengthCode == 126) {
                length = (std::uint64_t{head[2]} << 8) | head[3];
                // A length of 5 written as 126, 0, 5 is refused here, as 5 fits the 7-bit form.
                if (length < 126) return fail(protocolError);
            } else if (lengthCode == 127) {
                length = 0;
                for (int i = 0; i < 8; ++i) length = (length << 8) | head[2 + i];
                if (length <= 0xffff || (length >> 63) != 0) return fail(protocolError);
            }
            const bool control = (opcode & 0x8) != 0;
            const bool known = opcode == opContinuation || opcode == opText || opcode == opBinary || opcode == opClose ||
                               opcode == opPing || opcode == opPong;
            // No extension was agreed: no reserved bit may be set. A server never masks.
            if ((head[0] & 0x70) != 0 || masked || !known || (control && (!fin || length > 125))) {
                return fail(protocolError);
            }
            if (!control) {
                // A continuation belongs to a started message; a new message waits for the last to end.
                if ((opcode == opContinuation) != m_inMessage) return fail(protocolError);
                if (opcode != opContinuation) {
                    m_inMessage = true;
                    m_messageIsText = opcode == opText;
                    m_message = takeMessage();
                }
                // Checked before any room is made, so an announced size alone cannot cause a huge
                // allocation. The sum cannot wrap: the length is below 2^63 and the message holds
                // at most 2^30 bytes.
                if (m_message.size() + length > kMaxMessageSize) return fail(tooBig);
                // The whole frame's room at once: its length is known.
                m_message.room(static_cast<std::size_t>(length));
            } else {
                // Control frames may come between the fragments of a message, so they gather in a
                // buffer of their own and leave m_message alone.
                m_control.clear();
            }
            m_frame = Frame{.headerRead = true, .fin = fin, .opcode = opcode, .remaining = length};
        }
        // An empty frame skips the loop and is finished at once. When the socket runs dry, the
        // return keeps the remaining count for the next signal.
        while (m_frame.remaining > 0) {
            const qint64 available = m_socket.bytesAvailable();
            if (available <= 0) return;
            const auto count = static_cast<qint64>(std::min<std::uint64_t>(static_cast<std::uint64_t>(available), m_frame.remaining));
            qint64 got;
            if ((m_frame.opcode & 0x8) == 0) {
                got = m_socket.read(m_message.room(static_cast<std::size_t>(count)), count);
                if (got > 0) m_message.grew(static_cast<std::size_t>(got));
            } else {
                const std::size_t at = m_control.size();
                m_control.resize(at + static_cast<std::size_t>(count));
                got = m_socket.read(m_control.data() + at, count);
                // Cut back to what was really read; a failed read returns -1 and counts as
                // nothing.
                m_control.resize(at + static_cast<std::size_t>(std::max<qint64>(got, 0)));
            }
            if (got <= 0) return;
            m_frame.remaining -= static_cast<std::uint64_t>(got);
        }
        frameDone();
    }
}

void ExtensionClient::frameDone()
{
    // The state is reset before the frame is handled, so each return below leaves the reader ready
    // for the next head.
    const Frame frame = m_frame;
    m_frame = Frame{};
    switch (frame.opcode) {
    case opPing:
        sendFrame(opPong, m_control);
        return;
    case opPong:
        m_pongs.push_back(m_control);
        return;
    case opClose: {
        // A close body is either empty or starts with a two-byte code, so one byte alone breaks
        // the protocol. 1005 stands for "no code given" and is never sent.
        if (m_control.size() == 1) return fail(protocolError);
        int code = 1005;
        std::string reason;
        if (m_control.size() >= 2) {
            // High byte first: 0x03 0xe8 is 1000.
            code = (static_cast<unsigned char>(m_control[0]) << 8) | static_cast<unsigned char>(m_control[1]);
            reason = m_control.substr(2);
            if (!isUtf8(reason)) return fail(protocolError);
        }
        // Stops the frame reader, but m_closed stays false until the socket disconnects, so
        // waitForClose also waits for the server to end the TCP connection.
        m_closeReceived = true;
        m_closeCode = code;
        m_closeReason = std::move(reason);
        // The close is answered with its code; the server then ends the TCP connection.
        if (!m_closeSent) {
            std::string echo;
            if (code != 1005) echo = m_control.substr(0, 2);
            sendFrame(opClose, echo);
            m_closeSent = true;
        }
        return;
    }
    default:
        break;
    }
    // The message stays open and its text stays in m_message, for a continuation frame to append
    // to.
    if (!frame.fin) return;
    m_inMessage = false;
    if (!m_messageIsText) {
        // The extensions never take binary messages: dropped, as the page never listens for them.
        recycle(std::move(m_message));
        return;
    }
    // Checked on the whole message rather than on each frame, because a fragment may end in the
    // middle of a character.
    if (!isUtf8(m_message.view())) {
        m_message.wipe();
        return fail(invalidText);
    }
    m_frames.push_back(std::move(m_message));
}

void ExtensionClient::fail(int code)
{
    if (m_closed) return;
    if (!m_closeSent) {
        // The code goes high byte first: 1002 is 0x03ea, so 0x03 and 0xea. The server is told this
        // code, while the caller of waitForClose sees 1006.
        const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
        sendFrame(opClose, std::string_view(payload, 2));
        m_closeSent = true;
    }
    // Set before disconnecting, so bytes that still arrive are ignored. disconnectFromHost lets
    // the close frame go out first, which abort() would not.
    m_closed = true;
    m_closeCode = abnormal;
    m_closeReason.clear();
    m_socket.disconnectFromHost();
}

MessageBuffer ExtensionClient::takeMessage()
{
    // With no spare left, an empty buffer is returned and allocates at the first room(). A spare
    // comes back wiped but with its capacity.
    if (m_spares.empty()) return {};
    MessageBuffer buffer = std::move(m_spares.back());
    m_spares.pop_back();
    return buffer;
}

// Takes the buffer over and wipes it before anything else, so a spare holds no old text. When a
// spare is already kept, the larger of the two stays and the other is freed.
void ExtensionClient::recycle(MessageBuffer buffer)
{
    buffer.wipe();
    // One spare is enough for a client that reads its answers as they come.
    if (m_spares.empty()) m_spares.push_back(std::move(buffer));
    else if (m_spares.front().capacity() < buffer.capacity()) m_spares.front() = std::move(buffer);
}

// --- Sending -----------------------------------------------------------------------------------

void ExtensionClient::sendFrame(int opcode, std::string_view payload)
{
    QByteArray frame;
    frame.reserve(static_cast<qsizetype>(payload.size() + 14));
    appendClientFrame(frame, opcode, payload);
    m_socket.write(frame);
}

void ExtensionClient::sendRawFrame(int opcode, std::string_view payload, bool fin, bool masked)
{
    // Unlike sendFrame this leaves FIN and masking to the caller, so fragments and unmasked frames
    // can be sent.
    QByteArray frame;
    appendClientFrame(frame, opcode, payload, fin, masked);
    m_socket.write(frame);
}

void ExtensionClient::sendFrameHead(int opcode, std::uint64_t length)
{
    QByteArray head;
    // Only announces the length: no payload byte is written, so the server is left expecting that
    // many.
    appendFrameHead(head, opcode, length, true, true);
    const unsigned char mask[4] = {1, 2, 3, 4};
    head.append(reinterpret_cast<const char*>(mask), sizeof mask);
    m_socket.write(head);
}

void ExtensionClient::send(const boost::json::object& frame)
{
    sendText(json::serialize(frame));
}

void ExtensionClient::sendText(std::string_view text)
{
    sendFrame(opText, text);
}

void ExtensionClient::sendBinary(const QByteArray& bytes)
{
    sendFrame(opBinary, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void ExtensionClient::sendPing(std::string_view payload)
{
    // The protocol limits the payload of a control frame to 125 bytes.
    if (payload.size() > 125) throw std::invalid_argument("a ping carries at most 125 bytes");
    sendFrame(opPing, payload);
}

// --- Receiving ---------------------------------------------------------------------------------

std::string ExtensionClient::nextText()
{
    spinUntil([this] { return !m_frames.empty(); });
    MessageBuffer message = std::move(m_frames.front());
    m_frames.pop_front();
    // Copied first, because recycling wipes the bytes that the view points at.
    std::string text(message.view());
    recycle(std::move(message));
    return text;
}

boost::json::object ExtensionClient::nextFrame()
{
    spinUntil([this] { return !m_frames.empty(); });
    MessageBuffer message = std::move(m_frames.front());
    m_frames.pop_front();
    boost::json::object frame = json::parseObject(message.view());
    recycle(std::move(message));
    return frame;
}

ParsedAnswer ExtensionClient::nextResponse(const Bytes& key)
{
    spinUntil([this] { return !m_frames.empty(); });
    MessageBuffer message = std::move(m_frames.front());
    m_frames.pop_front();
    // Hands the buffer back whether openResponse returns or throws. It is declared after the
    // message and so destroyed before it.
    struct Recycled {
        ExtensionClient& client;
        MessageBuffer& message;
        ~Recycled() { client.recycle(std::move(message)); }
    } recycled{*this, message};
    return openResponse(message, key);
}

ParsedAnswer ExtensionClient::openResponse(MessageBuffer& message, const Bytes& key)
{
    // Whatever happens, the opened text is wiped with the buffer that held it.
    struct Wiped {
        MessageBuffer& message;
        ~Wiped() { message.wipe(); }
    } wiped{message};

    // A few fields around one long text: the text is opened where it lies in the frame.
    boost::json::basic_parser<SealedTextFinder> finder({}, "encryptedResponse", message.view());
    boost::json::error_code error;
    // False says that no more input follows, so a cut-off frame is an error. Reading fewer bytes
    // than the message holds means something stands after the JSON value.
    const std::size_t read = finder.write_some(false, message.data(), message.size(), error);
    if (error || read != message.size()) throw std::runtime_error("the frame is not JSON: " + error.message());
    SealedTextFinder& found = finder.handler();
    std::span<char> sealed;
    if (found.inPlace) {
        // The finder's view is const; its offset in the message gives the same range as writable
        // memory, which opening in place needs.
        sealed = std::span<char>(message.data() + (found.inPlace->data() - message.data()), found.inPlace->size());
    } else if (found.copied) {
        sealed = std::span<char>(found.copied->data(), found.copied->size());
    } else {
        throw std::runtime_error("the frame has no encryptedResponse");
    }
    // An escaped text was opened in a copy: wiped too.
    struct WipedCopy {
        std::optional<std::string>& copy;
        ~WipedCopy()
        {
            if (copy) sodium_memzero(copy->data(), copy->size());
        }
    } wipedCopy{found.copied};
    // The opened text lies at the start of the sealed span, so it stays readable only until the
    // two guards above wipe that memory.
    const auto opened = decryptInPlace(sealed, key);
    if (!opened) throw std::runtime_error("the answer does not open with the session key");
    // Tens of thousands of small values: one arena, kept for the next answer; the parser's own
    // stack in another, both wiped when done with.
    auto arena = std::make_unique<LentArena>(m_answerArena);
    // Declared before the parser, so the parser is destroyed while its stack memory still exists.
    // The arena for the values lives on the heap because it leaves this function with the answer.
    LentArena stack(m_stackArena);
    boost::json::parser parser{boost::json::storage_ptr(&stack)};
    // Values built from here on go to the answer's arena; only the parser's working stack stays in
    // the other one.
    parser.reset(boost::json::storage_ptr(arena.get()));
    parser.write(opened->data(), opened->size(), error);
    if (error) throw std::runtime_error("the answer is not JSON: " + error.message());
    // Built in place: a value assigned rather than built would be copied to the heap.
    boost::json::value answer = parser.release();
    if (!answer.is_object()) throw std::runtime_error("the answer is not a JSON object");
    // The answer's memory belongs to the arena, so both are handed over together.
    return ParsedAnswer(std::move(arena), std::move(answer.as_object()));
}

std::pair<int, std::string> ExtensionClient::waitForClose()
{
    spinUntil([this] { return m_closed; });
    return {m_closeCode, m_closeReason};
}

bool ExtensionClient::isUtf8(std::string_view bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        // ASCII 32 bytes at a time: the answers are mostly ASCII.
        if (end - at >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, at, 32);
            // A byte outside ASCII has its top bit set, so one OR over four words tests all 32
            // bytes. memcpy makes the read valid at any alignment. A block with such a byte falls
            // through to the check one character at a time.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                at += 32;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The number of bytes after the lead. The bounds low and high apply to the second byte
        // only, where overlong forms, surrogates and values past the last code point show. For e2
        // 82 ac extra is 2, and 82 lies between 80 and bf; e0 80 is refused, as low is a0 there.
        int extra;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        // c0 and c1 are left out, because they could only start overlong forms of ASCII.
        if (lead >= 0xc2 && lead <= 0xdf) {
            extra = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            extra = 2;
            if (lead == 0xe0) low = 0xa0;       // overlong
            else if (lead == 0xed) high = 0x9f;  // surrogates
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            extra = 3;
            if (lead == 0xf0) low = 0x90;       // overlong
            else if (lead == 0xf4) high = 0x8f;  // past U+10FFFF
        } else {
            return false;
        }
        // The character needs extra + 1 bytes: with only e2 82 left, 2 <= 2 refuses the cut-off
        // text before anything past the end is read.
        if (end - at <= extra) return false;
        if (at[1] < low || at[1] > high) return false;
        for (int i = 2; i <= extra; ++i) {
            if (at[i] < 0x80 || at[i] > 0xbf) return false;
        }
        at += extra + 1;
    }
    return true;
}

// Undoes two layers: the outer one is sealed to this client's public key, the inner one is locked
// with a key derived from the code. The result is the channel key that encrypt and decrypt take.
Bytes ExtensionClient::openProtectedChannelSecret(const std::string& secret, const std::string& code) const
{
    const Bytes sealed = base64Decode(secret);
    const Bytes publicKey = base64Decode(m_publicKey);
    const Bytes privateKey = base64Decode(m_privateKey);
    // A sealed box is longer than its content by crypto_box_SEALBYTES, so the size of the inner
    // text is known beforehand.
    std::string inner(sealed.size() - crypto_box_SEALBYTES, '\0');
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(inner.data()), sealed.data(), sealed.size(),
                             publicKey.data(), privateKey.data()) != 0) {
        throw std::runtime_error("the secret is not sealed to this extension");
    }
    // formatP003-argon2id13-<ops>-<mem>-<salt>-<challenge>-<tag>-<nonce>-<ciphertext>
    const std::vector<std::string> fields = splitOn(inner, '-');
    if (fields.size() != 9 || fields[0] != "formatP003" || fields[1] != "argon2id13") {
        throw std::runtime_error("not a formatP003 text");
    }
    const Bytes salt = base64Decode(fields[4]);
    const Bytes nonce = base64Decode(fields[7]);
    const Bytes cipher = base64Decode(fields[8]);
    // 64 bytes are derived, but secretbox takes a key of 32, so the box below is opened with the
    // first half.
    Bytes derived(64);
    if (crypto_pwhash(derived.data(), derived.size(), code.data(), code.size(), salt.data(),
                      std::stoull(fields[2]), std::stoull(fields[3]), crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("crypto_pwhash failed");
    }
    Bytes key(cipher.size() - crypto_secretbox_MACBYTES);
    // The box is authenticated, so a key derived from another code fails here instead of giving a
    // wrong channel key.
    if (crypto_secretbox_open_easy(key.data(), cipher.data(), cipher.size(), nonce.data(), derived.data()) != 0) {
        throw std::runtime_error("wrong code");
    }
    return key;
}

std::string ExtensionClient::encrypt(const std::string& message, const Bytes& key)
{
    // A fresh random nonce for each message: using one twice under the same key would break the
    // encryption. The ciphertext is longer than the message by the 16-byte authentication tag.
    Bytes nonce(crypto_secretbox_NONCEBYTES);
    randombytes_buf(nonce.data(), nonce.size());
    Bytes cipher(message.size() + crypto_secretbox_MACBYTES);
    crypto_secretbox_easy(cipher.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                          nonce.data(), key.data());
    return "formatK002-" + base64Encode(nonce) + "-" + base64Encode(cipher);
}

std::optional<std::string> ExtensionClient::decrypt(std::string text, const Bytes& key)
{
    const auto opened = decryptInPlace(text, key);
    if (!opened) return std::nullopt;
    // The opened text stands at the front of this function's own copy, so cutting off the rest
    // leaves just the message.
    text.resize(opened->size());
    return text;
}

std::optional<std::span<char>> ExtensionClient::decryptInPlace(std::span<char> text, const Bytes& key)
{
    // formatK002-<nonce>-<ciphertext>
    constexpr std::string_view kPrefix = "formatK002-";
    const std::string_view whole(text.data(), text.size());
    if (!whole.starts_with(kPrefix)) return std::nullopt;
    const std::size_t nonceEnd = whole.find('-', kPrefix.size());
    // Exactly two separators may follow "formatK002": one before the nonce and one after it. A
    // third means another format.
    if (nonceEnd == std::string_view::npos || whole.find('-', nonceEnd + 1) != std::string_view::npos) return std::nullopt;
    const Bytes nonce = base64Decode(whole.substr(kPrefix.size(), nonceEnd - kPrefix.size()));
    if (nonce.size() != crypto_secretbox_NONCEBYTES) return std::nullopt;
    // Decoding rewrites this part of the caller's buffer, and the binary form is shorter than the
    // text. A call that fails after this point may therefore leave the text changed.
    const std::span<char> sealedText = text.subspan(nonceEnd + 1);
    std::size_t sealedSize = 0;
    try {
        sealedSize = base64DecodeInPlace(sealedText);
    } catch (const FormatException&) {
        return std::nullopt;
    }
    if (sealedSize < crypto_secretbox_MACBYTES) return std::nullopt;
    // libsodium opens overlapping buffers: the opened text goes to the start of the span.
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    if (crypto_secretbox_open_easy(bytes, reinterpret_cast<const unsigned char*>(sealedText.data()), sealedSize,
                                   nonce.data(), key.data()) != 0) {
        return std::nullopt;
    }
    // The span points into the caller's buffer, which must stay alive while the text is used and
    // is the caller's to wipe.
    return text.first(sealedSize - crypto_secretbox_MACBYTES);
}

boost::json::object ExtensionClient::requestFrame(const std::string& sessionId, std::int64_t requestId,
                                                  const boost::json::object& request, const Bytes& key)
{
    boost::json::object frame;
    frame["sessionId"] = sessionId;
    frame["requestId"] = requestId;
    // Only the request itself is encrypted; the session and request ids stay readable in the
    // frame.
    frame["encryptedRequest"] = encrypt(json::serialize(request), key);
    return frame;
}

std::string rawHttpExchange(int port, const std::string& request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    socket.write(request.data(), static_cast<qint64>(request.size()));
    std::string answer;
    // The end of the answer is the server closing the connection; the HTTP length is not looked
    // at. A request must therefore lead the server to close.
    spinUntil([&] {
        answer += socket.readAll().toStdString();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Picks up bytes that came between the last read and the check of the state.
    answer += socket.readAll().toStdString();
    return answer;
}

}  // namespace tessaly::testing
