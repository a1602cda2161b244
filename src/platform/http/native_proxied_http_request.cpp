/*
 * Builds requests for the native plug-in, sends them through a replaceable channel and turns the
 * untyped reply map into typed results or exceptions. The JSON and HEAD requests share baseRequest
 * for the address and send for the exchange, then read the reply strictly, so a missing key or a
 * wrong type raises JsonReadError. The error reporter's path sends through the same channel but
 * reads leniently. The channel is process-wide state behind a mutex, and each request works on its
 * own copy.
 */
#include "platform/http/native_proxied_http_request.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/native/tessaly_platform.h"

namespace tessaly {
namespace {

constexpr const char* kWwwAuthenticate = "WWW-Authenticate";

// The mutex guards the channel. An empty channel means the plug-in facade.
struct NativePathPlug {
    std::mutex mutex;
    NativeRequestChannel channel;
};

NativePathPlug& nativePathPlug()
{
    static NativePathPlug nativePath;
    return nativePath;
}

// Takes the request by value so that its texts and bytes can be moved. The members are matched by
// hand: a new one in NativeHttpRequest does not reach the plug-in until it is added here.
NativeRequestArguments facadeArguments(NativeHttpRequest request)
{
    NativeRequestArguments arguments;
    arguments.acceptHeader = std::move(request.acceptHeader);
    arguments.data = std::move(request.data);
    arguments.dataBytes = std::move(request.dataBytes);
    arguments.headers = std::move(request.headers);
    arguments.host = std::move(request.host);
    arguments.method = std::move(request.method);
    arguments.path = std::move(request.path);
    arguments.port = request.port;
    arguments.responseHeadersToFetch = std::move(request.responseHeadersToFetch);
    arguments.scheme = std::move(request.scheme);
    arguments.timeoutSeconds = request.timeoutSeconds;
    return arguments;
}

// Not a coroutine itself: it hands on the facade's task, so it can serve directly as a
// NativeRequestChannel.
QCoro::Task<std::optional<ChannelMap>> sendThroughFacade(NativeHttpRequest request)
{
    return TessalyPlatform::sendNativeRequest(facadeArguments(std::move(request)));
}

// Returns a copy taken under the lock, so replacing the channel does not disturb a request already
// under way.
NativeRequestChannel currentChannel()
{
    const std::lock_guard lock(nativePathPlug().mutex);
    return nativePathPlug().channel ? nativePathPlug().channel : NativeRequestChannel(sendThroughFacade);
}

// Error texts name the kinds as the JSON readers do, so a reply of the wrong shape reads like
// any other type failure.
std::string_view kindName(const ChannelValue& value)
{
    // Whatever matches none of the tests is called an array, so a further kind of value needs a
    // test of its own before the last line.
    if (value.isNull()) return "null";
    if (value.is<bool>()) return "boolean";
    if (value.is<std::int32_t>() || value.is<std::int64_t>()) return "integer";
    if (value.is<double>()) return "real number";
    if (value.is<std::string>()) return "string";
    if (value.is<ChannelMap>()) return "object";
    if (value.is<Bytes>()) return "bytes";
    return "array";
}

// A null value counts as missing. The result refers into the reply, which must outlive it.
const ChannelValue& required(const ChannelMap& reply, std::string_view key, std::string_view expected)
{
    const ChannelValue* value = reply.find(key);
    if (value == nullptr || value->isNull()) {
        throw JsonReadError::missingKey(std::string(key), expected);
    }
    return *value;
}

bool readSuccess(const ChannelMap& reply)
{
    const ChannelValue& value = required(reply, "success", "boolean");
    // There is no conversion: the integer 1 is a type mismatch, not true.
    if (const bool* success = value.getIf<bool>()) return *success;
    throw JsonReadError::typeMismatch("success", "boolean", kindName(value));
}

std::int64_t readStatus(const ChannelMap& reply)
{
    const ChannelValue& value = required(reply, "responseStatusCode", "integer");
    // The integer may arrive in either width, so both are accepted and widened to 64 bits.
    if (const auto* status = value.getIf<std::int32_t>()) return *status;
    if (const auto* status = value.getIf<std::int64_t>()) return *status;
    throw JsonReadError::typeMismatch("responseStatusCode", "integer", kindName(value));
}

// The text under the key; nullptr when it is absent or null.
const std::string* findText(const ChannelMap& reply, std::string_view key)
{
    // The pointer leads into the reply and is valid only while that entry stays unchanged.
    const ChannelValue* value = reply.find(key);
    if (value == nullptr || value->isNull()) return nullptr;
    if (const auto* text = value->getIf<std::string>()) return text;
    throw JsonReadError::typeMismatch(std::string(key), "string", kindName(*value));
}

std::optional<std::string> readOptionalText(const ChannelMap& reply, std::string_view key)
{
    const std::string* text = findText(reply, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Moved out of the reply, not copied: a response can hold a whole vault.
std::string takeText(ChannelMap& reply, std::string_view key)
{
    // findText has already raised for a wrong type, so past this line the key is known to hold a
    // string and get_if cannot give null. The entry is left moved-from, so nothing may read it
    // afterwards.
    if (!findText(reply, key)) throw JsonReadError::missingKey(std::string(key), "string");
    return std::move(*std::get_if<std::string>(&reply[key]));
}

std::string hostOf(const Uri& uri)
{
    // The nativePathPlug-in connects to the bare address; brackets only delimit an IPv6 host in a URI.
    const std::string& host = uri.host();
    // The size test comes first because front and back must not be called on an empty string.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

NativeHttpRequest baseRequest(const Uri& uri, std::string method)
{
    NativeHttpRequest request;
    request.host = hostOf(uri);
    request.scheme = uri.scheme();
    request.port = static_cast<int>(uri.port());
    request.path = uri.path();
    // The path "/a" with the query "b=1" becomes "/a?b=1". An absent or empty query adds no
    // question mark.
    if (uri.query() && !uri.query()->empty()) request.path += "?" + *uri.query();
    request.method = std::move(method);
    return request;
}

QCoro::Task<ChannelMap> send(NativeHttpRequest request)
{
    // The channel stays in this coroutine's frame until the reply has arrived. If it is a
    // coroutine lambda, its captures live in this object and must last that long.
    NativeRequestChannel channel = currentChannel();
    auto sending = channel(std::move(request));
    std::optional<ChannelMap> reply = co_await sending;
    // No reply at all reads as a reply without "success".
    co_return reply ? std::move(*reply) : ChannelMap();
}

}  // namespace

void NativeProxiedHttpRequest::setNativeRequestChannel(NativeRequestChannel channel)
{
    const std::lock_guard lock(nativePathPlug().mutex);
    nativePathPlug().channel = std::move(channel);
}

// Each value is read on its own, and one that is absent or of another type leaves its field at the
// default. A malformed reply therefore raises no JsonReadError here, and nothing is passed to
// errorReporter, which could otherwise lead back to this method.
QCoro::Task<std::optional<NativeHttpReply>> NativeProxiedHttpRequest::sendForErrorReporter(NativeHttpRequest request)
{
    NativeRequestChannel channel = currentChannel();
    auto sending = channel(std::move(request));
    const std::optional<ChannelMap> reply = co_await sending;
    if (!reply) co_return std::nullopt;
    NativeHttpReply read;
    if (const ChannelValue* success = reply->find("success")) {
        if (const bool* value = success->getIf<bool>()) read.success = *value;
    }
    if (const ChannelValue* error = reply->find("error")) {
        if (const auto* value = error->getIf<std::string>()) read.error = *value;
    }
    if (const ChannelValue* status = reply->find("responseStatusCode")) {
        if (const auto* value = status->getIf<std::int32_t>()) read.responseStatusCode = *value;
    }
    if (const ChannelValue* bytes = reply->find("responseContentAsBytes")) {
        if (const auto* value = bytes->getIf<Bytes>()) read.responseContentAsBytes = *value;
    }
    co_return read;
}

NativeHttpRequest NativeProxiedHttpRequest::jsonRequest(const Uri& uri, std::string method,
                                                        const std::optional<boost::json::object>& body)
{
    // Without a body the text stays absent, rather than becoming the JSON text "null".
    return jsonTextRequest(uri, std::move(method), body ? std::optional(json::serialize(*body)) : std::nullopt);
}

NativeHttpRequest NativeProxiedHttpRequest::jsonTextRequest(const Uri& uri, std::string method,
                                                            std::optional<std::string> body)
{
    NativeHttpRequest request = baseRequest(uri, std::move(method));
    request.data = std::move(body);
    request.acceptHeader = "application/json";
    request.headers = {{"Content-Type", "application/json; Charset=UTF-8"}};
    request.timeoutSeconds = kJsonTimeoutSeconds;
    return request;
}

NativeHttpRequest NativeProxiedHttpRequest::headRequest(const Uri& uri)
{
    NativeHttpRequest request = baseRequest(uri, "HEAD");
    // Names the one response header that requestForWWWAuthenticateHeader later looks up in the
    // reply.
    request.responseHeadersToFetch = {kWwwAuthenticate};
    request.timeoutSeconds = kHeadTimeoutSeconds;
    return request;
}

QCoro::Task<ProxiedNativeRequestResult> NativeProxiedHttpRequest::requestForJSON(
    Uri uri, std::string method, std::optional<std::string> body)
{
    // The method and the address are passed without being moved, because the exception texts below
    // still need them.
    auto sending = send(jsonTextRequest(uri, method, std::move(body)));
    ChannelMap reply = co_await sending;
    const bool success = readSuccess(reply);
    // The status is read only after success, so a failed reply may lack it and still end in
    // HttpTransportException rather than JsonReadError.
    const std::int64_t status = success ? readStatus(reply) : 0;
    // Only the transport is judged here. A status such as 404 is above 0 and goes back to the
    // caller as an ordinary result.
    if (!success || status <= 0) {
        throw HttpTransportException(method, uri.toString(), readOptionalText(reply, "error").value_or("null"));
    }
    const std::optional<std::string> error = readOptionalText(reply, "error");
    if (error && !error->empty()) {
        const std::runtime_error partial("NativeProxiedHttpRequest.requestForJSON " + uri.toString() +
                                         " returned success " + std::to_string(status) +
                                         ", but it contained an error: " + *error);
        // Reported but not thrown: the response itself arrived, so the caller still gets it.
        errorReporter().reportException(std::make_exception_ptr(partial), "NativeProxiedHttpRequest.requestForJSON");
    }
    // takeText empties the reply's content, so it comes after the other reads. A success without
    // "responseContent" raises JsonReadError.
    co_return ProxiedNativeRequestResult{static_cast<int>(status), takeText(reply, "responseContent"),
                                         std::to_string(status)};
}

QCoro::Task<std::optional<std::string>> NativeProxiedHttpRequest::requestForWWWAuthenticateHeader(Uri uri)
{
    auto sending = send(headRequest(uri));
    const ChannelMap reply = co_await sending;
    // The status code is not looked at, so the header is returned for a 401 just as for a 200.
    if (!readSuccess(reply)) {
        throw std::runtime_error(readOptionalText(reply, "error").value_or("null"));
    }
    const ChannelValue* headers = reply.find("responseHeaders");
    // Absent or null headers mean that there is no such header, whereas a value of another type is
    // an error.
    if (headers == nullptr || headers->isNull()) co_return std::nullopt;
    const auto* map = headers->getIf<ChannelMap>();
    if (map == nullptr) {
        throw JsonReadError::typeMismatch("responseHeaders", "object", kindName(*headers));
    }
    // The header text is copied out, so the result does not depend on the reply, which ends with
    // this coroutine.
    co_return readOptionalText(*map, kWwwAuthenticate);
}

}  // namespace tessaly
