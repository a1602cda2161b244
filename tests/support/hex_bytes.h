#pragma once

#include <sstream>
#include <string>

#include "core/base64.h"

namespace tessaly::testing {

// Bytes written as blank-separated hexadecimal pairs: "07 01 6d".
inline Bytes hexBytes(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

}  // namespace tessaly::testing
