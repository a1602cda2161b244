#include "core/json_read.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "core/json_write.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

namespace bj = boost::json;

struct Folder {
    std::string id;
    std::optional<std::string> note;

    static Folder fromJson(const bj::object& object)
    {
        return {json::read<json::Text>(object, "id"),
                json::readOptional<json::Text>(object, "note")};
    }
    bj::object toJson() const
    {
        bj::object out;
        out["id"] = json::toValue(id);
        out["note"] = json::toValue(note);
        return out;
    }
    bool operator==(const Folder&) const = default;
};

std::string tagOf(const bj::value& value)
{
    return value.is_string() ? std::string(value.get_string()) : "?";
}

TEST(JsonRead, FailuresNameTheKeyAndTheTypes)
{
    struct Case {
        const char* json;
        std::function<void(const bj::object&)> read;
        const char* message;
        const char* key;
    };
    const Case cases[] = {
        {R"({})", [](auto& o) { json::read<json::Text>(o, "name"); },
         R"(Missing key "name": expected string)", "name"},
        {R"({"name":null})", [](auto& o) { json::read<json::Text>(o, "name"); },
         R"(Type mismatch for "name": expected string, got null)", "name"},
        {R"({"name":12})", [](auto& o) { json::read<json::Text>(o, "name"); },
         R"(Type mismatch for "name": expected string, got integer)", "name"},
        {R"({"b":"true"})", [](auto& o) { json::read<json::Boolean>(o, "b"); },
         R"(Type mismatch for "b": expected boolean, got string)", "b"},
        {R"({"d":3.0})", [](auto& o) { json::read<json::Integer>(o, "d"); },
         R"(Type mismatch for "d": expected integer, got real number)", "d"},
        {R"({"d":3e2})", [](auto& o) { json::read<json::Integer>(o, "d"); },
         R"(Type mismatch for "d": expected integer, got real number)", "d"},
        {R"({"d":"3"})", [](auto& o) { json::read<json::Integer>(o, "d"); },
         R"(Type mismatch for "d": expected integer, got string)", "d"},
        {R"({"d":18446744073709551615})", [](auto& o) { json::read<json::Integer>(o, "d"); },
         R"(Type mismatch for "d": expected integer, got integer out of range)", "d"},
        {R"({"i":"3"})", [](auto& o) { json::read<json::TruncatedInteger>(o, "i"); },
         R"(Type mismatch for "i": expected number, got string)", "i"},
        {R"({"i":1e300})", [](auto& o) { json::read<json::TruncatedInteger>(o, "i"); },
         R"(Type mismatch for "i": expected number, got number out of range)", "i"},
        {R"({"o":[]})", [](auto& o) { json::read<json::Object>(o, "o"); },
         R"(Type mismatch for "o": expected object, got array)", "o"},
        {R"({"a":{}})", [](auto& o) { json::read<json::Array>(o, "a"); },
         R"(Type mismatch for "a": expected array, got object)", "a"},
        {R"({"date":20240101})", [](auto& o) { json::read<json::Date>(o, "date"); },
         R"(Type mismatch for "date": expected string, got integer)", "date"},
        {R"({"note":false})", [](auto& o) { json::readOptional<json::Text>(o, "note"); },
         R"(Type mismatch for "note": expected string, got boolean)", "note"},
        {R"({"flag":1})", [](auto& o) { json::readOr<json::Boolean>(o, "flag", false); },
         R"(Type mismatch for "flag": expected boolean, got integer)", "flag"},
        {R"({"eventList":null})",
         [](auto& o) { json::readIfPresent<json::Object>(o, "eventList"); },
         R"(Type mismatch for "eventList": expected object, got null)", "eventList"},
        {R"({"urls":"a"})", [](auto& o) { json::read<json::ListOf<json::Text>>(o, "urls"); },
         R"(Type mismatch for "urls": expected array, got string)", "urls"},
        {R"({"urls":["a",1]})", [](auto& o) { json::read<json::ListOf<json::Text>>(o, "urls"); },
         R"(Type mismatch for "urls[1]": expected string, got integer)", "urls[1]"},
        {R"({"m":{"a":"x","b":null}})",
         [](auto& o) { json::read<json::MapOf<json::Text>>(o, "m"); },
         R"(Type mismatch for "m.b": expected string, got null)", "m.b"},
        {R"({"folders":[{"id":"1"},{"note":"n"}]})",
         [](auto& o) { json::read<json::ListOf<json::Record<Folder>>>(o, "folders"); },
         R"(Missing key "folders[1].id": expected string)", "folders[1].id"},
        {R"({"folders":[{"id":"1"},7]})",
         [](auto& o) { json::read<json::ListOf<json::Record<Folder>>>(o, "folders"); },
         R"(Type mismatch for "folders[1]": expected object, got integer)", "folders[1]"},
        {R"({"byId":{"x":{"id":"1","note":2}}})",
         [](auto& o) { json::read<json::MapOf<json::Record<Folder>>>(o, "byId"); },
         R"(Type mismatch for "byId.x.note": expected string, got integer)", "byId.x.note"},
        {R"({"grid":[[1],[2,"3"]]})",
         [](auto& o) { json::read<json::ListOf<json::ListOf<json::Integer>>>(o, "grid"); },
         R"(Type mismatch for "grid[1][1]": expected integer, got string)", "grid[1][1]"},
    };
    for (const auto& c : cases) {
        const bj::object object = json::parseObject(c.json);
        try {
            c.read(object);
            ADD_FAILURE() << "read: " << c.json;
        } catch (const JsonReadError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.json;
            EXPECT_EQ(error.key(), c.key) << c.json;
        }
    }
}

