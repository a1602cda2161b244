#include <gtest/gtest.h>

#include "platform/native/desktop.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly {
namespace {

// The pages run with the desktop the app installs at start-up: the system clipboard, the
// desktop's handler of addresses and the app window.
class ToolkitDesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override { installToolkitDesktop(); }
    void TearDown() override { setDesktop(nullptr); }
};

const ::testing::Environment* const toolkitDesktopEnvironment =
    ::testing::AddGlobalTestEnvironment(new ToolkitDesktopEnvironment);

}  // namespace
}  // namespace tessaly
