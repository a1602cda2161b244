/*
 * Sends one HTTP request through WinHTTP, waiting for each call, and answers with status, chosen
 * headers and content. Session, connection and request are opened in turn, each if the one before
 * exists; then the request is sent and its body read, as text when an acceptHeader was given and
 * as bytes otherwise. Transport failures add lines to "error" while "success" stays true.
 * "success" is false for an empty host or an exception.
 */
#include "plugin/handlers/proxied_native_request.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "plugin/argument_readers.h"
#include "plugin/exception_text.h"
#include "plugin/handlers/win_http_error_line.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;

constexpr std::string_view kUserAgent = "Tessaly/1.0";

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Through unsigned char, because tolower is undefined for the negative values a
               // signed char can hold.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Texts cross to Windows as zero-terminated UTF-16: they end at their first zero byte.
std::string_view upToZero(const std::string& text)
{
    // The view points into the caller's string, which must outlive it. Its data() is still
    // zero-terminated.
    return std::string_view(text.c_str());
}

int timeoutMilliseconds(std::int32_t seconds)
{
    // Multiplied in 64 bits and then clamped: 3000000 seconds would be 3000000000 ms, more than an
    // int holds, and becomes 2147483647.
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000;
    return static_cast<int>(std::clamp<std::int64_t>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Closes what was opened, request first, also when an exception ends the call.
struct Handles {
    // Null marks a stage that was not reached. The struct owns its handles and must not be copied,
    // or they would be closed twice.
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;

    ~Handles()
    {
        if (request) WinHttpCloseHandle(request);
        if (connection) WinHttpCloseHandle(connection);
        if (session) WinHttpCloseHandle(session);
    }
};

ChannelMap failure(std::string error)
{
    return ChannelMap{{"success", false}, {"error", std::move(error)}};
}

// A peer's Content-Length reserves no more than this before the body has come.
constexpr std::size_t kMaxAnnouncedBlock = 64 << 20;
constexpr std::size_t kMinTextBlock = 64 << 10;

// The body's announced length, up to kMaxAnnouncedBlock; 0 when none is.
std::size_t announcedLength(HINTERNET request)
{
    DWORD length = 0;
    DWORD size = sizeof length;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &length,
                             &size, nullptr))
        return 0;
    // Just a hint for the first block: a wrong length costs memory or an extra block but loses no
    // text.
    return std::min<std::size_t>(length, kMaxAnnouncedBlock);
}

// Text gathered in blocks that are never regrown, joined once at the end: the first of the
// announced length (then usually the only one), each later one as large as all before it and
// always with room for the whole piece it takes. A growing string would copy a body of tens of
// megabytes again at each doubling.
class TextBlocks {
public:
    explicit TextBlocks(std::size_t firstBlock) : m_next(firstBlock > 0 ? firstBlock : kMinTextBlock) {}

    // Room for `count` bytes after what was kept.
    char* room(std::size_t count)
    {
        // A read of zero bytes still gets a valid pointer, without a block being made for it.
        if (count == 0) return &m_nothing;
        if (m_blocks.empty() || m_blocks.back().size() - m_used < count) {
            // Cuts off the unused tail so that join() adds no filler zeros. With a block of 100,
            // 90 used and 20 wanted, the block is cut to 90 and a new one of 65536 begins.
            if (!m_blocks.empty()) m_blocks.back().resize(m_used);
            m_blocks.emplace_back(std::max(m_next, count), '\0');
            m_used = 0;
        }
        return m_blocks.back().data() + m_used;
    }

    // Keeps `count` of the bytes just written into room().
    void keep(std::size_t count)
    {
        // The count must not exceed what room() was last asked for. Without a room() in between,
        // the next bytes follow directly after these.
        m_used += count;
        m_total += count;
        // As much again as is held, within 64 KiB and 64 MiB: after 1 MiB the next block is 1 MiB,
        // so the number of blocks stays small.
        m_next = std::clamp(m_total, kMinTextBlock, kMaxAnnouncedBlock);
    }

    // Takes the blocks apart, hence callable on an object that is being given up.
    std::string join() &&
    {
        if (m_blocks.empty()) return {};
        m_blocks.back().resize(m_used);
        if (m_blocks.size() == 1) {
            std::string text = std::move(m_blocks.front());
            // Gives memory back when much less came than was announced: 1 KiB in a block of 64 MiB
            // is under half and is shrunk, while a nearly full block is left alone to spare the
            // copy.
            if (text.size() < text.capacity() / 2) text.shrink_to_fit();
            return text;
        }
        std::string text;
        text.reserve(m_total);
        for (std::string& block : m_blocks) {
            text += block;
            // Swapping with an empty string frees the block right after it is copied; clear()
            // would normally keep its memory.
            std::string().swap(block);
        }
        return text;
    }

private:
    std::vector<std::string> m_blocks;
    std::size_t m_used = 0;  // of the last block
    std::size_t m_total = 0;
    std::size_t m_next;
    char m_nothing = 0;
};

}  // namespace

