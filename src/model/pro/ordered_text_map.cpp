/*
 * Finds and sets entries by scanning from the front, so the cost grows with the map and, if a key
 * were repeated, only its first entry would count.
 */
#include "model/pro/ordered_text_map.h"

namespace tessaly {

const std::string* findIn(const OrderedTextMap& map, std::string_view key)
{
    for (const auto& [k, v] : map) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

void setIn(OrderedTextMap& map, std::string_view key, std::string value)
{
    for (auto& [k, v] : map) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    map.emplace_back(std::string(key), std::move(value));
}

}  // namespace tessaly
