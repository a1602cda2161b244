/*
 * Carries out HTTP exchanges with libcurl behind WinHTTP's handle calls. A session gives its
 * settings to connections and a connection to requests, by copy. A request moves from opened to
 * sent to received, and each call checks that state. Sending and writing only record the body: the
 * network is first used in WinHttpReceiveResponse, which follows redirections and buffers the
 * whole response. Header queries and reads are then served from memory, and failures are reported
 * through the last error.
 */
#include "plugin/winapi/winhttp.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "core/base64.h"

namespace tessaly::winapi {

// The virtual destructor lets WinHttpCloseHandle delete a handle of any kind through this base,
// and makes the dynamic_cast checks of handle kinds possible.
struct WinHttpHandle {
    virtual ~WinHttpHandle() = default;
};

namespace {

constexpr int kMaxRedirects = 10;  // WinHTTP's default

// Milliseconds; perform sets no limit from a value of 0 or -1. The field order is the argument
// order of WinHttpSetTimeouts, which fills this by position.
struct Timeouts {
    int resolveMs = 0;  // WinHTTP's defaults
    int connectMs = 60000;
    int sendMs = 30000;
    int receiveMs = 30000;
};

struct Session : WinHttpHandle {
    std::string userAgent;
    Timeouts timeouts;
};

struct Connection : WinHttpHandle {
    std::string userAgent;
    Timeouts timeouts;
    std::string host;
    INTERNET_PORT port = 0;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A received body kept in a few blocks that are never regrown: the first of the announced length
// (a peer's header reserves no more than kMaxBlock), each later one as large as all before it. A
// body of tens of megabytes is then neither copied as its buffer grows nor held in thousands of
// pieces. Read from the front, a block freed once read.
class ReceivedBody {
public:
    static constexpr std::size_t kMinBlock = 64 << 10;
    static constexpr std::size_t kMaxBlock = 64 << 20;

    // Only a hint for the block sizes: a body longer or shorter than announced is still stored as
    // it came.
    void announce(std::uint64_t length) { m_announced = length; }

    void append(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            // Tested against the capacity, not the size asked for, since reserve may grant more.
            // Inserts stop at the capacity, so a block never reallocates.
            if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
                m_blocks.emplace_back();
                m_blocks.back().reserve(nextBlock());
            }
            Bytes& block = m_blocks.back();
            const std::size_t count = std::min(size, block.capacity() - block.size());
            block.insert(block.end(), data, data + count);
            m_received += count;
            data += count;
            size -= count;
        }
    }

    // A block is created only when there are bytes for it and dropped once read, so having no
    // block means nothing is unread.
    bool empty() const { return m_blocks.empty(); }
    // The unread bytes of the first block.
    std::span<const std::uint8_t> front() const
    {
        // Needs a block: callers check empty() first.
        return std::span<const std::uint8_t>(m_blocks.front()).subspan(m_offset);
    }
    void consume(std::size_t count)
    {
        // The count may not exceed front().size(). When it reaches the block's end the block is
        // freed, and spans taken from front() die with it.
        m_offset += count;
        if (m_offset == m_blocks.front().size()) {
            m_blocks.pop_front();
            m_offset = 0;
        }
    }

private:
    std::size_t nextBlock() const
    {
        // Without an announced length the blocks are 64 KiB, 64 KiB, 128 KiB, 256 KiB and so on up
        // to the cap. With 100 MiB announced, the first is 64 MiB and the second the remaining 36
        // MiB.
        const std::uint64_t wanted =
            m_announced > m_received ? m_announced - m_received : std::max<std::uint64_t>(m_received, kMinBlock);
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(wanted, 1, kMaxBlock));
    }

    std::deque<Bytes> m_blocks;
    std::size_t m_offset = 0;
    // Counts everything appended, and is not lowered by consume, as the block sizes depend on it.
    std::uint64_t m_received = 0;
    std::uint64_t m_announced = 0;
};

struct Request : WinHttpHandle {
    enum class State { opened, sent, received };

