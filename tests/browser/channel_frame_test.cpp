#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/server/channel_frame.h"
#include "core/json_write.h"

namespace tessaly::testing {
namespace {

// What the frame stood for before the payload was written apart: its fields with the payload
// added last, as compact JSON.
std::string expectedJson(boost::json::object fields, std::string_view key, const std::string& payload)
{
    fields[key] = payload;
    return json::serialize(fields);
}

TEST(ChannelFrameTest, ThePayloadIsWrittenAsTheLastFieldOfTheCompactJson)
{
    struct Case {
        const char* what;
        std::string payload;
    };
    const std::vector<Case> cases = {
        {"an encrypted text", "formatK002-$bm9uY2U=$c2VhbGVkIHRleHQgb2YgYW55IGxlbmd0aCArLz0="},
        {"empty", ""},
        {"shorter than a word", "ab"},
        {"a quote past the first word", "abcdefghij\"klm"},
        {"a backslash in the last bytes", "abcdefgh\\"},
        {"control characters", std::string("line\nnext\ttab\x01", 14) + std::string(1, '\0') + "end"},
        {"non-ASCII", "caf\xc3\xa9 \xe2\x82\xac and more words"},
        {"the highest ASCII", "~~~~~~~~\x7f"},
    };
    // The fields before the payload: plain, and with a text that is not ASCII.
    std::vector<boost::json::object> fieldSets(2);
    fieldSets[0]["requestId"] = 42;
    fieldSets[1]["requestId"] = 42;
    fieldSets[1]["note"] = "\xc3\x89chec \"total\"";
    for (const boost::json::object& fields : fieldSets) {
        for (const Case& test : cases) {
            ChannelFrame frame(fields);
            frame.sealedKey = "encryptedResponse";
            frame.sealed = test.payload;
            const std::string expected = expectedJson(fields, "encryptedResponse", test.payload);
            EXPECT_EQ(channelFrameJson(frame), expected) << test.what;
            EXPECT_EQ(channelFrameText(frame).toStdString(), expected) << test.what;
        }
    }
}

TEST(ChannelFrameTest, FramesWithoutPayloadOrFieldsAreTheirCompactJson)
{
    boost::json::object fields;
    fields["requestId"] = 7;
    fields["error"] = "Échec \"total\"";
    EXPECT_EQ(channelFrameJson(ChannelFrame(fields)), json::serialize(fields));
    EXPECT_EQ(channelFrameText(ChannelFrame(fields)).toStdString(), json::serialize(fields));

    ChannelFrame pushed;
    pushed.sealedKey = "encryptedMessage";
    pushed.sealed = "formatK002-$abc";
    EXPECT_EQ(channelFrameJson(pushed), R"({"encryptedMessage":"formatK002-$abc"})");
}

}  // namespace
}  // namespace tessaly::testing
