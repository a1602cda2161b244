/*
 * Keeps one process-wide platform object behind a mutex and answers the platform's name from it. A
 * null object means the default is created at the next query.
 */
#include "platform/platform_name/platform_name.h"

#include <mutex>
#include <utility>

namespace tessaly {
namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<const AbstractPlatform> platform;
};

Current& current()
{
    static Current kept;
    return kept;
}

}  // namespace

std::string PlatformName::getCurrent()
{
    return platformAbstracter()->operatingSystem();
}

std::shared_ptr<const AbstractPlatform> PlatformName::platformAbstracter()
{
    const std::lock_guard lock(current().mutex);
    if (!current().platform) current().platform = std::make_shared<RealPlatform>();
    // The shared pointer is copied under the lock, so the caller's object survives a later
    // replacement.
    return current().platform;
}

void PlatformName::setPlatformAbstracter(std::shared_ptr<const AbstractPlatform> platform)
{
    const std::lock_guard lock(current().mutex);
    current().platform = std::move(platform);
}

}  // namespace tessaly