    std::string userAgent;
    Timeouts timeouts;
    std::string host;
    INTERNET_PORT port = 0;
    bool secure = false;
    std::string verb;
    std::string object;
    std::string accept;
    std::vector<std::string> headerLines;

    State state = State::opened;
    // The body length promised at sending; WinHttpReceiveResponse refuses until optional and
    // written data add up to it.
    DWORD totalLength = 0;
    // The optional data of WinHttpSendRequest is read where the caller keeps it, as WinHTTP does
    // (it stays the caller's until the response has come): a body of tens of megabytes is not
    // copied. A body that WinHttpWriteData completes is gathered in `written` instead.
    std::span<const std::uint8_t> optional;
    Bytes written;

    std::span<const std::uint8_t> body() const
    {
        // Once anything is written, `written` starts with a copy of the optional data, so it alone
        // is the whole body.
        return written.empty() ? optional : std::span<const std::uint8_t>(written);
    }

    long status = 0;
    HeaderList responseHeaders;
    ReceivedBody received;
    DWORD bodyError = 0;  // reported once the bytes received before the failure are read
};

// Returns false so that a caller can set the error and leave in one statement.
bool fail(DWORD code)
{
    SetLastError(code);
    return false;
}

// Null for a null handle as well as for a session or connection, so one check covers both.
Request* asRequest(HINTERNET handle)
{
    return dynamic_cast<Request*>(handle);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts are needed as std::tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool isTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Also keeps the zero character from strchr, which would find it as the terminator of the
    // list.
    if (u <= 0x20 || u >= 0x7f) return false;
    return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

// Splits a header block into lines and checks each is "name: value" with a token name.
std::optional<std::vector<std::string>> headerLines(std::string_view headers)
{
    std::vector<std::string> lines;
    while (!headers.empty()) {
        const std::size_t end = headers.find_first_of("\r\n");
        const std::string_view line = headers.substr(0, end);
        // Only one character is skipped, so CR LF leaves an empty line between two headers; the
        // blank check below drops it.
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
        if (trim(line).empty()) continue;
        const std::size_t colon = line.find(':');
        // One bad line rejects the whole block, so a caller never gets part of it.
        if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
        if (!std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), isTokenChar))
            return std::nullopt;
        // Stored in one form, whatever the spacing: "X:  1 " becomes "X: 1".
        lines.emplace_back(std::string(line.substr(0, colon)) + ": " + std::string(trim(line.substr(colon + 1))));
    }
    return lines;
}

bool hasHeader(const std::vector<std::string>& lines, std::string_view name)
{
    return std::any_of(lines.begin(), lines.end(), [name](const std::string& line) {
        return equalsIgnoringCase(std::string_view(line).substr(0, line.find(':')), name);
    });
}

// A host name that cannot change what the URL we hand libcurl means.
bool isPlainHost(std::string_view host)
{
    // Takes the brackets off an IPv6 literal, "[::1]" to "::1". "[]" is too short for this and
    // then fails, as brackets are not in the accepted set.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up let UTF-8 names through. Characters such as '/', '@', '?' and '#' are
        // refused, since they would end the host part or turn it into user information.
        return u >= 0x80 || std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':' || c == '%';
    });
}

std::string urlHost(const std::string& host)
{
    // A colon can only belong to an IPv6 address here, because the port is kept apart: "::1"
    // becomes "[::1]", so that the port can follow it.
    if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
    return host;
}

