#include "plugin/winapi/store_context.h"

#include <mutex>

namespace tessaly::winapi {
namespace {

std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<StoreContext>& installedStore()
{
    static std::shared_ptr<StoreContext> store;
    return store;
}

std::function<void(const std::string&)>& restartHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

}  // namespace

std::shared_ptr<StoreContext> StoreContext::GetDefault()
{
    std::lock_guard lock(storeMutex());
    if (installedStore()) return installedStore();
    return std::make_shared<NoApplicationStore>();
}

ScopedStoreContext::ScopedStoreContext(std::shared_ptr<StoreContext> store)
{
    std::lock_guard lock(storeMutex());
    m_previous = std::exchange(installedStore(), std::move(store));
}

ScopedStoreContext::~ScopedStoreContext()
{
    std::lock_guard lock(storeMutex());
    installedStore() = std::move(m_previous);
}

void CoreApplication::RequestRestartAsync(const std::string& launchArguments)
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(storeMutex());
        handler = restartHandler();
    }
    if (handler) handler(launchArguments);
}

ScopedRestartHandler::ScopedRestartHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(storeMutex());
    m_previous = std::exchange(restartHandler(), std::move(handler));
}

ScopedRestartHandler::~ScopedRestartHandler()
{
    std::lock_guard lock(storeMutex());
    restartHandler() = std::move(m_previous);
}

}  // namespace tessaly::winapi
