/*
 * Converts a web site entry to and from a JSON object with two texts, name and url, and prints
 * both as debug text.
 */
#include "model/connectors/website_config.h"

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"

namespace tessaly {

WebsiteConfig WebsiteConfig::fromJson(const boost::json::object& object)
{
    return WebsiteConfig{
        .name = json::read<json::Text>(object, "name"),
        .url = json::read<json::Text>(object, "url"),
    };
}

boost::json::object WebsiteConfig::toJson() const
{
    boost::json::object out;
    // Room for both keys up front spares the object from growing between the insertions.
    out.reserve(2);
    out["name"] = json::toValue(name);
    out["url"] = json::toValue(url);
    return out;
}

std::string WebsiteConfig::toString() const
{
    return DebugText("WebsiteConfig(").field("name", name).field("url", url).close();
}

}  // namespace tessaly
