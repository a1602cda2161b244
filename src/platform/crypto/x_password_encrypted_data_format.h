#pragma once

#include <string_view>

#include "core/password_encrypted_data_format.h"

namespace tessaly {

struct XPasswordEncryptedDataFormat {
    // A text beginning with "formatP002" or "formatP003" gives that format; any other raises
    // UnimplementedError.
    static PasswordEncryptedDataFormat fromString(std::string_view text);
};

}  // namespace tessaly
