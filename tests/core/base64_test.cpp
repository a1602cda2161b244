#include "core/base64.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

// After what the text already holds, which stays as it was.
TEST(Base64, AppendsTheSameTextAfterWhatIsThere)
{
    for (const auto& v : kRfcVectors) {
        std::string text = "formatK002-";
        base64EncodeAppend(text, stringToBytes(v.plain));
        EXPECT_EQ(text, "formatK002-" + v.encoded) << v.plain;
    }
}

// The bytes at the end of the text, encoded over the whole of it: the RFC vectors, then every
// padding with every byte value, in texts long enough for the writing to run into the bytes.
TEST(Base64, EncodesInPlaceLikeIntoANewText)
{
    const auto inPlace = [](const std::string& bytes) {
        std::string text = std::string((bytes.size() + 2) / 3 * 4 - bytes.size(), '?') + bytes;
        base64EncodeInPlace(text, bytes.size());
        return text;
    };
    for (const auto& v : kRfcVectors) EXPECT_EQ(inPlace(v.plain), v.encoded);
    for (std::size_t size : {254u, 255u, 256u, 3000u, 3001u, 3002u}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 167 + 13) % 256);
        EXPECT_EQ(inPlace(bytes), base64Encode(bytes)) << size;
    }
    std::string wrongSize = "??Zm9v";
    EXPECT_THROW(base64EncodeInPlace(wrongSize, 3), std::invalid_argument);
}

// Bit by bit, as the RFC describes it: six bits at a time, then the padding.
std::string referenceEncoding(const std::string& bytes, std::string_view alphabet)
{
    std::string text;
    for (std::size_t bit = 0; bit < bytes.size() * 8; bit += 6) {
        unsigned value = 0;
        for (std::size_t i = bit; i < bit + 6; ++i) {
            const bool set = i < bytes.size() * 8 && (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8)) & 1;
            value = value << 1 | (set ? 1 : 0);
        }
        text += alphabet[value];
    }
    while (text.size() % 4 != 0) text += '=';
    return text;
}

// Every byte value in every position of a group, for both alphabets and every padding.
TEST(Base64, MatchesTheBitByBitEncodingForEveryByteValue)
{
    const std::string_view standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string_view urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (std::size_t size = 0; size <= 770; size += size < 12 ? 1 : 127) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 89 + size) % 256);
        const Bytes raw = stringToBytes(bytes);
        EXPECT_EQ(base64Encode(raw), referenceEncoding(bytes, standard)) << size;
        EXPECT_EQ(base64UrlEncode(raw), referenceEncoding(bytes, urlSafe)) << size;
        EXPECT_EQ(base64Decode(referenceEncoding(bytes, standard)), raw) << size;
        EXPECT_EQ(base64UrlDecode(referenceEncoding(bytes, urlSafe)), raw) << size;
    }
}

// A character outside the alphabet is refused in each of a group's four places, in a full group
// and in the padded last one.
TEST(Base64, RefusesEveryCharacterOutsideTheAlphabetInEachPlace)
{
    const std::string_view standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int c = 0; c < 256; ++c) {
        if (standard.find(static_cast<char>(c)) != std::string_view::npos) continue;
        for (std::size_t place = 0; place < 4; ++place) {
            std::string full = "QUJDQUJD";
            full[4 + place] = static_cast<char>(c);
            EXPECT_THROW(base64Decode(full), FormatException) << c << " at " << place;
            if (place < 2) {
                std::string padded = "QUJDQQ==";
                padded[4 + place] = static_cast<char>(c);
                EXPECT_THROW(base64Decode(padded), FormatException) << c << " at " << place;
            }
        }
    }
}

TEST(Base64, StrictDecodeRefusesMalformedTexts)
{
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zm9v-_==", "Zh==", "=Zg="}) {
        EXPECT_THROW(base64Decode(bad), FormatException) << bad;
    }
}

// Over the text itself: the same bytes in its first three quarters, the same refusals.
TEST(Base64, DecodesInPlaceLikeIntoNewBytes)
{
    for (const auto& v : kRfcVectors) {
        std::string text = v.encoded + "-tail";
        const std::size_t size = base64DecodeInPlace(std::span<char>(text.data(), v.encoded.size()));
        EXPECT_EQ(text.substr(0, size), v.plain);
        EXPECT_EQ(text.substr(v.encoded.size()), "-tail");
    }
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zm9v-_==", "Zh==", "=Zg="}) {
        std::string text = bad;
        EXPECT_THROW(base64DecodeInPlace(text), FormatException) << bad;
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

TEST(Base64, UrlSafeTakesFullPaddingOrNone)
{
    const struct {
        const char* text;
        const char* decoded;  // nullptr: refused
    } cases[] = {
        {"QQ==", "A"}, {"QQ", "A"}, {"QUI=", "AB"}, {"QUI", "AB"}, {"", ""},
        {"QQ=", nullptr}, {"Q===", nullptr}, {"Q", nullptr}, {"QUJD=", nullptr}, {"QQ=Q", nullptr},
    };
    for (const auto& c : cases) {
        if (c.decoded == nullptr) {
            EXPECT_THROW(base64UrlDecode(c.text), FormatException) << c.text;
        } else {
            EXPECT_EQ(bytesToString(base64UrlDecode(c.text)), c.decoded) << c.text;
        }
    }
}

}  // namespace
}  // namespace tessaly
