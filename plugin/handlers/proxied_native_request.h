#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "host/channel_value.h"
#include "host/method_result.h"
#include "plugin/winapi/winhttp.h"

namespace tessaly::plugin {

// "makeProxiedNativeRequest": one synchronous HTTP exchange through the automatic proxy. Always
// answers success with a map, before it returns: the exchange's outcome, or {"success": false,
// "error": ...} for an empty host or an exception.
void MakeProxiedNativeRequest(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// The "headers" map of the arguments, added to an open request (empty values are not sent).
void AddRequestHeaders(const ChannelValue& arguments, winapi::HINTERNET request);
// The "responseHeadersToFetch" names, each with its value or null.
void FetchResponseHeaders(const ChannelValue& arguments, winapi::HINTERNET request, ChannelMap& headers);
// The body read as text (each piece up to its first zero byte); error lines for steps 3 and 4.
std::string GetContentAsString(winapi::HINTERNET request, std::string& error);
// The body read as bytes; error lines for steps 1 and 2.
void GetContentAsBytes(winapi::HINTERNET request, Bytes& body, std::string& error);

// Scheme names compare ignoring letter case, as URL schemes do: "HTTPS" is TLS too.
bool SchemeUsesTls(std::string_view scheme);
std::int32_t DefaultPortForScheme(std::string_view scheme);

}  // namespace tessaly::plugin
