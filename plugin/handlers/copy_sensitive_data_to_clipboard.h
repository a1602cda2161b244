#pragma once

#include <memory>

#include "host/channel_value.h"
#include "host/method_result.h"

namespace tessaly::plugin {

// {"textToCopy" (default empty), "secondsToLive" (default 30; 0 or less: no clearing)} -> boolean,
// whether the clipboard took the text. The clipboard belongs to the GUI thread: the handler
// reads its arguments, hands the copy to that thread and is answered from there (false when the
// process has no GUI application).
void CopySensitiveDataToClipboard(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

}  // namespace tessaly::plugin
