#pragma once

#include <cstdint>
#include <string>

#include "plugin/winapi/hresult_error.h"

// The HRESULT codes the stand-ins raise or return, with the Windows SDK's names.
namespace tessaly::winapi {

using HRESULT = std::int32_t;
using SECURITY_STATUS = HRESULT;

constexpr HRESULT HResult(std::uint32_t code)
{
    return static_cast<HRESULT>(code);
}

constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error)
{
    return error == 0 ? 0 : HResult((error & 0x0000FFFF) | 0x80070000);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = HResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = HResult(0x80004002);
constexpr HRESULT E_POINTER = HResult(0x80004003);
constexpr HRESULT E_FAIL = HResult(0x80004005);
constexpr HRESULT E_BOUNDS = HResult(0x8000000B);
constexpr HRESULT E_ACCESSDENIED = HResult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = HResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = HResult(0x80070057);

constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_CRC = 23;
constexpr std::uint32_t ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr std::uint32_t ERROR_NOT_FOUND = 1168;
constexpr std::uint32_t ERROR_CANCELLED = 1223;
constexpr std::uint32_t ERROR_INVALID_USER_BUFFER = 1784;

constexpr HRESULT NTE_BAD_LEN = HResult(0x80090004);
constexpr HRESULT NTE_BAD_DATA = HResult(0x80090005);
constexpr HRESULT NTE_BAD_SIGNATURE = HResult(0x80090006);
constexpr HRESULT NTE_NO_KEY = HResult(0x8009000D);
constexpr HRESULT NTE_EXISTS = HResult(0x8009000F);
constexpr HRESULT NTE_NOT_FOUND = HResult(0x80090011);
constexpr HRESULT NTE_BAD_KEYSET = HResult(0x80090016);
constexpr HRESULT NTE_PROV_DLL_NOT_FOUND = HResult(0x8009001E);
constexpr HRESULT NTE_FAIL = HResult(0x80090020);
constexpr HRESULT NTE_INVALID_HANDLE = HResult(0x80090026);
constexpr HRESULT NTE_INVALID_PARAMETER = HResult(0x80090027);
constexpr HRESULT NTE_NOT_SUPPORTED = HResult(0x80090029);
constexpr HRESULT NTE_DECRYPTION_FAILURE = HResult(0x8009002C);
constexpr HRESULT NTE_INTERNAL_ERROR = HResult(0x8009002D);
constexpr HRESULT NTE_DEVICE_NOT_READY = HResult(0x80090030);
constexpr HRESULT NTE_AUTHENTICATION_IGNORED = HResult(0x80090031);
constexpr HRESULT NTE_INCORRECT_PASSWORD = HResult(0x80090033);
constexpr HRESULT NTE_ENCRYPTION_FAILURE = HResult(0x80090034);
constexpr HRESULT NTE_DEVICE_NOT_FOUND = HResult(0x80090035);
constexpr HRESULT NTE_USER_CANCELLED = HResult(0x80090036);

constexpr bool FAILED(HRESULT code)
{
    return code < 0;
}

// Stands in for FormatMessage on the system's message table: the English description of the
// codes the stand-ins produce, without the trailing line break; empty for any other code.
std::string SystemMessageOf(HRESULT code);

// An HResultError carrying the system's description of its code.
HResultError PlatformError(HRESULT code);

// The message a Windows Runtime error shows: its own description, else the system's.
std::string MessageOf(const HResultError& error);

}  // namespace tessaly::winapi
