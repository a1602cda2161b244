/*
 * Keeps one error code per thread, so concurrent callers never overwrite each other's.
 */
#include "plugin/winapi/last_error.h"

namespace tessaly::winapi {
namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

}  // namespace tessaly::winapi
