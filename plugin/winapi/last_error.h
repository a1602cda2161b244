#pragma once

#include <cstdint>

namespace tessaly::winapi {

using DWORD = std::uint32_t;

// The thread's last error code, as the Windows functions the stand-ins replace leave it.
DWORD GetLastError();
void SetLastError(DWORD code);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;

}  // namespace tessaly::winapi
