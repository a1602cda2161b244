#pragma once

#include <cstdint>
#include <string_view>

#include "plugin/winapi/last_error.h"

// Stands in for the synchronous WinHTTP calls the plug-in makes, over libcurl.
//
// Differences from WinHTTP, by design: texts are UTF-8 where WinHTTP takes UTF-16; the automatic
// proxy is the standard proxy environment variables (http_proxy, https_proxy, no_proxy, ...);
// certificates are checked against the system's trust store with host name verification. The
// exchange itself runs in WinHttpReceiveResponse (sending only records the request), so any
// connection failure is reported there; the body is received whole, into a few blocks (the first
// of the announced length), and then handed out a block at a time. A failure after the response
// headers arrived surfaces when the body is read, once the bytes received before it have been
// read.
namespace tessaly::winapi {

struct WinHttpHandle;
using HINTERNET = WinHttpHandle*;
using INTERNET_PORT = std::uint16_t;

constexpr DWORD WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY = 4;
constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;
constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD WINHTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD WINHTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD WINHTTP_QUERY_CUSTOM = 65535;
constexpr DWORD WINHTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;

constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_WINHTTP_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
constexpr DWORD ERROR_WINHTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_WINHTTP_INVALID_HEADER = 12153;
constexpr DWORD ERROR_WINHTTP_INVALID_QUERY_REQUEST = 12154;
constexpr DWORD ERROR_WINHTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_WINHTTP_SECURE_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_WINHTTP_SECURE_FAILURE = 12175;

// Empty texts stand for WinHTTP's null arguments.
HINTERNET WinHttpOpen(std::string_view userAgent, DWORD accessType, std::string_view proxyName,
                      std::string_view proxyBypass, DWORD flags);
HINTERNET WinHttpConnect(HINTERNET session, std::string_view serverName, INTERNET_PORT serverPort, DWORD reserved);
// acceptTypes: a null-terminated array of texts, or null for none.
HINTERNET WinHttpOpenRequest(HINTERNET connect, std::string_view verb, std::string_view objectName,
                             std::string_view version, std::string_view referrer, const char* const* acceptTypes,
                             DWORD flags);
// Milliseconds; 0 and -1 wait without limit.
bool WinHttpSetTimeouts(HINTERNET handle, int resolveTimeout, int connectTimeout, int sendTimeout,
                        int receiveTimeout);
// One or more header lines separated by CR LF.
bool WinHttpAddRequestHeaders(HINTERNET request, std::string_view headers, DWORD modifiers);
// As with WinHTTP, the optional data stays the caller's and must stay in place until
// WinHttpReceiveResponse has returned: it is read there, not copied.
bool WinHttpSendRequest(HINTERNET request, std::string_view headers, const void* optional, DWORD optionalLength,
                        DWORD totalLength, std::uintptr_t context);
bool WinHttpWriteData(HINTERNET request, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten);
bool WinHttpReceiveResponse(HINTERNET request, void* reserved);
// WINHTTP_QUERY_CUSTOM takes the header name; the value is written with a terminating zero and
// bufferLength counts bytes. index may be null (first occurrence). The status code and the
// content length are answered as numbers (with WINHTTP_QUERY_FLAG_NUMBER, a DWORD); a content
// length that is no decimal number within a DWORD is an invalid query.
bool WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, const char* name, void* buffer, DWORD* bufferLength,
                         DWORD* index);
bool WinHttpQueryDataAvailable(HINTERNET request, DWORD* bytesAvailable);
bool WinHttpReadData(HINTERNET request, void* buffer, DWORD bytesToRead, DWORD* bytesRead);
bool WinHttpCloseHandle(HINTERNET handle);

// The WinHTTP error that stands for a libcurl result code.
DWORD WinHttpErrorForCurlCode(int curlCode);

}  // namespace tessaly::winapi
