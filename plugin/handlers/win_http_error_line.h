#pragma once

#include <cstdint>
#include <string>

namespace tessaly::plugin {

// The name of a WinHTTP last-error code as the app's logs show it; "unknown error code " and the
// decimal code for one without a name.
std::string WinHttpErrorName(std::uint32_t code);

// "TESSALY_WINHTTP_" + step + " " + the name of the thread's last error + line feed.
std::string WinHttpErrorLine(int step);

}  // namespace tessaly::plugin
