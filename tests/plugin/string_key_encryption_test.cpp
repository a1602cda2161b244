/*
 * Checks encryption of strings under a key the caller supplies, through encryptToStringWithKey and
 * decryptStringWithKey. The encrypted text is cut by position: 11 characters of prefix, 44 of
 * Base64 MAC, 24 of Base64 IV, and the ciphertext from 79 on. A call answers with a result map,
 * with authenticationSuccess false when the MAC does not match, or with an error text for bad
 * arguments. Wrongly typed arguments and texts too short to cut fail the handler itself.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using testing::CountingRandom;
using testing::failedHandler;
using testing::knownAnswer;
using testing::PluginChannel;
using testing::textOf;

class StringKeyEncryption : public ::testing::Test {
protected:
    ChannelMap encrypt(ChannelValue message, ChannelValue key)
    {
        return plugin.map("encryptToStringWithKey", ChannelMap{{"message", std::move(message)}, {"key512Base64", std::move(key)}});
    }
    ChannelMap decrypt(ChannelValue text, ChannelValue key)
    {
        return plugin.map("decryptStringWithKey",
                          ChannelMap{{"encryptedMessage", std::move(text)}, {"key512Base64", std::move(key)}});
    }

    // Bytes count up from first and wrap after 255. So key(96) begins with the same 64 bytes as
    // key(64), while key(64, 1) differs from key(64) at each position.
    static std::string key(std::size_t size, std::uint8_t first = 0)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
        return base64Encode(bytes);
    }

    static ChannelMap opened(std::string value)
    {
        return ChannelMap{{"value", std::move(value)}, {"authenticationSuccess", true}};
    }
    // Has no "value" entry: a text that fails the check yields no plaintext, not even an empty
    // one.
    static ChannelMap notAuthentic() { return ChannelMap{{"authenticationSuccess", false}}; }
    static ChannelMap error(std::string text) { return ChannelMap{{"error", std::move(text)}}; }

    PluginChannel plugin;
};

TEST_F(StringKeyEncryption, WritesTheFormatByteForByte)
{
    // Makes the random bytes repeatable, so the whole output can be compared with a fixed text.
    const winapi::ScopedRandomSource random(std::make_shared<CountingRandom>());
    EXPECT_EQ(encrypt("abc", knownAnswer("stringKey")),
              (ChannelMap{{"encryptedMessage", knownAnswer("formatK001OfAbc")}}));
    EXPECT_EQ(decrypt(knownAnswer("formatK001OfAbc"), knownAnswer("stringKey")), opened("abc"));
}

TEST_F(StringKeyEncryption, LengthFollowsTheMessageSize)
{
    for (const std::string& message : std::vector<std::string>{"abc", "é", "fifteen bytes..", "sixteen bytes..!", std::string(100, 'x')}) {
        const std::string text = textOf(encrypt(message, key(64)), "encryptedMessage");
        const std::size_t n = message.size();
        // Padding adds 1 to 16 bytes, so a full block gains another one: 15 bytes give 16, 16 give
        // 32 and 100 give 112. The size counts UTF-8 bytes, so "é" is 2.
        const std::size_t cipher = 16 * (n / 16 + 1);
        // 32 MAC bytes take 44 Base64 characters and 16 IV bytes take 24. The last term rounds up
        // to whole groups of three bytes: 16 cipher bytes give 24 characters, so "abc" comes to 11
        // + 44 + 24 + 24 = 103.
        EXPECT_EQ(text.size(), 11 + 44 + 24 + 4 * ((cipher + 2) / 3)) << message;
        EXPECT_TRUE(text.starts_with("formatK001-"));
        EXPECT_EQ(decrypt(text, key(64)), opened(message));
    }
    EXPECT_EQ(textOf(encrypt("abc", key(64)), "encryptedMessage").size(), 103u);
}

// No fixed random source here: a new IV for each call changes the ciphertext and with it the MAC.
// The offsets 11, 55 and 79 are the starts of the three parts.
TEST_F(StringKeyEncryption, TwoEncryptionsDifferInEveryPart)
{
    const std::string first = textOf(encrypt("same", key(64)), "encryptedMessage");
    const std::string second = textOf(encrypt("same", key(64)), "encryptedMessage");
    EXPECT_NE(first.substr(11, 44), second.substr(11, 44));
    EXPECT_NE(first.substr(55, 24), second.substr(55, 24));
    EXPECT_NE(first.substr(79), second.substr(79));
}

// Tried in both directions, since sealing and opening must each ignore the bytes after the 64th.
TEST_F(StringKeyEncryption, OnlyTheFirst64KeyBytesCount)
{
    const std::string text = textOf(encrypt("long key", key(96)), "encryptedMessage");
    EXPECT_EQ(decrypt(text, key(64)), opened("long key"));
    EXPECT_EQ(decrypt(textOf(encrypt("long key", key(64)), "encryptedMessage"), key(96)), opened("long key"));
}

// The prefix is skipped by length, and it is not covered by the MAC either, or this text would not
// open.
TEST_F(StringKeyEncryption, PrefixIsNotLookedAt)
{
    const std::string text = knownAnswer("formatK001OfAbc");
    EXPECT_EQ(decrypt("XXXXXXXXXXX" + text.substr(11), knownAnswer("stringKey")), opened("abc"));
}

TEST_F(StringKeyEncryption, ArgumentsAreCheckedInOrderWithTheirTexts)
{
    struct Case {
        const char* method;
        ChannelMap arguments;
        ChannelMap reply;
    };
    const std::string shortKey = key(63);
    // The message or text is checked first, then whether a key is given, then the key's Base64 and
    // length. A null key counts as empty. The encrypted text "x" is too short to cut, yet the
    // reply names the key, so the key is checked before the text is touched.
    const Case cases[] = {
        {"encryptToStringWithKey", {}, error("EncryptToStringWithKey received an empty message.")},
        {"encryptToStringWithKey", {{"message", ""}, {"key512Base64", ""}}, error("EncryptToStringWithKey received an empty message.")},
        {"encryptToStringWithKey", {{"message", "m"}}, error("EncryptToStringWithKey received an empty key512Base64.")},
        {"encryptToStringWithKey", {{"message", "m"}, {"key512Base64", ChannelValue()}},
         error("EncryptToStringWithKey received an empty key512Base64.")},
        {"encryptToStringWithKey", {{"message", "m"}, {"key512Base64", shortKey}},
         error("EncryptToStringWithKey received an key shorter than 64 bytes.")},
        {"encryptToStringWithKey", {{"message", "m"}, {"key512Base64", "not Base64"}}, error("The parameter is incorrect.")},
        {"decryptStringWithKey", {}, error("DecryptStringWithKey received an empty encryptedMessage.")},
        {"decryptStringWithKey", {{"encryptedMessage", "x"}}, error("DecryptStringWithKey received an empty key512Base64.")},
        {"decryptStringWithKey", {{"encryptedMessage", "x"}, {"key512Base64", shortKey}},
         error("DecryptStringWithKey received an key shorter than 64 bytes.")},
        {"decryptStringWithKey", {{"encryptedMessage", "x"}, {"key512Base64", "AAAA===="}}, error("The parameter is incorrect.")},
    };
    for (const Case& c : cases) EXPECT_EQ(plugin.map(c.method, c.arguments), c.reply) << c.method << toDebugString(c.arguments);
}

TEST_F(StringKeyEncryption, WrongKeysAndChangedPartsAreNotAuthentic)
{
    const std::string text = knownAnswer("formatK001OfAbc");
    const std::string goodKey = knownAnswer("stringKey");
    // Decodes one part, changes its bytes and puts it back. The byte count stays the same, so the
    // other parts keep their positions. With npos there is no tail to append, and position + count
    // would wrap: 79 + npos is 78.
    const auto withPart = [&](std::size_t position, std::size_t count, const std::function<void(Bytes&)>& change) {
        Bytes bytes = base64Decode(text.substr(position, count));
        change(bytes);
        return text.substr(0, position) + base64Encode(bytes) + (count == std::string::npos ? "" : text.substr(position + count));
    };
    EXPECT_EQ(decrypt(text, key(64, 1)), notAuthentic());
    // One flipped bit in the MAC, in the IV or in the ciphertext is enough to be refused.
    EXPECT_EQ(decrypt(withPart(11, 44, [](Bytes& mac) { mac[0] ^= 1; }), goodKey), notAuthentic());
    EXPECT_EQ(decrypt(withPart(55, 24, [](Bytes& iv) { iv[15] ^= 1; }), goodKey), notAuthentic());
    EXPECT_EQ(decrypt(withPart(79, std::string::npos, [](Bytes& cipher) { cipher[3] ^= 1; }), goodKey), notAuthentic());
    // A MAC part of 44 characters that decodes to 31 bytes.
    const std::string shortMac = base64Encode(Bytes(31, 0));
    // Base64 pads to groups of four characters, so 31 and 32 bytes both take 44. The later parts
    // stay in place and the MAC's own length is what differs.
    ASSERT_EQ(shortMac.size(), 44u);
    EXPECT_EQ(decrypt(text.substr(0, 11) + shortMac + text.substr(55), goodKey), notAuthentic());
}

// substr accepts a start equal to the length but throws beyond it. Lengths 1 and 10 fail at the
// cut at 11, 54 at 55 and 78 at 79, while 79 leaves an empty last part. Ciphertext that is not
// Base64 gives an error, not a failed authentication.
TEST_F(StringKeyEncryption, CutByPosition)
{
    const std::string goodKey = knownAnswer("stringKey");
    const std::string text = knownAnswer("formatK001OfAbc");
    // Exactly 79 characters: an empty ciphertext, the MAC checked over the IV alone.
    EXPECT_EQ(decrypt(text.substr(0, 79), goodKey), notAuthentic());
    // Shorter: the text cannot be cut.
    for (std::size_t size : {1u, 10u, 54u, 78u})
        EXPECT_EQ(plugin.call("decryptStringWithKey", ChannelMap{{"encryptedMessage", text.substr(0, size)},
                                                                 {"key512Base64", goodKey}}),
                  failedHandler("invalid string position"))
            << size;
    // A ciphertext part that is not Base64.
    EXPECT_EQ(decrypt(text.substr(0, 79) + "***", goodKey), error("The parameter is incorrect."));
}

// An integer message, or a key given as raw bytes instead of Base64 text, fails the call instead
// of returning an error map.
TEST_F(StringKeyEncryption, WronglyTypedArgumentsFailTheHandler)
{
    EXPECT_EQ(plugin.call("encryptToStringWithKey", ChannelMap{{"message", 5}, {"key512Base64", key(64)}}),
              failedHandler("bad variant access"));
    EXPECT_EQ(plugin.call("decryptStringWithKey", ChannelMap{{"encryptedMessage", "x"}, {"key512Base64", Bytes{1}}}),
              failedHandler("bad variant access"));
}

}  // namespace
}  // namespace tessaly::plugin
