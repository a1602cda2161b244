#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The product's personal server of this build.
inline constexpr std::string_view kDefaultPersonalServerUrl = "https://api.tessaly.com";

// The personal server's base URL: TESSALY_PERSONAL_SERVER_URL when it is set and not blank, else
// the compiled default; trimmed and without one trailing "/".
std::string personalServerBaseUrl();

}  // namespace tessaly
