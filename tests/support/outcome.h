#pragma once

#include <exception>
#include <functional>
#include <string>

#include "core/exception_text.h"

namespace tessaly::testing {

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

}  // namespace tessaly::testing
