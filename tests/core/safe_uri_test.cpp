#include "core/safe_uri.h"

#include <random>

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct TextCase {
    std::string text;
    std::string expected;
};

TEST(ParseUnsafeUri, ReadsWhatUsersType)
{
    const TextCase cases[] = {
        {"example.com", "https://example.com"},
        {"  example.com \t", "https://example.com"},
        {"\xC2\xA0" "example.com\xE3\x80\x80", "https://example.com"},  // no-break and ideographic spaces
        {"://example.com", "https://example.com"},
        {":example.com", "https://example.com"},
        {"example.com/login?next=a", "https://example.com/login?next=a"},
        {"https://Example.COM:443/Login", "https://example.com/Login"},
        {"http://example.com:8080/", "http://example.com:8080/"},
        {"https://example.com:99999", "https://example.com:99999"},
        {"https://user:pw@example.com/a?b=c#d", "https://user:pw@example.com/a?b=c#d"},
        {"https://example.com/my%20page", "https://example.com/my%20page"},
        // A blank is no character of an address: nothing readable, the fixed fallback.
        {"https://example.com/my page", "http://localhost"},
        {"space title", "http://localhost"},
        {"empty entry", "http://localhost"},
        // A bare IPv6 address gets its brackets; what follows it stays its path.
        {"http://::1", "http://[::1]"},
        {"http://::1/a/b", "http://[::1]/a/b"},
        {"https://fe80::1:2/x?y=1", "https://[fe80::1:2]/x?y=1"},
        {"http://[::1]:8080/a", "http://[::1]:8080/a"},
        {"http://::1/r?u=http://x", "http://[::1]/r?u=http://x"},
        {"HTTP://::1", "http://[::1]"},
        {"", "https://"},
        {"   ", "https://"},
        {"https://", "https://"},
        // A ":" makes the text read as its own scheme, as written.
        {"localhost:8080", "localhost:8080"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        // A text without scheme whose query holds a ":" still gets "https://".
        {"www.example.com/login?next=http://x", "https://www.example.com/login?next=http://x"},
        // Nothing readable: the fixed fallback.
        {"a b:c", "http://localhost"},
        {"git@github.com:org/repo", "http://localhost"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseUnsafeUri(c.text).toString(), c.expected) << c.text;
    }
}

TEST(ParseUnsafeUri, FallbackIsAnHttpAddressOnLocalhost)
{
    const Uri uri = parseUnsafeUri("a b:c");
    EXPECT_EQ(uri.scheme(), "http");
    EXPECT_EQ(uri.host(), "localhost");
    EXPECT_EQ(uri.path(), "");
}

TEST(ParseUnsafeUri, NeverThrowsAndAlwaysGivesAnAddressThatReadsBack)
{
    constexpr std::string_view alphabet =
        "aZ09:/?#[]@%.-_~!$&'()*+,;= \t\n\"<>\\^`{|}\x01\x7F"
        "\xC3\xA9\xFF\xE2\x82\xAC"
        "https:// http://";
    std::mt19937 random(20240611);
    std::vector<std::string> texts = {"%", "%%", "[", "]", "[::1", "http://[", "http://]", ":::::", "//", "?#",
                                      "\xFF\xFE", "http://:", "https://@:", "https://a:99999", "x://y:z@[v1.x]"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 24);
        for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const auto& text : texts) {
        Uri uri;
        ASSERT_NO_THROW(uri = parseUnsafeUri(text)) << text;
        EXPECT_FALSE(uri.scheme().empty()) << text;
        // What it gives reads back unchanged, so stored addresses are stable.
        const auto again = Uri::parse(uri.toString());
        ASSERT_TRUE(again.has_value()) << text;
        EXPECT_EQ(*again, uri) << text;
        EXPECT_EQ(parseUnsafeUri(uri.toString()), uri) << text;
    }
}

TEST(UrlWithCleanEnd, TrimsAndDropsOneTrailingSlash)
{
    const TextCase cases[] = {
        {"https://a.com//", "https://a.com/"},
        {" https://a.com/ \n", "https://a.com"},
        {"https://a.com", "https://a.com"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(urlWithCleanEnd(c.text), c.expected) << c.text;
}

TEST(GetSafeOrigin, KeepsSchemeHostAndAStatedPort)
{
    const TextCase cases[] = {
        {"https://User:Pw@Example.com:443/a?b#c", "https://example.com"},
        {"https://example.com:8443/a", "https://example.com:8443"},
        {"http://example.com:80/", "http://example.com"},
        {"ftp://example.com:21/", "ftp://example.com:21"},
        {"http://::1/x", "http://[::1]"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"example.com", "https://example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(getSafeOrigin(parseUnsafeUri(c.text)), c.expected) << c.text;
    EXPECT_EQ(getSafeOrigin(Uri{}), "://");
}

TEST(UrlWithouSensitiveData, KeepsOnlySchemeAndHost)
{
    const TextCase cases[] = {
        {"https://user:s3cret@Example.com:8443/path?token=abc#frag", "https://example.com"},
        {"example.com/account", "https://example.com"},
        {"http://::1/x", "http://[::1]"},
        {"", "https://"},
    };
    for (const auto& c : cases) EXPECT_EQ(urlWithouSensitiveData(c.text), c.expected) << c.text;
}

TEST(ValidUrls, CompletesAddressesAndDropsEmptyOnes)
{
    const std::vector<std::string> typed = {"example.com", "", "  ", "https://A.com/", "http://::1", "https://"};
    const std::vector<std::string> expected = {"https://example.com", "https://a.com/", "http://[::1]"};
    EXPECT_EQ(validUrls(typed), expected);
    EXPECT_EQ(validUrls(expected), expected);
    EXPECT_TRUE(validUrls({}).empty());
}

TEST(GetNonEmptyName, PrefersNameThenHostThenFallback)
{
    struct Case {
        std::string name;
        std::optional<std::string> url;
        std::string expected;
    };
    const Case cases[] = {
        {"Bank", "https://bank.com", "Bank"},
        {"", "https://example.com:8443/login", "example.com:8443"},
        {"", "https://example.com:443/login", "example.com"},
        {"", "https://example.com", "example.com"},
        {"", "http://example.com:8080", "example.com:8080"},
        {"", "http://example.com:443", "example.com:443"},
        {"", "ftp://example.com:21", "example.com"},
        {"", " Example.com ", "example.com"},
        {"", "http://::1", "[::1]"},
        {"", "localhost:8080", "localhost:8080"},
        {"", "", "Fallback"},
        {"", std::nullopt, "Fallback"},
        // A text that is no address names the account after the fallback address's host, never
        // after an encoded copy of itself.
        {"", "space title", "localhost"},
        {"", "https://caf\xC3\xA9.fr", "caf%C3%A9.fr"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> url =
            c.url ? std::optional<std::string_view>(*c.url) : std::nullopt;
        EXPECT_EQ(getNonEmptyName(c.name, url, "Fallback"), c.expected) << c.url.value_or("<none>");
    }
}

}  // namespace
}  // namespace tessaly
