#pragma once

#include <string_view>

namespace tessaly {

// The interface speaks French for a French language code ("fr", "fr_CA", ...) and English for
// any other.
inline bool isFrenchInterface(std::string_view languageCode)
{
    return languageCode == "fr" || languageCode.starts_with("fr_");
}

}  // namespace tessaly
