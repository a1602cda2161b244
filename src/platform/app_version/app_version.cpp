/*
 * Splits the Qt application version at its first plus sign and keeps the front part in a
 * mutex-guarded slot shared by the whole process.
 */
#include "platform/app_version/app_version.h"

#include <mutex>

#include <QCoreApplication>

namespace tessaly {
namespace {

struct Cache {
    std::mutex mutex;
    std::optional<std::string> version;
};

Cache& cache()
{
    static Cache kept;
    return kept;
}

std::pair<std::string, std::string> versionAndBuild()
{
    const std::string full = QCoreApplication::applicationVersion().toStdString();
    const std::size_t plus = full.find('+');
    // "1.4.2+87" gives "1.4.2" and "87"; "1.4.2" gives an empty build.
    if (plus == std::string::npos) return {full, ""};
    return {full.substr(0, plus), full.substr(plus + 1)};
}

}  // namespace

void initAppVersionCache()
{
    // Read before locking, so the mutex covers only the store. The application version must be set
    // by then.
    std::string version = versionAndBuild().first;
    const std::lock_guard lock(cache().mutex);
    cache().version = std::move(version);
}

std::optional<std::string> appVersionCache()
{
    const std::lock_guard lock(cache().mutex);
    return cache().version;
}

std::string getAppVersionWithBuildNumber()
{
    const auto [version, build] = versionAndBuild();
    return version + "+" + build;
}

void setAppVersionCacheForTesting(std::optional<std::string> version)
{
    const std::lock_guard lock(cache().mutex);
    cache().version = std::move(version);
}

}  // namespace tessaly
