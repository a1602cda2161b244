#pragma once

#include <exception>

#include "model/exceptions/server_exceptions.h"
#include "platform/async/attempt.h"

namespace tessaly {

// The server could not be reached, or failed on its side: a later synchronisation may succeed.
inline bool serverUnreachable(const std::exception_ptr& failure)
{
    return failureAs<HttpTransportException>(failure) || failureAs<ServerInternalErrorException>(failure);
}

}  // namespace tessaly
