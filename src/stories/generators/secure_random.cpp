/*
 * Draws random integers from libsodium, and throws on each call if its one initialisation failed.
 */
#include "stories/generators/secure_random.h"

#include <stdexcept>

#include <sodium.h>

namespace tessaly {

std::uint32_t secureUniform(std::uint32_t upperBound)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium could not be initialised");
    }
    return randombytes_uniform(upperBound);
}

}  // namespace tessaly
