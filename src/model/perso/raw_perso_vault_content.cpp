#include "model/perso/raw_perso_vault_content.h"

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/perso_content_reader.h"

namespace tessaly {

RawPersoVaultContent RawPersoVaultContent::fromJsonString(std::string_view text)
{
    // Without a way to share it out, the text is read in one pass.
    return fromJsonStringInParts(text, {});
}

RawPersoVaultContent RawPersoVaultContent::fromJsonStringInParts(std::string_view text, const ShareOut& shareOut)
{
    if (std::optional<RawPersoVaultContent> content = detail::readPersoContentFast(text, shareOut)) {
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

namespace {

// Compact {"eventList", "eventQueue", "metadata"}, event by event straight into one text: no
// tree of the content nor of any event. A vault's text holds secrets: the writer wipes what it
// leaves behind.
template <class NumberedEvents>
std::string contentJson(const NumberedEvents& eventList, const std::vector<TessalyEvent>& eventQueue,
                        const PersoVaultMetadata& metadata)
{
    // About what an ordinary event takes, so that a vault's text rarely moves while it grows.
    constexpr std::size_t kBytesPerEvent = 256;
    json::TextWriter out((eventList.size() + eventQueue.size() + 1) * kBytesPerEvent);
    out += R"({"eventList":{)";
    const char* separator = "";
    for (const auto& [index, event] : eventList) {
        out += separator;
        out += '"';
        out.integer(index);
        out += "\":";
        event.writeJsonSafe(out);
        separator = ",";
    }
    out += R"(},"eventQueue":[)";
    separator = "";
    for (const TessalyEvent& event : eventQueue) {
        out += separator;
        event.writeJsonSafe(out);
        separator = ",";
    }
    out += R"(],"metadata":)";
    out.value(metadata.toJson());
    out += '}';
    return std::move(out).take();
}

}  // namespace

std::string RawPersoVaultContent::toJsonString() const
{
    return contentJson(eventList, eventQueue, metadata);
}

RawPersoVaultContentSnapshot::RawPersoVaultContentSnapshot(const RawPersoVaultContent& content)
    : eventList(content.eventList.begin(), content.eventList.end()),
      eventQueue(content.eventQueue),
      metadata(content.metadata)
{
}

std::string RawPersoVaultContentSnapshot::toJsonString() const
{
    return contentJson(eventList, eventQueue, metadata);
}

std::vector<TessalyEvent> RawPersoVaultContent::eventsInLogOrder() const
{
    return tessaly::eventsInLogOrder(eventList, eventQueue);
}

}  // namespace tessaly
