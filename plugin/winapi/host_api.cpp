/*
 * Keeps the host's table pointer in one process-wide atomic, so threads may read it while another
 * sets it.
 */
#include "plugin/winapi/host_api.h"

#include <atomic>

namespace tessaly::winapi {
namespace {

std::atomic<const TessalyEngineHostApi*> g_hostApi{nullptr};

}  // namespace

const TessalyEngineHostApi* hostApi()
{
    return g_hostApi.load();
}

void setHostApi(const TessalyEngineHostApi* api)
{
    g_hostApi.store(api);
}

}  // namespace tessaly::winapi
