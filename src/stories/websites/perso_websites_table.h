#pragma once

#include <array>
#include <string_view>

namespace tessaly {

struct WebsiteRow {
    std::string_view name;
    std::string_view url;
};

// The rows behind persoWebsites, in table order.
extern const std::array<WebsiteRow, 185> persoWebsiteRows;

}  // namespace tessaly
