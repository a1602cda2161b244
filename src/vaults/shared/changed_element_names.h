#pragma once

#include <optional>
#include <string>

#include "model/events/tessaly_event.h"
#include "model/pro/raw_pro_shared_vault_content.h"
#include "model/pro/raw_pro_vault_content.h"

// The names of the elements changes are about, for a user told that the changes will not be kept.
namespace tessaly {

// The name the content gives the element an event is about, alive or in the trash.
std::optional<std::string> nameInContent(const RawProSharedVaultContent& content, const TessalyEvent& event);
std::optional<std::string> nameInContent(const RawProVaultContent& content, const TessalyEvent& event);

// The name of the element an event is about: as the content holds it, else as a creation or a
// renaming names it; nothing for an event about no named element.
std::optional<std::string> elementName(const RawProSharedVaultContent& content, const TessalyEvent& event);
std::optional<std::string> elementName(const RawProVaultContent& content, const TessalyEvent& event);

}  // namespace tessaly
