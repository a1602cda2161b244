#pragma once

#include <exception>
#include <functional>

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

// The end of a failed set-up story: hides the loader, reports the failure under `context`, then
// onUserException with one of the app's exceptions, else onError.
void reportStoryFailure(const std::exception_ptr& failure, const char* context,
                        const std::function<void(const TessalyException&)>& onUserException,
                        const std::function<void()>& onError);

}  // namespace tessaly
