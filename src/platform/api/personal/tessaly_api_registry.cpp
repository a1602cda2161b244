/*
 * Keeps one shared TessalyApi pointer in a function-local static: registering replaces it, and a
 * lookup returns a copy or throws StateError while it is empty.
 */
#include "platform/api/personal/tessaly_api_registry.h"

#include <utility>

#include "core/state_error.h"

namespace tessaly {
namespace {

std::shared_ptr<const TessalyApi>& registered()
{
    static std::shared_ptr<const TessalyApi> api;
    return api;
}

}  // namespace

void registerTessalyApi(std::shared_ptr<const TessalyApi> api)
{
    registered() = std::move(api);
}

std::shared_ptr<const TessalyApi> tessalyApi()
{
    if (!registered()) throw StateError("The personal server client is not registered");
    return registered();
}

}  // namespace tessaly
