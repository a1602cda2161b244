#include "plugin/winapi/analytics_info.h"

#include <mutex>

namespace tessaly::winapi {
namespace {

std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::string()>& installedSource()
{
    static std::function<std::string()> source;
    return source;
}

}  // namespace

std::string AnalyticsVersionInfo::DeviceFamily() const
{
    std::function<std::string()> source;
    {
        std::lock_guard lock(sourceMutex());
        source = installedSource();
    }
    return source ? source() : "Linux.Desktop";
}

ScopedDeviceFamilySource::ScopedDeviceFamilySource(std::function<std::string()> source)
{
    std::lock_guard lock(sourceMutex());
    m_previous = std::exchange(installedSource(), std::move(source));
}

ScopedDeviceFamilySource::~ScopedDeviceFamilySource()
{
    std::lock_guard lock(sourceMutex());
    installedSource() = std::move(m_previous);
}

}  // namespace tessaly::winapi