bool SchemeUsesTls(std::string_view scheme)
{
    return equalsIgnoringCase(scheme, "https");
}

std::int32_t DefaultPortForScheme(std::string_view scheme)
{
    // Any scheme but "http", an empty one included, gets 443.
    return equalsIgnoringCase(scheme, "http") ? 80 : 443;
}

void AddRequestHeaders(const ChannelValue& arguments, HINTERNET request)
{
    const ChannelValue* headers = FindArgument(arguments, "headers");
    if (!headers) return;
    for (const auto& [name, value] : headers->get<ChannelMap>()) {
        const std::string& headerName = name.get<std::string>();
        const std::string& headerValue = value.get<std::string>();
        // A header with an empty value is left out of the request.
        if (headerValue.empty()) continue;
        const std::string line = headerName + ": " + headerValue;
        WinHttpAddRequestHeaders(request, upToZero(line), WINHTTP_ADDREQ_FLAG_ADD);
    }
}

void FetchResponseHeaders(const ChannelValue& arguments, HINTERNET request, ChannelMap& headers)
{
    const ChannelValue* names = FindArgument(arguments, "responseHeadersToFetch");
    if (!names) return;
    for (const ChannelValue& item : names->get<ChannelList>()) {
        const std::string& name = item.get<std::string>();
        // A name given twice is looked up once.
        if (name.empty() || headers.contains(name)) continue;
        DWORD size = 0;
        // With no buffer this call just asks for the size, and failing with
        // ERROR_INSUFFICIENT_BUFFER is its good outcome. Any other error, such as a header the
        // response lacks, is reported as null.
        WinHttpQueryHeaders(request, WINHTTP_QUERY_CUSTOM, name.c_str(), nullptr, &size, nullptr);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            headers.set(name, ChannelValue());
            continue;
        }
        // One byte more than asked for, so the text is terminated whatever the call writes.
        std::vector<char> buffer(size + 1, 0);
        WinHttpQueryHeaders(request, WINHTTP_QUERY_CUSTOM, name.c_str(), buffer.data(), &size, nullptr);
        headers.set(name, std::string(buffer.data()));
    }
}

void GetContentAsBytes(HINTERNET request, Bytes& body, std::string& error)
{
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) {
            error += WinHttpErrorLine(1);
            return;
        }
        const std::size_t offset = body.size();
        // Grown first, so WinHTTP writes straight into the body, then cut to what was read: 100
        // held, 50 available and 30 read gives 150, then 130. A failed read goes back to 100.
        body.resize(offset + available);
        DWORD read = 0;
        if (!WinHttpReadData(request, body.data() + offset, available, &read)) {
            body.resize(offset);
            error += WinHttpErrorLine(2);
            return;
        }
        body.resize(offset + read);
        // Nothing available after a successful query means the response is complete.
        if (available == 0) return;
    }
}

std::string GetContentAsString(HINTERNET request, std::string& error)
{
    TextBlocks text(announcedLength(request));
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) {
            error += WinHttpErrorLine(3);
            // Makes this the last round: a read of zero bytes follows, and the text gathered so
            // far is returned with the error line.
            available = 0;
        }
        char* piece = text.room(available);
        DWORD read = 0;
        if (WinHttpReadData(request, piece, available, &read)) {
            const auto* zero = static_cast<const char*>(std::memchr(piece, 0, read));
            // Each piece counts up to its first zero byte, and the next piece is joined on there:
            // "ab", zero, "cd" keeps "ab".
            text.keep(zero ? static_cast<std::size_t>(zero - piece) : read);
        } else {
            error += WinHttpErrorLine(4);
        }
        if (available == 0) return std::move(text).join();
    }
}

