#pragma once

#include <string>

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

}  // namespace tessaly