// WinHTTP escapes what cannot travel in a request line; so do we.
std::string escapedObjectName(std::string_view object)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // An empty name becomes "/" and "a" becomes "/a".
    if (object.empty() || (object.front() != '/' && object != "*")) out += '/';
    for (const char c : object) {
        const auto u = static_cast<unsigned char>(c);
        // A space gives %20 and the UTF-8 bytes C3 A9 give %C3%A9. '%' itself is left alone, so a
        // name that is already escaped is not escaped twice.
        if (u <= 0x20 || u >= 0x7f) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void ensureCurlInitialised()
{
    static std::once_flag once;
    // Sessions may be opened on several threads at once: one initialises libcurl, the others wait
    // for it to finish.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the handle and its header list, and frees both on each way out of perform. libcurl does not
// copy the list, so it has to last until the transfer is over.
struct CurlHandle {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    ~CurlHandle()
    {
        curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

// What one libcurl exchange (one hop, no redirection) received.
struct Hop {
    long status = 0;
    HeaderList headers;
    bool headersComplete = false;  // the final (non-1xx) response's headers all arrived
    bool bodyStarted = false;
    ReceivedBody body;

    // The header block being read; it moves to `status` and `headers` only when its blank line
    // arrives with a final status.
    long blockStatus = 0;
    HeaderList blockHeaders;
};

// Called by libcurl once for each header line, with the status line first and a blank line last.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto* hop = static_cast<Hop*>(userData);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line starts afresh: after "100 Continue" the block of the real response
        // replaces the interim one.
        hop->headersComplete = false;
        hop->blockHeaders.clear();
        const std::size_t space = line.find(' ');
        // "HTTP/1.1 200 OK" has its first space at 8, so the three characters from 9 give 200.
        // Without a space the status is 0, and the block never counts as final.
        hop->blockStatus = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (trim(line).empty()) {
        if (hop->blockStatus >= 200) {
            hop->status = hop->blockStatus;
            hop->headers = std::move(hop->blockHeaders);
            hop->headersComplete = true;
        }
        // Drops the headers of an interim response, and brings the list just moved from back to a
        // known empty state.
        hop->blockHeaders.clear();
    } else if ((line.front() == ' ' || line.front() == '\t') && !hop->blockHeaders.empty()) {
        // A line that starts with a blank continues the previous value: "a" followed by " b"
        // becomes "a b".
        hop->blockHeaders.back().second += " " + std::string(trim(line));
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        hop->blockHeaders.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

// Returns a copy of the first match, ignoring case; later headers of the same name are not looked
// at.
std::optional<std::string> header(const HeaderList& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

// The Content-Length of a response: decimal digits only.
std::optional<std::uint64_t> contentLength(const HeaderList& headers)
{
    const std::optional<std::string> text = header(headers, "Content-Length");
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so the sum below
    // cannot overflow.
    if (!text || text->empty() || text->size() > 19) return std::nullopt;
    std::uint64_t length = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto* hop = static_cast<Hop*>(userData);
    // The headers are complete by the first body bytes, and the length must be announced before
    // append reserves its first block.
    if (!hop->bodyStarted) {
        hop->bodyStarted = true;
        if (const auto length = contentLength(hop->headers)) hop->body.announce(*length);
    }
    // Copied, because libcurl's buffer is only valid during this call.
    hop->body.append(reinterpret_cast<const std::uint8_t*>(data), size * count);
    return size * count;
}

long seconds(int milliseconds)
{
    // Rounds up, since libcurl takes whole seconds here: 1500 gives 2 and 30000 gives 30. Rounded
    // down, 500 would give 0, which switches the limit off.
    return (static_cast<long>(milliseconds) + 999) / 1000;
}

// What a redirection may change from one exchange to the next; the rest is read from the Request.
struct HopRequest {
    std::string url;
    std::string verb;
    bool sendsBody = false;
};

// Runs one exchange; returns the libcurl result.
CURLcode perform(const Request& request, const HopRequest& hop, Hop& out)
{
    // A new handle for each hop, so no option of the previous exchange carries over. libcurl's own
    // redirect following stays off, as WinHttpReceiveResponse decides on each one.
    CurlHandle curl;
    curl.easy = curl_easy_init();
    if (!curl.easy) return CURLE_OUT_OF_MEMORY;
    CURL* easy = curl.easy;

    curl_easy_setopt(easy, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate matches the host name. A failed check ends as
    // ERROR_WINHTTP_SECURE_FAILURE.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps a proxy's answer to CONNECT away from onHeader, which would take its 200 for the final
    // response.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());

    const Timeouts& t = request.timeouts;
    // libcurl has a single limit for resolving and connecting, so the two are added: the defaults
    // give 0 + 60000. With neither set, libcurl's own default applies.
    long connectMs = 0;
    if (t.resolveMs > 0) connectMs += t.resolveMs;
    if (t.connectMs > 0) connectMs += t.connectMs;
    if (connectMs > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    // WinHTTP's send and receive limits bound each wait for the peer: no byte for that long fails.
    const int transferMs = std::max(t.sendMs, t.receiveMs);
    // Fails when less than one byte per second moves for the whole period, 30 seconds by default,
    // and ends as ERROR_WINHTTP_TIMEOUT. If either limit is 0 or -1, no stall limit is set.
    if (t.sendMs > 0 && t.receiveMs > 0 && transferMs > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds(transferMs));
    }

    // A name with nothing after the colon removes the header libcurl would add by itself: here its
    // Accept, then Expect, for which it could wait before sending a body, and then the form
    // Content-Type it gives to a POST.
    curl.headers = curl_slist_append(curl.headers, request.accept.empty() ? "Accept:" : ("Accept: " + request.accept).c_str());
    curl.headers = curl_slist_append(curl.headers, "Expect:");
    if (!hasHeader(request.headerLines, "Content-Type"))
        curl.headers = curl_slist_append(curl.headers, "Content-Type:");
    for (const auto& line : request.headerLines) curl.headers = curl_slist_append(curl.headers, line.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl.headers);

    if (hop.verb == "HEAD") {
        // Tells libcurl not to wait for a body, even if the response has a Content-Length.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (!hop.sendsBody && hop.verb == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // Takes every other verb, and also a GET with a body, which then goes out under its own
        // name through CURLOPT_CUSTOMREQUEST.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        static const char empty = 0;
        const std::span<const std::uint8_t> body = request.body();
        const bool withBody = hop.sendsBody && !body.empty();
        // libcurl keeps this pointer without copying, so the caller's data must stay in place
        // until the transfer ends. It points at `empty` rather than being null, because with null
        // libcurl would ask a read callback for the body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, withBody ? reinterpret_cast<const char*>(body.data()) : &empty);
        // Given explicitly: without it libcurl would measure the body with strlen and stop at the
        // first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(withBody ? body.size() : 0));
        if (hop.verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, hop.verb.c_str());
    }

    // Both callbacks run inside curl_easy_perform on this thread, so `out` needs no lock and is
    // filled when it returns.
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &out);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out);
    return curl_easy_perform(easy);
}

// The next address of a redirection, relative references resolved; none when not followed.
std::optional<std::string> redirectTarget(const std::string& current, const std::string& location)
{
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<std::string> target;
    if (curl_url_set(url, CURLUPART_URL, current.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        char* text = nullptr;
        // The text is copied into `target` before curl_free releases it.
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) target = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return target;
}

bool isRedirection(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Groups libcurl's results into the fewer WinHTTP errors; a code not listed becomes
// ERROR_WINHTTP_INTERNAL_ERROR. It serves both exchanges that failed outright and bodies that
// broke off.
DWORD WinHttpErrorForCurlCode(int curlCode)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return ERROR_SUCCESS;
    case CURLE_URL_MALFORMAT:
        return ERROR_WINHTTP_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_WINHTTP_TIMEOUT;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_PROXY:
        return ERROR_WINHTTP_CONNECTION_ERROR;
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_WINHTTP_SECURE_CHANNEL_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return ERROR_WINHTTP_SECURE_FAILURE;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_WINHTTP_REDIRECT_FAILED;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_WINHTTP_OPERATION_CANCELLED;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_WINHTTP_INTERNAL_ERROR;
    }
}

HINTERNET WinHttpOpen(std::string_view userAgent, DWORD accessType, std::string_view proxyName,
                      std::string_view proxyBypass, DWORD flags)
{
    // Has to precede the first easy handle. A request can only come from a connection, and that
    // from a session, so doing it here covers them all.
    ensureCurlInitialised();
    // The caller owns this handle, like those of connections and requests, and frees it with
    // WinHttpCloseHandle.
    auto* session = new Session;
    session->userAgent = userAgent;
    return session;
}

HINTERNET WinHttpConnect(HINTERNET session, std::string_view serverName, INTERNET_PORT serverPort, DWORD reserved)
{
    auto* parent = dynamic_cast<Session*>(session);
    if (!parent) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    if (serverName.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* connection = new Connection;
    // Copied, not referenced: later changes to the session do not reach this connection, and the
    // session may be closed first.
    connection->userAgent = parent->userAgent;
    connection->timeouts = parent->timeouts;
    connection->host = serverName;
    connection->port = serverPort;
    return connection;
}

HINTERNET WinHttpOpenRequest(HINTERNET connect, std::string_view verb, std::string_view objectName,
                             std::string_view version, std::string_view referrer, const char* const* acceptTypes,
                             DWORD flags)
{
    auto* parent = dynamic_cast<Connection*>(connect);
    if (!parent) {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    auto* request = new Request;
    request->userAgent = parent->userAgent;
    request->timeouts = parent->timeouts;
    request->host = parent->host;
    request->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
    // The default port can only be settled here, where the flags tell TLS from clear text; a port
    // given by the caller, such as 8443, is kept.
    request->port = parent->port != INTERNET_DEFAULT_PORT ? parent->port : (request->secure ? 443 : 80);
    request->verb = verb.empty() ? "GET" : std::string(verb);
    request->object = std::string(objectName);
    for (const char* const* type = acceptTypes; type && *type; ++type) {
        if (!request->accept.empty()) request->accept += ", ";
        request->accept += *type;
    }
    return request;
}

bool WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout, int receiveTimeout)
{
    if (std::min({resolveTimeout, connectTimeout, sendTimeout, receiveTimeout}) < -1)
        return fail(ERROR_INVALID_PARAMETER);
    const Timeouts timeouts{resolveTimeout, connectTimeout, sendTimeout, receiveTimeout};
    // The change affects this handle and those opened from it afterwards, not existing children. A
    // null handle passes all three casts and ends in ERROR_INVALID_HANDLE.
    if (auto* request = dynamic_cast<Request*>(handle))
        request->timeouts = timeouts;
    else if (auto* session = dynamic_cast<Session*>(handle))
        session->timeouts = timeouts;
    else if (auto* connection = dynamic_cast<Connection*>(handle))
        connection->timeouts = timeouts;
    else
        return fail(ERROR_INVALID_HANDLE);
    return true;
}

bool WinHttpAddRequestHeaders(HINTERNET handle, std::string_view headers, DWORD modifiers)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    // Still allowed after WinHttpSendRequest, because the lines are first read when
    // WinHttpReceiveResponse runs the exchange.
    if (request->state == Request::State::received) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    auto lines = headerLines(headers);
    if (!lines) return fail(ERROR_WINHTTP_INVALID_HEADER);
    request->headerLines.insert(request->headerLines.end(), lines->begin(), lines->end());
    return true;
}

bool WinHttpSendRequest(HINTERNET handle, std::string_view headers, const void* optional, DWORD optionalLength,
                        DWORD totalLength, std::uintptr_t context)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    if (request->state != Request::State::opened) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // The difference is what WinHttpWriteData must supply: a total of 100 with 40 optional bytes
    // leaves 60.
    if (optionalLength > totalLength) return fail(ERROR_INVALID_PARAMETER);
    // Done before the request is changed, so after a malformed header it is still opened and can
    // be sent again.
    if (!headers.empty() && !WinHttpAddRequestHeaders(handle, headers, WINHTTP_ADDREQ_FLAG_ADD)) return false;
    request->optional = optional ? std::span(static_cast<const std::uint8_t*>(optional), optionalLength)
                                 : std::span<const std::uint8_t>();
    request->totalLength = totalLength;
    // Nothing has travelled yet; name, connection and TLS errors appear in WinHttpReceiveResponse.
    request->state = Request::State::sent;
    return true;
}

bool WinHttpWriteData(HINTERNET handle, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    if (request->state != Request::State::sent) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // With a total of 100 and 40 bytes present, 60 more are accepted and 61 refused. This also
    // keeps `written` within the room reserved below.
    if (request->body().size() + bytesToWrite > request->totalLength) return fail(ERROR_INVALID_PARAMETER);
    if (request->written.empty()) {
        // What is written comes after the optional data, into room made once.
        request->written.reserve(request->totalLength);
        request->written.assign(request->optional.begin(), request->optional.end());
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    request->written.insert(request->written.end(), bytes, bytes + bytesToWrite);
    if (bytesWritten) *bytesWritten = bytesToWrite;
    return true;
}

bool WinHttpReceiveResponse(HINTERNET handle, void* reserved)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    // A body shorter than promised is refused here: with 40 of 100 bytes given, the request stays
    // sent and the rest can still be written.
    if (request->state != Request::State::sent || request->body().size() != request->totalLength)
        return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    // Checked before the host is placed in a URL, where a '/' or '@' in it would change the
    // address.
    if (!isPlainHost(request->host)) return fail(ERROR_WINHTTP_NAME_NOT_RESOLVED);

    HopRequest hop{std::string(request->secure ? "https" : "http") + "://" + urlHost(request->host) + ":" +
                       std::to_string(request->port) + escapedObjectName(request->object),
                   request->verb, request->totalLength > 0};
    // Each pass is one exchange; it ends by returning the response, by failing, or by setting up
    // `hop` for the next address.
    for (int redirects = 0;; ++redirects) {
        Hop received;
        const CURLcode code = perform(*request, hop, received);
        // Complete headers decide, not the result code: if the transfer broke during the body, the
        // response is still delivered and the error waits in bodyError. A success without complete
        // headers counts as an empty reply.
        if (!received.headersComplete) return fail(WinHttpErrorForCurlCode(code == CURLE_OK ? CURLE_GOT_NOTHING : code));

        const std::optional<std::string> location = header(received.headers, "Location");
        std::optional<std::string> target;
        if (code == CURLE_OK && isRedirection(received.status) && location)
            target = redirectTarget(hop.url, *location);
        // WinHTTP's default policy: follow, but never from TLS to clear text.
        const bool follow = target && (target->starts_with("https://") ||
                                       (target->starts_with("http://") && !hop.url.starts_with("https://")));
        // A redirection that is not followed, for lack of a usable Location or because it leaves
        // TLS, is handed to the caller as the response, with its 3xx status.
        if (!follow) {
            request->status = received.status;
            request->responseHeaders = std::move(received.headers);
            request->received = std::move(received.body);
            request->bodyError = code == CURLE_OK ? ERROR_SUCCESS : WinHttpErrorForCurlCode(code);
            request->state = Request::State::received;
            return true;
        }
        // `redirects` is 0 after the first exchange, so nine redirections are followed and a tenth
        // one fails, after ten exchanges.
        if (redirects + 1 >= kMaxRedirects) return fail(ERROR_WINHTTP_REDIRECT_FAILED);
        // 303 turns every verb but HEAD into GET, while 301 and 302 do so only for POST; the body
        // is dropped with the verb. 307 and 308 repeat verb and body, as does a PUT answered by
        // 302.
        const bool toGet = (received.status == 303 && hop.verb != "HEAD") ||
                           ((received.status == 301 || received.status == 302) && hop.verb == "POST");
        if (toGet) {
            hop.verb = "GET";
            hop.sendsBody = false;
        }
        // Already absolute, and the base against which the next Location is resolved.
        hop.url = *target;
    }
}

bool WinHttpQueryHeaders(HINTERNET handle, DWORD infoLevel, const char* name, void* buffer, DWORD* bufferLength,
                         DWORD* index)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    if (request->state != Request::State::received) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (!bufferLength) return fail(ERROR_INVALID_PARAMETER);

    if (infoLevel == (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER) ||
        infoLevel == (WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER)) {
        DWORD number = static_cast<DWORD>(request->status);
        if (infoLevel == (WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER)) {
            if (!header(request->responseHeaders, "Content-Length")) return fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
            const std::optional<std::uint64_t> length = contentLength(request->responseHeaders);
            // A length that is not plain digits, or is above 4294967295, cannot be given as a
            // DWORD and is an error rather than a truncated number.
            if (!length || *length > std::numeric_limits<DWORD>::max()) return fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);
            number = static_cast<DWORD>(*length);
        }
        // Leaves the needed size in bufferLength, so a caller can ask with a null buffer first and
        // then call again.
        if (!buffer || *bufferLength < sizeof(DWORD)) {
            *bufferLength = sizeof(DWORD);
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        // Copied bytewise, as the caller's buffer need not be aligned for a DWORD.
        std::memcpy(buffer, &number, sizeof number);
        *bufferLength = sizeof number;
        return true;
    }
    if (infoLevel != WINHTTP_QUERY_CUSTOM || !name) return fail(ERROR_WINHTTP_INVALID_QUERY_REQUEST);

    const DWORD wanted = index ? *index : 0;
    DWORD seen = 0;
    for (const auto& [key, value] : request->responseHeaders) {
        // `seen` goes up only on a matching name, so index selects among repeated headers: with
        // two Set-Cookie headers and index 1, the first is skipped (0 < 1) and the second
        // returned.
        if (!equalsIgnoringCase(key, name) || seen++ < wanted) continue;
        // The terminator counts in the size asked for but not in the length returned: "abc" needs
        // 4 and reports 3.
        const DWORD needed = static_cast<DWORD>(value.size() + 1);
        if (!buffer || *bufferLength < needed) {
            *bufferLength = needed;
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(buffer, value.c_str(), needed);
        *bufferLength = needed - 1;
        // Moves on only after success, so a retry with a larger buffer gets the same header;
        // repeated calls walk through all of them until ERROR_WINHTTP_HEADER_NOT_FOUND.
        if (index) ++*index;
        return true;
    }
    return fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
}

bool WinHttpQueryDataAvailable(HINTERNET handle, DWORD* bytesAvailable)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    if (request->state != Request::State::received) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (request->received.empty()) {
        // An empty buffer means either the end of the body, reported as 0 bytes, or the point
        // where the transfer broke.
        if (request->bodyError != ERROR_SUCCESS) return fail(request->bodyError);
        if (bytesAvailable) *bytesAvailable = 0;
        return true;
    }
    // The rest of the current block only, so more may follow. No block is requested above
    // kMaxBlock, 67108864 bytes, which a DWORD holds easily.
    if (bytesAvailable) *bytesAvailable = static_cast<DWORD>(request->received.front().size());
    return true;
}

bool WinHttpReadData(HINTERNET handle, void* buffer, DWORD bytesToRead, DWORD* bytesRead)
{
    Request* request = asRequest(handle);
    if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    if (request->state != Request::State::received) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (request->received.empty()) {
        // A broken stream stays broken for every later read.
        if (request->bodyError != ERROR_SUCCESS) return fail(request->bodyError);
        if (bytesRead) *bytesRead = 0;
        return true;
    }
    const std::span<const std::uint8_t> unread = request->received.front();
    // A read stops at the block's end and can return less than asked while more is left; callers
    // go on until they get 0.
    const std::size_t count = std::min<std::size_t>(bytesToRead, unread.size());
    if (count > 0) std::memcpy(buffer, unread.data(), count);
    // Must come after the copy, since it may free the block that `unread` points into.
    request->received.consume(count);
    if (bytesRead) *bytesRead = static_cast<DWORD>(count);
    return true;
}

bool WinHttpCloseHandle(HINTERNET handle)
{
    if (!handle) return fail(ERROR_INVALID_HANDLE);
    // Handles hold no pointers to one another, so they may be closed in any order. The optional
    // data belongs to the caller and is not freed.
    delete handle;
    return true;
}

}  // namespace tessaly::winapi
