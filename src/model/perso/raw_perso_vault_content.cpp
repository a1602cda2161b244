#include "model/perso/raw_perso_vault_content.h"

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/perso_content_reader.h"

namespace tessaly {

RawPersoVaultContent RawPersoVaultContent::fromJsonString(std::string_view text)
{
    if (std::optional<RawPersoVaultContent> content = detail::readPersoContentFast(text)) {
        return std::move(*content);
    }
    return fromJsonTree(text);
}

RawPersoVaultContent RawPersoVaultContent::fromJsonTree(std::string_view text)
{
    const boost::json::object object = json::parseObject(text);
    RawPersoVaultContent content;
    if (const auto eventList = json::readIfPresent<json::Object>(object, "eventList")) {
        content.eventList = EventListSerializer::fromJson(*eventList);
    }
    content.eventQueue = readEventQueue(object);
    if (auto metadata = json::readIfPresent<json::Record<PersoVaultMetadata>>(object, "metadata")) {
        content.metadata = std::move(*metadata);
    }
    return content;
}

std::string RawPersoVaultContent::toJsonString() const
{
    // Event by event: the text of the whole content's tree, without building that tree.
    std::string out = R"({"eventList":{)";
    const char* separator = "";
    for (const auto& [index, event] : eventList) {
        out += separator;
        out += '"';
        out += std::to_string(index);
        out += "\":";
        out += json::serialize(event.toJsonSafe());
        separator = ",";
    }
    out += R"(},"eventQueue":[)";
    separator = "";
    for (const TessalyEvent& event : eventQueue) {
        out += separator;
        out += json::serialize(event.toJsonSafe());
        separator = ",";
    }
    out += R"(],"metadata":)";
    out += json::serialize(metadata.toJson());
    out += '}';
    return out;
}

std::vector<TessalyEvent> RawPersoVaultContent::eventsInLogOrder() const
{
    return tessaly::eventsInLogOrder(eventList, eventQueue);
}

}  // namespace tessaly
