/*
 * Builds the addresses of the legal pages from a base that the environment can override, read
 * afresh on each call.
 */
#include "platform/native/legal_urls.h"

#include <QString>
#include <QtGlobal>

namespace tessaly {

std::string productWebsiteBaseUrl()
{
    std::string base = qEnvironmentVariable("TESSALY_WEBSITE_URL").trimmed().toStdString();
    // Checked after trimming, so a variable holding only spaces counts as unset.
    if (base.empty()) base = "https://www.tessaly.com/";
    if (!base.ends_with('/')) base += '/';
    return base;
}

std::string getTermsOfServiceUrl(std::string_view language)
{
    // Relies on the base ending in "/"; language "en" appends "en/CGVU".
    return productWebsiteBaseUrl() + std::string(language) + "/CGVU";
}

std::string getPrivacyPolicyUrl(std::string_view language)
{
    return productWebsiteBaseUrl() + std::string(language) + "/appPrivacyPolicy";
}

}  // namespace tessaly
