#include "core/uri.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct ParseCase {
    const char* text;
    const char* expected;
};

TEST(Uri, NormalisesWhatItReads)
{
    const ParseCase cases[] = {
        {"HTTPS://Example.COM/Path", "https://example.com/Path"},
        {"https://example.com:443/a", "https://example.com/a"},
        {"http://example.com:80", "http://example.com"},
        {"http://example.com:443", "http://example.com:443"},
        {"https://example.com:0443", "https://example.com"},
        {"https://example.com:8443", "https://example.com:8443"},
        {"http://example.com:", "http://example.com"},
        {"http://example.com:65535", "http://example.com:65535"},
        {"http://example.com:99999", "http://example.com:99999"},
        {"https://example.com/a%20b/c", "https://example.com/a%20b/c"},
        {"https://example.com/%7e%2f", "https://example.com/%7E%2F"},
        {"https://me%40mail.com:pw@site.com/", "https://me%40mail.com:pw@site.com/"},
        {"https://example.com/a:b@c!$&'()*+,;=-._~/?x=/?y#z/?", "https://example.com/a:b@c!$&'()*+,;=-._~/?x=/?y#z/?"},
        // Beyond ASCII, an IRI's characters are percent-encoded as UTF-8 (RFC 3987).
        {"https://Café.fr/été", "https://caf%C3%A9.fr/%C3%A9t%C3%A9"},
        {"https://@site.com", "https://site.com"},
        {"http://[FE80::1]:8080/x", "http://[fe80::1]:8080/x"},
        {"https://", "https://"},
        {"https://example.com?", "https://example.com?"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"localhost:8080", "localhost:8080"},
        {"otpauth://totp/Bank:me?secret=ABC", "otpauth://totp/Bank:me?secret=ABC"},
    };
    for (const auto& c : cases) {
        const auto uri = Uri::parse(c.text);
        ASSERT_TRUE(uri.has_value()) << c.text;
        EXPECT_EQ(uri->toString(), c.expected) << c.text;
        // The text form reads back as the same address.
        EXPECT_EQ(Uri::parse(uri->toString()), uri) << c.text;
    }
}

TEST(Uri, RefusesWhatIsNoAbsoluteAddress)
{
    for (const char* text : {"", "example.com", "/path", "://example.com", ":x", "1http://a", "ht tp://a",
                             "http://a:8x", "http://a:-1", "http://a:99999999999999999999", "http://[::1",
                             "http://[zz]/", "http://[::1]x", "http://a]b", "http://::1", "http://a:b:c"}) {
        EXPECT_FALSE(Uri::parse(text).has_value()) << text;
    }
}

// A character RFC 3986 does not allow in its part makes the text no address, in every part.
TEST(Uri, RefusesCharactersTheirPartDoesNotAllow)
{
    for (const char* text : {"https://space title", "https://exa mple.com", "https://a.com/a b", "https://a.com/?q=a b",
                             "https://a.com/#x y", "https://a.com/#a#b", "https://a.com/100%", "https://a.com/%4",
                             "https://a.com/%zz", "https://a.com/[x]", "https://a.com/a\"b", "https://a.com/<x>",
                             "https://a.com/a\\b", "https://a.com/a^b", "https://a.com/a`b", "https://a.com/{x}",
                             "https://a.com/a|b", "https://a.com/a\tb", "https://a.com/a\nb", "https://a.com/\x7F",
                             "https://me@mail.com:pw@site.com/", "https://us er@site.com", "https://a\"b.com",
                             "https://a{b}.com", "otpauth://totp/My Bank:me?secret=ABC"}) {
        EXPECT_FALSE(Uri::parse(text).has_value()) << text;
    }
}

TEST(Uri, ExposesItsComponents)
{
    const auto uri = Uri::parse("https://john:pw@Example.com:8443/a%20b//c/?q=1#top");
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->scheme(), "https");
    EXPECT_TRUE(uri->hasAuthority());
    EXPECT_EQ(uri->userInfo(), "john:pw");
    EXPECT_EQ(uri->host(), "example.com");
    EXPECT_TRUE(uri->hasPort());
    EXPECT_EQ(uri->port(), 8443);
    EXPECT_EQ(uri->path(), "/a%20b//c/");
    EXPECT_EQ(uri->pathSegments(), (std::vector<std::string>{"a b", "", "c", ""}));
    EXPECT_EQ(uri->query(), "q=1");
    EXPECT_EQ(uri->fragment(), "top");
}

TEST(Uri, DefaultPortsCountAsNotStated)
{
    struct Case {
        const char* text;
        bool hasPort;
        int port;
    };
    const Case cases[] = {
        {"https://a.com", false, 443}, {"https://a.com:443", false, 443}, {"http://a.com", false, 80},
        {"http://a.com:80", false, 80}, {"http://a.com:8080", true, 8080}, {"ftp://a.com", false, 0},
        {"ftp://a.com:21", true, 21},
    };
    for (const auto& c : cases) {
        const auto uri = Uri::parse(c.text);
        ASSERT_TRUE(uri) << c.text;
        EXPECT_EQ(uri->hasPort(), c.hasPort) << c.text;
        EXPECT_EQ(uri->port(), c.port) << c.text;
    }
}

TEST(Uri, QueryAndFragmentPresenceIsKept)
{
    const auto bare = Uri::parse("https://a.com/x");
    const auto empty = Uri::parse("https://a.com/x?#");
    ASSERT_TRUE(bare && empty);
    EXPECT_FALSE(bare->query() || bare->fragment());
    EXPECT_EQ(empty->query(), "");
    EXPECT_EQ(empty->fragment(), "");
    EXPECT_NE(bare, empty);
}

TEST(Uri, RootPathHasNoSegments)
{
    for (const char* text : {"https://a.com", "https://a.com/"}) {
        EXPECT_TRUE(Uri::parse(text)->pathSegments().empty()) << text;
    }
}

TEST(Uri, EmptyAddressHasEmptyText)
{
    const Uri empty;
    EXPECT_EQ(empty.toString(), "");
    EXPECT_FALSE(empty.hasAuthority());
    EXPECT_EQ(empty.port(), 0);
}

}  // namespace
}  // namespace tessaly