TEST(JsonRead, NumbersStrictOrTruncated)
{
    const bj::object o = json::parseObject(
        R"({"int":3,"neg":-3,"big":9007199254740993,"pos":3.7,"minus":-3.7,"half":-0.5,"exp":2e3})");
    EXPECT_EQ(json::read<json::Integer>(o, "int"), 3);
    EXPECT_EQ(json::read<json::Integer>(o, "neg"), -3);
    EXPECT_EQ(json::read<json::Integer>(o, "big"), 9007199254740993);
    EXPECT_EQ(json::read<json::TruncatedInteger>(o, "int"), 3);
    EXPECT_EQ(json::read<json::TruncatedInteger>(o, "pos"), 3);
    EXPECT_EQ(json::read<json::TruncatedInteger>(o, "minus"), -3);
    EXPECT_EQ(json::read<json::TruncatedInteger>(o, "half"), 0);
    EXPECT_EQ(json::read<json::TruncatedInteger>(o, "exp"), 2000);
    EXPECT_EQ(json::read<json::Number>(o, "int"), 3.0);
    EXPECT_EQ(json::read<json::Number>(o, "minus"), -3.7);
}

TEST(JsonRead, OptionalFieldsAndDefaults)
{
    const bj::object o = json::parseObject(R"({"text":"t","nothing":null,"flag":true})");
    EXPECT_EQ(json::readOptional<json::Text>(o, "text"), "t");
    EXPECT_EQ(json::readOptional<json::Text>(o, "nothing"), std::nullopt);
    EXPECT_EQ(json::readOptional<json::Text>(o, "missing"), std::nullopt);
    EXPECT_EQ(json::readOr<json::Boolean>(o, "nothing", false), false);
    EXPECT_EQ(json::readOr<json::Boolean>(o, "missing", false), false);
    EXPECT_EQ(json::readOr<json::Boolean>(o, "flag", false), true);
    EXPECT_EQ(json::readIfPresent<json::Text>(o, "missing"), std::nullopt);
    EXPECT_EQ(json::readIfPresent<json::Text>(o, "text"), "t");
    EXPECT_TRUE(json::read<json::Any>(o, "nothing").is_null());
}

TEST(JsonRead, ListsMapsAndRecordsKeepTheirOrder)
{
    const bj::object o = json::parseObject(
        R"({"urls":["b","a"],"empty":[],"map":{"z":"1","a":"2"},
            "folders":[{"id":"1","extra":true},{"id":"2","note":"n"}],
            "data":[{"k":1},{"k":{"deep":[1,2]}}]})");
    EXPECT_EQ(json::read<json::ListOf<json::Text>>(o, "urls"),
              (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(json::read<json::ListOf<json::Text>>(o, "empty").empty());
    const auto map = json::read<json::MapOf<json::Text>>(o, "map");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0], (std::pair<std::string, std::string>{"z", "1"}));
    EXPECT_EQ(map[1], (std::pair<std::string, std::string>{"a", "2"}));
    EXPECT_EQ(json::read<json::ListOf<json::Record<Folder>>>(o, "folders"),
              (std::vector<Folder>{{"1", std::nullopt}, {"2", "n"}}));
    const auto data = json::read<json::ListOf<json::Object>>(o, "data");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[1], json::parseObject(R"({"k":{"deep":[1,2]}})"));

    // A reader function over values or objects.
    using Tags = json::ListOf<json::Using<&tagOf>>;
    EXPECT_EQ(json::read<Tags>(json::parseObject(R"({"l":["x",1]})"), "l"),
              (std::vector<std::string>{"x", "?"}));
    using Ids = json::ListOf<json::Using<[](const bj::object& f) { return f.size(); }>>;
    EXPECT_EQ(json::read<Ids>(o, "folders"), (std::vector<std::size_t>{2, 2}));
}

