/*
 * Writes the two forms of encrypted event as JSON for the personal server: a numbered one goes
 * under its index, a queued one under its queue position.
 */
#include "model/perso/encrypted_event.h"

#include "core/json_write.h"

namespace tessaly {

boost::json::object EncryptedEvent::toJson() const
{
    boost::json::object out;
    out["eventIndex"] = json::toValue(eventIndex);
    out["encryptedData"] = json::toValue(encryptedData);
    return out;
}

boost::json::object EncryptedEventQueueItem::toJson() const
{
    boost::json::object out;
    out["tempId"] = json::toValue(tempId);
    out["encryptedData"] = json::toValue(encryptedData);
    return out;
}

}  // namespace tessaly
