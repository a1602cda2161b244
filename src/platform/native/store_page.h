#pragma once

#include <string>

namespace tessaly {

// The product's identifier in the application store: TESSALY_STORE_PRODUCT_ID when set and not
// blank, else "9ntessalyapp".
std::string storeProductId();

// The product's page on the store's web site: "https://apps.microsoft.com/detail/" and the
// identifier, percent-encoded as one path segment.
std::string storePageUrl();

}  // namespace tessaly
