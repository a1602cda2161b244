#pragma once

#include <functional>
#include <memory>

#include "host/channel_value.h"
#include "host/method_result.h"

namespace tessaly::plugin {

// Continues a handler on a thread of the pool, which answers: the work's value is the success
// reply; an exception that ends the work is the failed-handler error reply. Raises HResultError
// (from the thread's last error) when the pool refuses the work, so the dispatcher answers.
void ReplyFromThreadPool(std::shared_ptr<MethodResult> result, std::function<ChannelValue()> work);

}  // namespace tessaly::plugin
