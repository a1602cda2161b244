#pragma once

#include <string>
#include <vector>

#include "platform/native/desktop.h"

namespace tessaly::testing {

// A desktop on which no program opens addresses (no web browser installed): it records each
// address it was asked to open and opens none.
class RefusingDesktop final : public Desktop {
public:
    void setClipboardText(const std::string&) override {}
    bool openUrl(const std::string& address) override
    {
        asked.push_back(address);
        return false;
    }
    void focusAppWindow() override {}
    QCoro::Task<> hideAndShowAppWindow() override { co_return; }

    std::vector<std::string> asked;
};

}  // namespace tessaly::testing
