#include "core/base64.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct Vector {
    std::string plain;
    std::string encoded;
};

// RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsRoundTrip)
{
    for (const auto& v : kRfcVectors) {
        EXPECT_EQ(base64Encode(v.plain), v.encoded);
        EXPECT_EQ(bytesToString(base64Decode(v.encoded)), v.plain);
    }
}

TEST(Base64, StrictDecodeRefusesMalformedTexts)
{
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zm9v-_==", "Zh==", "=Zg="}) {
        EXPECT_THROW(base64Decode(bad), FormatException) << bad;
    }
}

TEST(Base64, UrlSafeUsesDashAndUnderscore)
{
    const Bytes bytes{0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64Encode(bytes), "+/+/");
    EXPECT_EQ(base64UrlEncode(bytes), "-_-_");
    EXPECT_EQ(base64UrlDecode("-_-_"), bytes);
    EXPECT_EQ(bytesToString(base64UrlDecode("Zm8")), "fo");
    EXPECT_THROW(base64UrlDecode("+/+/"), FormatException);
}

}  // namespace
}  // namespace tessaly
