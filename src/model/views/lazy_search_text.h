#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/search.h"

namespace tessaly {

// A search-normalised text computed on first use and kept for the view's life. Views are read
// on the interface thread only, so the cache needs no lock.
class LazySearchText {
public:
    const std::string& get(std::string_view source) const
    {
        if (!m_value) {
            m_value = prepareForSearchMatch(source);
        }
        return *m_value;
    }

    // Absent when there is no source.
    std::optional<std::string_view> getOptional(const std::optional<std::string>& source) const
    {
        if (!source) {
            return std::nullopt;
        }
        return std::string_view(get(std::string_view(*source)));
    }

private:
    mutable std::optional<std::string> m_value;
};

}  // namespace tessaly
