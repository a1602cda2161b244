#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The product website's base address, ending with "/": TESSALY_WEBSITE_URL when set (a "/" is
// added when missing), else "https://www.tessaly.com/".
std::string productWebsiteBaseUrl();

// base + language + "/CGVU"
std::string getTermsOfServiceUrl(std::string_view language);
// base + language + "/appPrivacyPolicy"
std::string getPrivacyPolicyUrl(std::string_view language);

}  // namespace tessaly
