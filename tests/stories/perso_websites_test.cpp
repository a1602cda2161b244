/*
 * Checks the built-in table of personal websites and the search over it. The first two tests walk
 * the whole table returned by persoWebsites(), once for its size, order and duplicates, once for
 * addresses that survive parsing and storage unchanged. The later ones filter that table by name
 * and take a row through JSON and back. The expectations name exact rows and counts, so adding,
 * removing or reordering a website means updating them here.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/safe_uri.h"
#include "core/uri.h"
#include "stories/websites/perso_websites.h"

namespace tessaly {
namespace {

std::vector<std::string> namesOf(const std::vector<WebsiteConfig>& websites)
{
    std::vector<std::string> names;
    for (const WebsiteConfig& website : websites) names.push_back(website.name);
    return names;
}

TEST(PersoWebsites, TableHoldsItsRowsInOrderWithSecureSignInPages)
{
    const auto& websites = persoWebsites();
    ASSERT_EQ(websites.size(), 185u);
    EXPECT_EQ(websites.front().name, "Fnac");
    EXPECT_EQ(websites[1].name, "Spotify");
    EXPECT_EQ(websites[11].name, "Ameli (Sécurité Sociale)");
    EXPECT_EQ(websites.back().name, "Crédit du Nord");
    std::set<std::string> names, urls;
    for (const WebsiteConfig& website : websites) {
        EXPECT_TRUE(website.url.starts_with("https://")) << website.name;
        names.insert(website.name);
        urls.insert(website.url);
    }
    // The set compares names byte for byte, so "PayPal" and "Paypal" count as two and no row is
    // lost.
    EXPECT_EQ(names.size(), 185u);
    // Apple and iCloud, Oui SNCF and Voyages SNCF, PayPal and Paypal share their sign-in page.
    EXPECT_EQ(urls.size(), 182u);
    // Comparing addresses shows that a second call returns the same table and not a fresh copy.
    EXPECT_EQ(&persoWebsites(), &websites);
}

// A chosen suggestion's address is stored through validUrls and matched by its host: each must
// be an address as it is written, never the fallback a text with a stray character becomes.
TEST(PersoWebsites, EverySignInPageIsAnAddressStoredAsWritten)
{
    for (const WebsiteConfig& website : persoWebsites()) {
        const auto uri = Uri::parse(website.url);
        ASSERT_TRUE(uri.has_value()) << website.name;
        EXPECT_FALSE(uri->host().empty()) << website.name;
        EXPECT_NE(uri->host(), "localhost") << website.name;
        EXPECT_EQ(validUrls(std::vector<std::string>{website.url}), std::vector<std::string>{website.url}) << website.name;
    }
}

TEST(PersoWebsites, SuggestionsMatchNamesWhateverTheCase)
{
    const auto& websites = persoWebsites();
    // An empty search text filters nothing out.
    EXPECT_EQ(websitesMatching(websites, "").size(), 185u);
    // The text may match anywhere in the name, as in "Hello bank!", and the order of the results
    // is checked too.
    EXPECT_EQ(namesOf(websitesMatching(websites, "bank")),
              (std::vector<std::string>{"Kiss Kiss Bank Bank", "B For Bank", "Hello bank!", "Orange bank"}));
    EXPECT_EQ(namesOf(websitesMatching(websites, "PAYPAL")), (std::vector<std::string>{"PayPal", "Paypal"}));
    EXPECT_EQ(namesOf(websitesMatching(websites, "sncf")), (std::vector<std::string>{"Oui SNCF", "Voyages SNCF"}));
    EXPECT_EQ(namesOf(websitesMatching(websites, "crédit")),
              (std::vector<std::string>{"Crédit Agricole", "Crédit Mutuel", "Crédit du Nord"}));
    EXPECT_TRUE(websitesMatching(websites, "no such site").empty());
}

TEST(PersoWebsites, RowsReadAsTheServerListEntries)
{
    const WebsiteConfig& first = persoWebsites().front();
    const boost::json::object json = first.toJson();
    EXPECT_EQ(json.at("name").as_string(), "Fnac");
    EXPECT_EQ(WebsiteConfig::fromJson(json).url, first.url);
}

}  // namespace
}  // namespace tessaly
