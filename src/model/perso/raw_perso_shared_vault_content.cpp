/*
 * Loads and saves the log of one personal shared vault as JSON, lists its events in order, and
 * supplies an empty content when its file did not decrypt.
 */
#include "model/perso/raw_perso_shared_vault_content.h"

#include <stdexcept>
#include <string>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/perso/event_list_serializer.h"

namespace tessaly {

RawPersoSharedVaultContent RawPersoSharedVaultContent::replaceUnreadableFile(
    std::string_view sharedVaultID, const std::function<void()>& keepAside)
{
    // This must run first: if it raises, the function ends before the report and the caller gets
    // no content to write over the file.
    keepAside();
    boost::json::object hints;
    hints["sharedVault"] = sharedVaultID;
    // The exception is made without being thrown, so control goes on to the return.
    errorReporter().reportException(
        std::make_exception_ptr(std::runtime_error(
            "A personal shared vault file did not decrypt: it was kept aside and replaced by a "
            "new content")),
        "RawPersoSharedVaultContent.replaceUnreadableFile", hints);
    return virgin();
}

RawPersoSharedVaultContent RawPersoSharedVaultContent::fromJson(const boost::json::object& object)
{
    // The content starts from its defaults, so a missing "eventList" leaves the list empty.
    RawPersoSharedVaultContent content;
    if (const auto eventList = json::readIfPresent<json::Object>(object, "eventList")) {
        content.eventList = EventListSerializer::fromJson(*eventList);
    }
    content.eventQueue = readEventQueue(object);
    // Only a missing key gives -1; a stored 0 stays 0.
    content.lastElementIndex =
        json::readIfPresent<json::Integer>(object, "lastElementIndex").value_or(-1);
    return content;
}

boost::json::object RawPersoSharedVaultContent::toJson() const
{
    boost::json::object out;
    out["eventList"] = EventListSerializer::toJson(eventList);
    out["eventQueue"] = writeEventQueue(eventQueue);
    out["lastElementIndex"] = json::toValue(lastElementIndex);
    return out;
}

std::vector<TessalyEvent> RawPersoSharedVaultContent::eventsInLogOrder() const
{
    // The qualifier is needed because the plain name would find this method, which takes no
    // arguments.
    return tessaly::eventsInLogOrder(eventList, eventQueue);
}

}  // namespace tessaly
