#pragma once

#include <cstdint>

namespace tessaly {

// A uniform integer in [0, upperBound), without modulo bias, from libsodium's generator
// (initialised on first use).
std::uint32_t secureUniform(std::uint32_t upperBound);

}  // namespace tessaly