TEST(JsonRead, DateFields)
{
    const bj::object o = json::parseObject(R"({"date":"2024-03-05T14:07:09.123Z","bad":"soon"})");
    EXPECT_EQ(json::read<json::Date>(o, "date"), DateTime::utc(2024, 3, 5, 14, 7, 9, 123));
    EXPECT_EQ(json::readOptional<json::Date>(o, "missing"), std::nullopt);
    try {
        json::read<json::Date>(o, "bad");
        ADD_FAILURE();
    } catch (const FormatException& error) {
        EXPECT_STREQ(error.what(), "Invalid date format\nsoon");
    }
}

TEST(JsonRead, ParseSeparatesSyntaxErrorsFromTypeErrorsAndNeverQuotesTheText)
{
    try {
        json::parse(R"({"password":"hunter2",)");
        ADD_FAILURE();
    } catch (const FormatException& error) {
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).rfind("Invalid JSON: ", 0), 0u) << error.what();
    }
    EXPECT_THROW(json::parse(""), FormatException);
    EXPECT_THROW(json::parse("{} {}"), FormatException);
    try {
        json::parseObject("[1]");
        ADD_FAILURE();
    } catch (const JsonReadError& error) {
        EXPECT_STREQ(error.what(), "Type mismatch: expected object, got array");
    }
    // Deeper than Boost's default limit of 32.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    EXPECT_NO_THROW(json::parse(deep));
}

TEST(JsonRead, LoneSurrogateEscapesReadAsTheReplacementCharacter)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* json;
        std::string text;
    } cases[] = {
        {R"(["\ud800"])", replacement},
        {R"(["\uDBFF!"])", replacement + "!"},
        {R"(["\udc00"])", replacement},
        {R"(["a\ud800\u0041"])", "a" + replacement + "A"},
        {R"(["\ud800\ud83d\ude00"])", replacement + "\xF0\x9F\x98\x80"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
        {R"(["\\ud800"])", "\\ud800"},
        {R"(["\ude00\ud83d"])", replacement + replacement},
    };
    for (const auto& c : cases) {
        const bj::value value = json::parse(c.json);
        EXPECT_EQ(std::string(value.as_array().at(0).as_string()), c.text) << c.json;
    }
    // The rest of the text is read as strictly as ever, with offsets into the caller's text.
    const auto failure = [](const char* json) -> std::string {
        try {
            json::parse(json);
        } catch (const FormatException& error) {
            return error.what();
        }
        return "read";
    };
    EXPECT_EQ(failure(R"(["\ud800",])"), failure(R"(["\u0041",])"));
    EXPECT_NE(failure(R"(["\ud800",])"), "read");
}

TEST(JsonRead, NumbersTooLargeForADoubleReadAsNullSoThatTheyStayWritable)
{
    testing::ScopedRecordingReporter reporter;
    const bj::value value = json::parse(
        R"({"a":1e999,"b":[-1e999,2.5,{"c":1E+400}],"d":1e-999,"e":)" + std::string(400, '9') +
        "}");
    EXPECT_EQ(json::serialize(value), R"({"a":null,"b":[null,2.5,{"c":null}],"d":0.0,"e":null})");
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].context, "json.parse");

    reporter->reports.clear();
    EXPECT_EQ(json::serialize(json::parse("[1.7976931348623157e308]")), "[1.7976931348623157e+308]");
    EXPECT_TRUE(reporter->reports.empty());
}

