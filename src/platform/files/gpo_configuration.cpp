/*
 * Loads the administrator's pre-configuration: GpoConfigurationPersistor reads the file's text
 * under a lock, then GpoConfiguration parses it into a model.
 */
#include "platform/files/gpo_configuration.h"

#include <exception>

#include "core/json_read.h"
#include "platform/async/async_lock.h"
#include "platform/errors/stack_trace.h"
#include "platform/files/tessaly_files.h"
#include "platform/log/local_logger.h"

namespace tessaly {

GpoConfigurationModel GpoConfigurationModel::fromJson(std::string_view text)
{
    return fromMap(json::parseObject(text));
}

GpoConfigurationModel GpoConfigurationModel::fromMap(const boost::json::object& map)
{
    // Only this key is looked up, so other keys in the object do not reach the model.
    return {json::readOptional<json::Text>(map, "proConfigUrl")};
}

QCoro::Task<std::optional<std::string>> GpoConfigurationPersistor::get()
{
    static AsyncLock lock;
    AsyncLock::Guard guard = co_await lock.acquire();
    co_return TessalyFiles::readString(TessalyFiles::getFile("gpo-configuration.json"));
}

QCoro::Task<GpoConfigurationModel> GpoConfiguration::get()
{
    const std::optional<std::string> text = co_await GpoConfigurationPersistor::get();
    // A missing file is the normal case and is not logged.
    if (!text) co_return GpoConfigurationModel{};
    try {
        co_return GpoConfigurationModel::fromJson(*text);
    } catch (const std::exception& error) {
        LocalLogger::write(std::string("Error in GpoConfiguration.getPreconfiguredUrl: ") +
                           error.what() + "\n" + currentStackTrace());
    }
    // Reached after a logged parsing error; the caller gets the same empty model as for a missing
    // file.
    co_return GpoConfigurationModel{};
}

}  // namespace tessaly
