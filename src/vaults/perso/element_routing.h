#pragma once

#include <string>
#include <string_view>

#include "model/elements/element_id.h"

namespace tessaly {

// The identifier an event carries in the log that `id` names: the part after "/" for an element
// of a shared vault, the identifier itself in the personal log.
inline std::string idInLog(std::string_view id)
{
    return ElementIDX::isShared(id) ? ElementIDX::elementIDInSharedVault(id) : std::string(id);
}

}  // namespace tessaly
