/*
 * Builds a random text character by character from Qt's system generator.
 */
#include "vaults/setup/secure_random_string.h"

#include <QRandomGenerator>

namespace tessaly {

std::string generateSecureRandomString(std::size_t length)
{
    std::string text;
    text.reserve(length);
    QRandomGenerator* generator = QRandomGenerator::system();
    for (std::size_t drawn = 0; drawn < length; ++drawn) {
        // The bound is exclusive: with 61 characters the index runs from 0 to 60.
        text += kAlphanumericAlphabet[generator->bounded(static_cast<quint32>(kAlphanumericAlphabet.size()))];
    }
    return text;
}

}  // namespace tessaly
