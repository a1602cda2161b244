#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <qcorotask.h>

#include "core/exception_text.h"
#include "platform/api/pro/tessaly_pro_api.h"
#include "support/outcome.h"

namespace tessaly::testing {

// One client operation, as a table row runs it.
using Call = std::function<QCoro::Task<>(std::shared_ptr<TessalyProApi>)>;

// A table row's call of one client operation, named before it is awaited (see
// platform/async/README.md).
#define CALL(expression)                                      \
    [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> { \
        auto running = api->expression;                       \
        co_await running;                                     \
    }

}  // namespace tessaly::testing
