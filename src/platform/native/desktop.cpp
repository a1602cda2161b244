/*
 * Holds the one installed desktop in a function-local static, created on first use, and forwards
 * focus requests to it.
 */
#include "platform/native/desktop.h"

#include <utility>

namespace tessaly {
namespace {

std::shared_ptr<Desktop>& installedDesktop()
{
    static std::shared_ptr<Desktop> installed;
    return installed;
}

}  // namespace

std::shared_ptr<Desktop> desktop()
{
    return installedDesktop();
}

void setDesktop(std::shared_ptr<Desktop> desktop)
{
    installedDesktop() = std::move(desktop);
}

void focusAppWindow()
{
    // The local shared_ptr keeps the desktop alive through the call, even if setDesktop replaces
    // it meanwhile.
    if (const auto installed = desktop()) installed->focusAppWindow();
}

}  // namespace tessaly
