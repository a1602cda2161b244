#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <qcorotask.h>

#include "core/exception_text.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly::testing {

// One client operation, as a table row runs it.
using Call = std::function<QCoro::Task<>(std::shared_ptr<TessalyProApi>)>;

// What a call ended with, checked against a table row's expectation.
using Outcome = std::function<bool(const std::exception_ptr&)>;

template <class Exception>
Outcome raises()
{
    return [](const std::exception_ptr& error) {
        if (!error) return false;
        try {
            std::rethrow_exception(error);
        } catch (const Exception&) {
            return true;
        } catch (...) {
            return false;
        }
    };
}

inline Outcome succeeds()
{
    return [](const std::exception_ptr& error) { return !error; };
}

// The failure's text, or "success".
inline std::string describe(const std::exception_ptr& error)
{
    return error ? exceptionText(error) : "success";
}

// A table row's call of one client operation, named before it is awaited (see
// platform/async/README.md).
#define CALL(expression)                                      \
    [](std::shared_ptr<TessalyProApi> api) -> QCoro::Task<> { \
        auto running = api->expression;                       \
        co_await running;                                     \
    }

}  // namespace tessaly::testing
