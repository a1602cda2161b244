#pragma once

#include <string>
#include <string_view>

#include <sodium.h>

#include "core/base64.h"

namespace tessaly {

// Zeroes what held a key or a password before it goes.
inline void sodiumWipe(std::string& secret)
{
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

inline void sodiumWipe(Bytes& secret)
{
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

// A password that zeroes its bytes when it is replaced or goes. It copies rather than moves, so
// that no string it came from keeps the bytes in a buffer nobody wipes.
class SecretText {
public:
    SecretText() = default;
    // Takes the text and wipes the caller's string.
    explicit SecretText(std::string&& text) : m_text(text) { sodiumWipe(text); }
    SecretText(SecretText&& other) : m_text(other.m_text) { sodiumWipe(other.m_text); }
    SecretText& operator=(SecretText&& other)
    {
        if (this != &other) {
            sodiumWipe(m_text);
            m_text = other.m_text;
            sodiumWipe(other.m_text);
        }
        return *this;
    }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { sodiumWipe(m_text); }

    const std::string& text() const noexcept { return m_text; }
    bool empty() const noexcept { return m_text.empty(); }

private:
    std::string m_text;
};

}  // namespace tessaly
