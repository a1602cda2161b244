#pragma once

#include <memory>
#include <string>

#include "platform/platform_name/abstract_platform.h"

namespace tessaly {

class PlatformName {
public:
    // The name of the running platform: "windows".
    static std::string getCurrent();

    // What getCurrent consults: a RealPlatform created on first use, unless one was set.
    static std::shared_ptr<const AbstractPlatform> platformAbstracter();
    // Another platform object in its place; nullptr brings the real one back.
    static void setPlatformAbstracter(std::shared_ptr<const AbstractPlatform> platform);
};

}  // namespace tessaly
