#pragma once

#include <memory>

#include "platform/api/personal/tessaly_api.h"

namespace tessaly {

// The one personal-server client of the run, registered by the start-up sequence (and by tests)
// and shared by every personal vault operation.
void registerTessalyApi(std::shared_ptr<const TessalyApi> api);
// The registered client; none registered raises StateError.
std::shared_ptr<const TessalyApi> tessalyApi();

}  // namespace tessaly