TEST(JsonRead, RealNumbersReadCorrectlyRoundedSoThatWritingAndReadingKeepsThem)
{
    for (const char* text : {"13e99", "0.1", "1e23", "8.98846567431158e307", "1.7976931348623157e308",
                             "2.2250738585072011e-308", "5e-324", "-0.0", "123456789012345678901234567890"}) {
        const bj::value read = json::parse(std::string("[") + text + "]");
        EXPECT_EQ(read.as_array().at(0).as_double(), std::strtod(text, nullptr)) << text;
        const std::string written = json::serialize(read);
        EXPECT_EQ(json::serialize(json::parse(written)), written) << text;
    }
}

TEST(JsonRead, RepairingTheEndKeepsTheLongestStartThatParses)
{
    const std::string stored = R"({"k":[1,"v"]})";
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> read;  // as written back; nullopt: nothing
        bool repaired;
    } cases[] = {
        {"whole", stored, stored, false},
        {"a tail of NUL bytes", stored + std::string(100000, '\0'), stored, true},
        {"blanks then junk", stored + " \n}}x", stored, true},
        {"cut", stored.substr(0, 9), std::nullopt, true},
        {"empty object then junk", std::string("{}\0\0", 4), std::nullopt, true},
        {"two characters", "{}", std::nullopt, false},
        {"empty", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        int repairs = 0;
        const auto read = json::parseObjectRepairingEnd(c.text, [&] { ++repairs; });
        EXPECT_EQ(read ? std::optional(json::serialize(*read)) : std::nullopt, c.read) << c.name;
        EXPECT_EQ(repairs, c.repaired ? 1 : 0) << c.name;
    }
    EXPECT_THROW(json::parseObjectRepairingEnd(std::string_view("[1,2]\n\0", 7), {}),
                 JsonReadError);
}

TEST(JsonRead, ErrorWithItsOwnMessageKeepsItWhenNested)
{
    const JsonReadError error("Invalid union type \"x\"!", "T", "TessalyEvent");
    EXPECT_STREQ(error.what(), "Invalid union type \"x\"!");
    EXPECT_EQ(error.key(), "T");
    EXPECT_EQ(error.className(), "TessalyEvent");

    const JsonReadError nested = error.nestedIn("[4]");
    EXPECT_STREQ(nested.what(), "Invalid union type \"x\"!");
    EXPECT_EQ(nested.key(), "[4].T");
    EXPECT_EQ(nested.className(), "TessalyEvent");
}

TEST(JsonWrite, CompactTextWithTheCallersKeyOrder)
{
    const std::optional<std::string> none;
    const std::optional<std::int64_t> digits = 6;
    bj::object out;
    out["id"] = json::toValue("a\"b");
    out["date"] = json::toValue(DateTime::utc(2024, 3, 5, 14, 7, 9, 123, 456));
    out["note"] = json::toValue(none);
    out["digits"] = json::toValue(digits);
    out["urls"] = json::toValue(std::vector<std::string>{"x", "y"});
    out["ok"] = json::toValue(true);
    out["map"] = json::toValue(std::vector<std::pair<std::string, int>>{{"z", 1}, {"a", 2}});
    out["folders"] = json::toValue(std::vector<Folder>{{"1", std::nullopt}});
    out["ratio"] = json::toValue(0.5);
    EXPECT_EQ(json::serialize(out),
              R"({"id":"a\"b","date":"2024-03-05T14:07:09.123456Z","note":null,"digits":6,)"
              R"("urls":["x","y"],"ok":true,"map":{"z":1,"a":2},"folders":[{"id":"1","note":null}],)"
              R"("ratio":0.5})");
}

