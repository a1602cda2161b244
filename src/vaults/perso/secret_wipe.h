#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "core/base64.h"
#include "core/base64_key_pair.h"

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

// Secrets that must be plain texts while in use (Shamir shares, a decrypted key pair): each one
// is zeroed when the holder goes, however the scope that holds it ends.
class SecretTexts {
public:
    SecretTexts() = default;
    SecretTexts(const SecretTexts&) = delete;
    SecretTexts& operator=(const SecretTexts&) = delete;
    ~SecretTexts()
    {
        for (std::string& text : items) sodiumWipe(text);
    }

    std::vector<std::string> items;
};

struct SecretKeyPair {
    SecretKeyPair() = default;
    explicit SecretKeyPair(Base64KeyPair pair) : keys(std::move(pair)) {}
    SecretKeyPair(const SecretKeyPair&) = delete;
    SecretKeyPair& operator=(const SecretKeyPair&) = delete;
    ~SecretKeyPair() { sodiumWipe(keys.privateKey); }

    Base64KeyPair keys;
};

}  // namespace tessaly
