#pragma once

#include <string>

namespace tessaly {

// A random UUID version 4 in its 36-character lower-case form, 8-4-4-4-12 hexadecimal digits.
std::string uuidV4();

}  // namespace tessaly
