#include "plugin/winapi/store_context.h"

namespace tessaly::winapi {

std::shared_ptr<StoreContext> StoreContext::GetDefault()
{
    return StoreContexts().Get();
}

Replaceable<StoreContext>& StoreContexts()
{
    static Replaceable<StoreContext> stores([]() -> std::shared_ptr<StoreContext> {
        return std::make_shared<NoApplicationStore>();
    });
    return stores;
}

Replaceable<RestartHandler>& RestartHandlers()
{
    static Replaceable<RestartHandler> handlers([] { return std::shared_ptr<RestartHandler>(); });
    return handlers;
}

void CoreApplication::RequestRestartAsync(const std::string& launchArguments)
{
    const std::shared_ptr<RestartHandler> handler = RestartHandlers().Get();
    if (handler && *handler) (*handler)(launchArguments);
}

}  // namespace tessaly::winapi
