#pragma once

#include <string>

#include <boost/json/object.hpp>

#include "core/json_write.h"
#include "model/perso/event_list_serializer.h"
#include "model/perso/raw_perso_vault_content.h"

namespace tessaly::testing {

// The content's text as the tree of the whole content serialises it.
inline std::string contentTreeText(const RawPersoVaultContent& content)
{
    boost::json::object whole;
    whole["eventList"] = EventListSerializer::toJson(content.eventList);
    whole["eventQueue"] = writeEventQueue(content.eventQueue);
    whole["metadata"] = content.metadata.toJson();
    return json::serialize(whole);
}

}  // namespace tessaly::testing