void MakeProxiedNativeRequest(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    try {
        const std::string host = GetStringArgument(arguments, "host");
        const std::string path = GetStringArgument(arguments, "path");
        const std::string scheme = GetStringArgument(arguments, "scheme", "https");
        const std::int32_t port = GetInt32Argument(arguments, "port", DefaultPortForScheme(scheme));
        const std::string method = GetStringArgument(arguments, "method", "POST");
        // The body is read where the channel left it: a whole upload is tens of megabytes.
        static const std::string kNoData;
        static const Bytes kNoBytes;
        const ChannelValue* dataArgument = FindArgument(arguments, "data");
        const std::string& data = dataArgument ? dataArgument->get<std::string>() : kNoData;
        const ChannelValue* bytesArgument = FindArgument(arguments, "dataBytes");
        // The static empties let both branches name an existing object; a temporary in one of them
        // would make the conditional copy the whole body.
        const Bytes& dataBytes = bytesArgument ? bytesArgument->get<Bytes>() : kNoBytes;
        const std::string acceptHeader = GetStringArgument(arguments, "acceptHeader");
        const std::int32_t timeoutSeconds = GetInt32Argument(arguments, "timeoutSeconds", 10);

        if (host.empty()) {
            result->success(failure("EMPTY_HOST"));
            return;
        }
        const std::string_view text = upToZero(data);
        // Non-empty dataBytes win over data, which is sent up to its first zero byte.
        const std::span<const std::uint8_t> body =
            !dataBytes.empty() ? std::span<const std::uint8_t>(dataBytes)
                               : std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        // Compared with exact case. For HEAD no body is sent and none is read.
        const bool isHead = method == "HEAD";

        std::string error;
        std::string responseContent;
        Bytes responseBytes;
        std::int32_t statusCode = 0;
        ChannelMap responseHeaders;

        Handles handles;
        handles.session = WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, {}, {}, 0);
        if (handles.session)
            handles.connection =
                WinHttpConnect(handles.session, upToZero(host), static_cast<INTERNET_PORT>(port), 0);
        if (handles.connection) {
            const std::string_view accept = upToZero(acceptHeader);
            // WinHTTP expects a list of zero-terminated texts closed by a null pointer.
            const char* acceptTypes[] = {accept.data(), nullptr};
            handles.request = WinHttpOpenRequest(handles.connection, upToZero(method), upToZero(path), {}, {},
                                                 accept.empty() ? nullptr : acceptTypes,
                                                 SchemeUsesTls(scheme) ? WINHTTP_FLAG_SECURE : 0);
        }
        if (handles.request) {
            const int ms = timeoutMilliseconds(timeoutSeconds);
            // Resolving, connecting, sending and receiving each get the full time, so the whole
            // call may last longer than timeoutSeconds.
            WinHttpSetTimeouts(handles.request, ms, ms, ms, ms);
            AddRequestHeaders(arguments, handles.request);
        }

        // Stays true as long as each step succeeds; a missing handle or a failed send skips the
        // steps after it.
        bool exchanged = handles.request != nullptr;
        if (exchanged) {
            if (isHead) {
                exchanged = WinHttpSendRequest(handles.request, {}, nullptr, 0, 0, 0);
            } else {
                // Handed over with the request rather than written after it: WinHTTP reads the
                // body where it lies until the response has come, so no copy of it is made.
                const auto length = static_cast<DWORD>(body.size());
                exchanged = WinHttpSendRequest(handles.request, {}, length > 0 ? body.data() : nullptr, length,
                                               length, 0);
            }
        }
        if (exchanged) exchanged = WinHttpReceiveResponse(handles.request, nullptr);

        if (exchanged) {
            DWORD status = 0;
            DWORD size = sizeof status;
            if (WinHttpQueryHeaders(handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr,
                                    &status, &size, nullptr))
                statusCode = static_cast<std::int32_t>(status);
            FetchResponseHeaders(arguments, handles.request, responseHeaders);
            if (!isHead) {
                if (!acceptHeader.empty())
                    responseContent = GetContentAsString(handles.request, error);
                else
                    GetContentAsBytes(handles.request, responseBytes, error);
            }
        } else {
            // The reply below still goes out, with status 0, no content and this line in "error".
            error += WinHttpErrorLine(5);
        }

        // Set one by one rather than listed: a list's entries are copied, and the content can be
        // tens of megabytes.
        ChannelMap reply;
        reply.set("success", true);
        reply.set("responseStatusCode", statusCode);
        reply.set("responseContent", std::move(responseContent));
        reply.set("responseContentAsBytes", std::move(responseBytes));
        reply.set("responseHeaders", std::move(responseHeaders));
        reply.set("error", std::move(error));
        result->success(std::move(reply));
    } catch (...) {
        result->success(failure(ExceptionText(std::current_exception(), "unknown_error")));
    }
}

}  // namespace tessaly::plugin
