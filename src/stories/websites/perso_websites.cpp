/*
 * Turns the constant website rows into WebsiteConfig objects once, and filters such a list by a
 * typed title.
 */
#include "stories/websites/perso_websites.h"

#include <QString>

#include "stories/websites/perso_websites_table.h"

namespace tessaly {

const std::vector<WebsiteConfig>& persoWebsites()
{
    // The static's initializer runs once, even with concurrent first calls, so callers may keep
    // the returned reference.
    static const std::vector<WebsiteConfig> websites = [] {
        std::vector<WebsiteConfig> built;
        built.reserve(persoWebsiteRows.size());
        for (const WebsiteRow& row : persoWebsiteRows) {
            built.push_back(WebsiteConfig{.name = std::string(row.name), .url = std::string(row.url)});
        }
        return built;
    }();
    return websites;
}

std::vector<WebsiteConfig> websitesMatching(std::span<const WebsiteConfig> websites, std::string_view title)
{
    // Lowered as a QString so that accented letters fold too: "É" matches "é".
    const QString typed = QString::fromUtf8(title).toLower();
    std::vector<WebsiteConfig> matches;
    for (const WebsiteConfig& website : websites) {
        if (QString::fromStdString(website.name).toLower().contains(typed)) matches.push_back(website);
    }
    return matches;
}

}  // namespace tessaly
