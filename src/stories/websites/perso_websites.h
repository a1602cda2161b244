#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "model/connectors/website_config.h"

namespace tessaly {

// The well-known websites a personal vault suggests for a new internet account, in table order;
// built on first use and never changed.
const std::vector<WebsiteConfig>& persoWebsites();

// The entries whose name, in lower case, contains the typed title in lower case, in list order
// (every entry for an empty title).
std::vector<WebsiteConfig> websitesMatching(std::span<const WebsiteConfig> websites, std::string_view title);

}  // namespace tessaly