TEST(JsonWrite, RealNumbersAndEscapesAsTheOriginalWroteThem)
{
    struct Case {
        bj::value value;
        const char* text;
    };
    const Case cases[] = {
        {60.0, "60.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.2345e300, "1.2345e+300"},
        {5e-324, "5e-324"},
        {std::int64_t(-9007199254740993), "-9007199254740993"},
        {std::uint64_t(18446744073709551615u), "18446744073709551615"},
        {"\"/\\ é\x7f\x01\x1f\b\f\n\r\t", R"("\"/\\ é\u0001\u001f\b\f\n\r\t")"},
        {bj::array{}, "[]"},
        {bj::object{}, "{}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::serialize(c.value), c.text);
        EXPECT_EQ(json::parse(c.text), c.value) << c.text;
    }
    EXPECT_THROW(json::serialize(bj::value(HUGE_VAL)), std::invalid_argument);
}

// Texts are escaped sixteen or eight bytes at a time, their last bytes in a group overlapping the
// one before: every character that needs an escape, and every other ASCII one, at each place of
// texts around those group sizes, gives the same text as Boost.JSON's writer, as a value and as
// a key.
TEST(JsonWrite, TextsEscapedExactlyAsBoostJsonWritesThem)
{
    std::vector<std::string> texts = {
        "",
        "\"",
        "\\",
        std::string(1, '\0'),
        "\"\"\\\\",
        "line\r\nnext\ttab\bback\fform",
        "\xe2\x80\xa8 and \xe2\x80\xa9",
        "caf\xc3\xa9 \xf0\x9f\x94\x91 \xe6\x97\xa5\xe6\x9c\xac",
        "\xc3\xa9\x1f\xc3\xa9\x01\xf0\x9f\x94\x91\"\xf0\x9f\x94\x91\\",
        "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f",
        "        !#$%&'()*+,-./ ~}|{",
        std::string(100000, 'x'),
        std::string(100000, 'x') + "\n",
        "\n" + std::string(100000, 'x'),
    };
    for (int c = 0; c < 0x80; ++c) {
        for (std::size_t length : {6, 7, 8, 9, 14, 15, 16, 17, 23, 24, 25, 31, 32, 33, 40}) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text(length, 'a');
                text.insert(at, 1, static_cast<char>(c));
                texts.push_back(std::move(text));
            }
        }
        texts.push_back(std::string(16, static_cast<char>(c)));
        // Two escapes, the second in the last group only.
        texts.push_back("a" + std::string(1, static_cast<char>(c)) + std::string(18, 'b') + "\n" + "\"");
        texts.push_back("a" + std::string(1, static_cast<char>(c)) + std::string(9, 'b') + "\t");
    }
    for (const std::string& text : texts) {
        const bj::string_view view(text.data(), text.size());
        const bj::value value(view);
        EXPECT_EQ(json::serialize(value), bj::serialize(value)) << text.substr(0, 40);
        const bj::object keyed{{view, view}};
        EXPECT_EQ(json::serialize(keyed), bj::serialize(keyed)) << text.substr(0, 40);
        // The same text added to one being written.
        std::string written = "[1,";
        json::appendString(written, text);
        EXPECT_EQ(written, "[1," + bj::serialize(value)) << text.substr(0, 40);
    }
}

// Boost.JSON's own forms, whatever the size: within one slice of the writer, across slices and
// across the text's growth.
TEST(JsonWrite, TheBoostFormIsBoostJsonsTextAtEverySize)
{
    std::vector<bj::value> values = {
        bj::value(nullptr), bj::value(60.0), bj::value(0.5), bj::value(1e-7), bj::value(1e21), bj::value(-0.0),
        bj::value(std::int64_t{-42}), bj::value(std::uint64_t{18446744073709551615ULL}), bj::value(true),
        bj::value(bj::array{}), bj::value(bj::object{}),
    };
    for (const std::size_t length : {std::size_t{4094}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                                     std::size_t{8191}, std::size_t{100000}}) {
        values.emplace_back(bj::string(std::string(length, 'x')));
        bj::object record{{"note", std::string(length / 2, '\n')}, {"rate", 1.25}, {"list", bj::array{1, 2.5, "\"q\""}}};
        values.emplace_back(bj::array{record, record, std::string(length, 'y')});
    }
    for (const bj::value& value : values) {
        const std::string expected = bj::serialize(value);
        EXPECT_EQ(json::serializeAsBoost(value), expected) << expected.substr(0, 40) << " (" << expected.size() << " bytes)";
    }
}

TEST(JsonValue, DeepEqualityAndHashIgnoreKeyOrder)
{
    const bj::value a = json::parse(R"({"x":1,"y":{"p":[1,{"q":null,"r":"s"}],"t":true}})");
    const bj::value b = json::parse(R"({"y":{"t":true,"p":[1,{"r":"s","q":null}]},"x":1})");
    const bj::value swappedArray = json::parse(R"({"x":1,"y":{"p":[{"q":null,"r":"s"},1],"t":true}})");
    const bj::value otherValue = json::parse(R"({"x":1,"y":{"p":[1,{"q":null,"r":"S"}],"t":true}})");
    const std::hash<bj::value> hash;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hash(a), hash(b));
    EXPECT_NE(a, swappedArray);
    EXPECT_NE(a, otherValue);
    EXPECT_NE(hash(a), hash(otherValue));
}

}  // namespace
}  // namespace tessaly
