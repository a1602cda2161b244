#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaly {

// Fresh identifiers for queued creations replayed over a newer content: the identifier an
// event names to the identifier to use instead.
using RemappedIds = std::unordered_map<std::string, std::string>;

// The replacement of `id`, or `id` itself.
inline std::string remappedId(const RemappedIds& remappedIds, std::string_view id)
{
    const auto found = remappedIds.find(std::string(id));
    return found != remappedIds.end() ? found->second : std::string(id);
}

}  // namespace tessaly
