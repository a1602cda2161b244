#pragma once

#include <functional>

namespace tessaly {

// Lets the operating system's session lock reach the vault list: it reads the current vault and
// locks every vault with lockAll, then the interface returns to its root page. Called by the
// start-up sequence once the vault list exists.
void installSessionLockActions(std::function<void()> returnToRootPage);

}  // namespace tessaly
