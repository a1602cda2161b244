#pragma once

#include <string>

#include "plugin/winapi/hresult.h"

namespace tessaly::plugin {

// The outcome of a native cryptographic operation: a UTF-8 text and an HRESULT. A negative
// status is a failure, and the text is then empty.
struct NativeResult {
    std::string text;
    winapi::HRESULT status = winapi::S_OK;

    static NativeResult success(std::string text) { return {std::move(text), winapi::S_OK}; }
    static NativeResult failure(winapi::HRESULT status) { return {{}, status}; }

    bool failed() const { return winapi::FAILED(status); }
};

}  // namespace tessaly::plugin
