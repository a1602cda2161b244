#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tessaly::winapi {

// Stands in for the Windows Runtime's error type: an HRESULT with a message. Like the original
// it is not a std::exception, so code that catches only standard exceptions lets it through.
class HResultError {
public:
    explicit HResultError(std::int32_t code, std::string message = {}) : m_code(code), m_message(std::move(message))
    {
    }

    std::int32_t code() const { return m_code; }
    const std::string& message() const { return m_message; }

private:
    std::int32_t m_code;
    std::string m_message;
};

}  // namespace tessaly::winapi
