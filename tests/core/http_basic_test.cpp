#include "core/http_basic.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/safe_uri.h"

namespace tessaly {
namespace {

// Expected encodings computed once with Python: urllib.parse.quote(text, safe="-_.!~*'()").
struct EncodingCase {
    std::string login;
    std::string password;
    std::string userInfo;
};

TEST(BuildHttpBasicUrl, PercentEncodesLoginAndPassword)
{
    const EncodingCase cases[] = {
        {"john@doe.com", "p:ss", "john%40doe.com:p%3Ass"},
        {"\xC3\xA9lodie", "mot de passe\xE2\x82\xAC", "%C3%A9lodie:mot%20de%20passe%E2%82%AC"},
        {"a-_.!~*'()z", "/?#[]@%+ &=$,;", "a-_.!~*'()z:%2F%3F%23%5B%5D%40%25%2B%20%26%3D%24%2C%3B"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "", "%E6%97%A5%E6%9C%AC:"},
    };
    const Uri site = parseUnsafeUri("https://intranet.example.com/admin");
    for (const auto& c : cases) {
        const Uri built = buildHttpBasicUrl(site, c.login, c.password);
        EXPECT_EQ(built.userInfo(), c.userInfo) << c.login;
        EXPECT_EQ(built.toString(), "https://" + c.userInfo + "@intranet.example.com/admin") << c.login;
        EXPECT_EQ(std::count(c.userInfo.begin(), c.userInfo.end(), ':'), 1) << c.login;
    }
}

TEST(BuildHttpBasicUrl, KeepsSchemeHostPortAndPathOnly)
{
    struct Case {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"https://Example.com:8443/a%20b/c?q=1#f", "https://u:p@example.com:8443/a%20b/c"},
        // A blank is no address: the lenient reading falls back to its fixed address.
        {"https://example.com/a b/c", "http://u:p@localhost"},
        {"https://example.com:443/", "https://u:p@example.com"},
        {"http://example.com:80/x/", "http://u:p@example.com/x/"},
        {"https://old:cred@example.com/x", "https://u:p@example.com/x"},
        {"https://example.com/a%2Fb/%7e", "https://u:p@example.com/a%2Fb/~"},
        {"http://::1/admin", "http://u:p@[::1]/admin"},
        {"example.com/login", "https://u:p@example.com/login"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildHttpBasicUrlString(c.url, "u", "p"), c.expected) << c.url;
    }
}

TEST(BuildHttpBasicUrl, EmptyAddressStaysEmpty)
{
    EXPECT_EQ(buildHttpBasicUrl(Uri{}, "u", "p"), Uri{});
}

}  // namespace
}  // namespace tessaly
