/*
 * Reads the environment on each call, turning an unset variable into empty text so that unset and
 * blank share one path to the default.
 */
#include "platform/api/personal/personal_server_url.h"

#include <cstdlib>

#include "core/safe_uri.h"

namespace tessaly {

std::string personalServerBaseUrl()
{
    const char* configured = std::getenv("TESSALY_PERSONAL_SERVER_URL");
    const std::string url = urlWithCleanEnd(configured != nullptr ? configured : "");
    return url.empty() ? urlWithCleanEnd(kDefaultPersonalServerUrl) : url;
}

}  // namespace tessaly
