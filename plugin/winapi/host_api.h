#pragma once

#include "host/engine_host_api.h"

namespace tessaly::winapi {

// The engine host's function table, kept from registration for the stand-ins of system services
// that the host provides (the platform thread's dispatcher queue). Null before registration.
const TessalyEngineHostApi* hostApi();
void setHostApi(const TessalyEngineHostApi* api);

}  // namespace tessaly::winapi
