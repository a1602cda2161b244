/*
 * Pins how a RawProVaultContent is read from a JSON document and written back. Small builders
 * assemble the document as text; fromJson turns it into typed lists, optionals and lastReadJson,
 * and toJson or toJsonText writes these out again with known and unknown keys in their old places.
 * Reading also repairs: repeated identifiers are dropped or renumbered, and lastElementIndex is
 * raised to the highest identifier found, so that nextElementID hands out a free one. The last
 * three tests compare allocation counts on vaults of 20,000 accounts, with limits measured from
 * the text, tree or list at hand.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/pro/raw_pro_vault_content.h"
#include "support/allocation_count.h"

namespace tessaly {
namespace {

// A document with every required key; `more` adds keys it does not hold yet.
boost::json::object document(const std::string& more = "",
                             const std::string& lastElementIndex = "0")
{
    // Both arguments are spliced in as raw JSON text. `lastElementIndex` can therefore be "7.9" or
    // "-5", and `more` has to start with its own comma. Where `more` repeats a key such as
    // folderList, the text holds that key twice, and the tests count on the later value being the
    // one read.
    return json::parseObject(
        R"({"sharingKeyPair":{"public":"sp","private":"ss"},"lastElementIndex":)" +
        lastElementIndex +
        R"(,"devicePasswordBackupPublicKeyList":[],"creditCardList":[],"ibanList":[],)"
        R"("folderList":[],"secureCodeList":[],"internetAccountList":[],)"
        R"("connectorAccountList":[],"passwordHistory":[])" +
        more + "}");
}

// Code and note are fixed, so two results with the same id and name are equal in every field,
// while a different name makes a real conflict. The arguments are not escaped and must not contain
// quotes or backslashes.
std::string vaultCodeJson(const std::string& id, const std::string& name)
{
    return R"({"id":")" + id + R"(","parentID":"0_0","name":")" + name +
           R"(","code":"1234","note":null})";
}

// The id is put in as given, which lets callers pass forms such as "+12" or the unreadable "a1".
std::string folder(const std::string& id)
{
    return R"({"id":")" + id + R"(","name":"F","parentID":"0_0","isSharedVault":false})";
}

// The result starts with a comma, so several results can be joined with + and passed as the `more`
// of document(). The items are finished JSON texts; an empty vector gives an empty array.
std::string withList(const std::string& key, const std::vector<std::string>& items)
{
    std::string out = ",\"" + key + "\":[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + items[i];
    }
    return out + "]";
}

// Works on its own copy, so the caller's object stays as it was. A key already present keeps its
// place and gets the new value; an absent one is added at the end.
boost::json::object withReplaced(boost::json::object object, const std::string& key,
                                 const std::string& valueJson)
{
    object[key] = json::parse(valueJson);
    return object;
}

// A boost object iterates in insertion order, so comparing two results checks the order of the
// keys as well as their names.
std::vector<std::string> keysOf(const boost::json::object& object)
{
    std::vector<std::string> keys;
    for (const auto& entry : object) {
        keys.emplace_back(entry.key());
    }
    return keys;
}

TEST(RawProVaultContent, MissingTrashKeysReadEmptyAndAreAddedAfterTheOthers)
{
    // "future" is a key the content has no member for, and it goes in last. That makes it visible
    // below that keys added on writing come even after unknown ones.
    const boost::json::object input = withReplaced(document(), "future", R"({"x":[1,2]})");
    const RawProVaultContent content = RawProVaultContent::fromJson(input);
    EXPECT_TRUE(content.trashedFolderList.empty());
    EXPECT_TRUE(content.trashedInternetAccountList.empty());
    EXPECT_TRUE(content.trashedSecureCodeList.empty());
    // Reading adds nothing to the remembered document: the defaults for absent keys live in the
    // members until toJson writes them.
    EXPECT_EQ(keysOf(content.lastReadJson), keysOf(input));
    EXPECT_EQ(content.lastReadJson.at("future"), input.at("future"));

    const boost::json::object written = content.toJson();
    // The ten required keys and "future" keep the places they were read in; the six keys the input
    // lacked follow.
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{
                  "sharingKeyPair", "lastElementIndex", "devicePasswordBackupPublicKeyList",
                  "creditCardList", "ibanList", "folderList", "secureCodeList",
                  "internetAccountList", "connectorAccountList", "passwordHistory", "future",
                  "signingKeyPair", "shamirTrustedConfigFootprint", "trashedInternetAccountList",
                  "trashedSecureCodeList", "trashedFolderList", "sharedVaultParentMap"}));
    EXPECT_EQ(json::serialize(written.at("future")), R"({"x":[1,2]})");
    // An optional without a value is written as an explicit null, not left out.
    EXPECT_TRUE(written.at("signingKeyPair").is_null());
    EXPECT_TRUE(written.at("sharedVaultParentMap").is_null());
}

TEST(RawProVaultContent, SigningKeyPairNullOrAbsentReadsAsNone)
{
    const auto absent = RawProVaultContent::fromJson(document());
    const auto null =
        RawProVaultContent::fromJson(withReplaced(document(), "signingKeyPair", "null"));
    EXPECT_EQ(absent.signingKeyPair, std::nullopt);
    EXPECT_EQ(null.signingKeyPair, std::nullopt);
    EXPECT_TRUE(null.toJson().at("signingKeyPair").is_null());
    // A real pair is read as well, so that a reader which gave none for every input would not
    // pass.
    const auto present = RawProVaultContent::fromJson(
        withReplaced(document(), "signingKeyPair", R"({"public":"gp","private":"gs"})"));
    EXPECT_EQ(present.signingKeyPair, (Base64KeyPair{"gp", "gs"}));
}

TEST(RawProVaultContent, ReadingFailures)
{
    // Each value has the wrong JSON type for its key, either at the top or, as in "[1]" and
    // {"12":4}, one level down. The trash lists may be absent but not null, whereas signingKeyPair
    // may be null but not a string.
    const std::vector<std::pair<std::string, std::string>> typeErrors = {
        {"folderList", "null"},
        {"folderList", "{}"},
        {"folderList", "[1]"},
        {"trashedFolderList", "null"},
        {"trashedSecureCodeList", R"("x")"},
        {"sharingKeyPair", "null"},
        {"signingKeyPair", R"("k")"},
        {"shamirTrustedConfigFootprint", "3"},
        {"lastElementIndex", R"("3")"},
        {"sharedVaultParentMap", R"({"12":4})"},
    };
    for (const auto& [key, value] : typeErrors) {
        // Every round starts from a fresh document, so exactly one key is wrong at a time. The
        // streamed key and value tell which pair failed.
        EXPECT_THROW(RawProVaultContent::fromJson(withReplaced(document(), key, value)),
                     JsonReadError)
            << key << " " << value;
    }
    // An absent required key gives the same error as a wrong type, unlike the trash keys, which
    // read as empty.
    boost::json::object missing = document();
    missing.erase("passwordHistory");
    EXPECT_THROW(RawProVaultContent::fromJson(missing), JsonReadError);

    // Here the JSON types are right but the text inside cannot be understood: "a1" is not a number
    // and "never" is not a date. That is reported as a FormatException, not as a JsonReadError.
    EXPECT_THROW(RawProVaultContent::fromJson(document(withList("folderList", {folder("a1")}))),
                 FormatException);
    EXPECT_THROW(RawProVaultContent::fromJson(document(
                     withList("creditCardList", {R"({"id":"1","cardTitle":"t","cardNumber":"n",)"
                                                 R"("nameOnCard":"o","expiryDate":"never",)"
                                                 R"("postalCode":"p"})"}))),
                 FormatException);
}

TEST(RawProVaultContent, ReadsTheParentMapInOrder)
{
    // "13" stands before "12" on purpose: a map that sorted its keys would write them the other
    // way round and fail the text comparison below.
    const auto content = RawProVaultContent::fromJson(
        withReplaced(document(), "sharedVaultParentMap", R"({"13":"4","12":"0_0"})"));
    ASSERT_TRUE(content.sharedVaultParentMap);
    EXPECT_EQ(*content.sharedVaultParentMap, (OrderedTextMap{{"13", "4"}, {"12", "0_0"}}));
    EXPECT_EQ(json::serialize(content.toJson().at("sharedVaultParentMap")),
              R"({"13":"4","12":"0_0"})");
}

// One row of the counter table. `lastElementIndex` is the stored counter as JSON text, `lists`
// goes to document() as `more`, and `expected` is the counter after reading, one below the next
// identifier handed out.
struct CounterCase {
    const char* name;
    std::string lastElementIndex;
    std::string lists;
    std::int64_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CounterCase. A failure then shows the case's name instead of a dump of the struct's bytes.
void PrintTo(const CounterCase& c, std::ostream* out)
{
    *out << c.name;
}

class RawProVaultContentCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(RawProVaultContentCounter, StandsAboveEveryIdentifier)
{
    const CounterCase& c = GetParam();
    RawProVaultContent content =
        RawProVaultContent::fromJson(document(c.lists, c.lastElementIndex));
    // The counter is checked before nextElementID is called, because that call moves it on by one.
    EXPECT_EQ(content.lastElementIndex, c.expected);
    EXPECT_EQ(content.nextElementID(), std::to_string(c.expected + 1));
}

// A trashed code with a higher identifier than the live codes it is used with, so it alone decides
// the counter there.
const std::string kTrashedCode7 =
    R"({"id":"7","parentID":"0_0","name":"Old","code":"c","note":null,)"
    R"("deletedAt":"2024-01-01T00:00:00.000","isOneElementSharedVault":false})";

// The counter becomes the highest of zero, the stored value cut to an integer, and the live,
// trashed and history identifiers. So "-5" gives 0 and "7.9" gives 7; "+12" is read as 12 and
// beats a stored 2, while "-3" changes nothing. In the duplicate case the start is 9, the second
// code "3" takes 10, and the next identifier is 11. The names become parts of test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Examples, RawProVaultContentCounter,
    ::testing::Values(
        CounterCase{"noElement", "0", "", 0}, CounterCase{"negativeStored", "-5", "", 0},
        CounterCase{"truncatedStored", "7.9", "", 7},
        CounterCase{"storedAboveLive", "10",
                    withList("folderList", {folder("1"), folder("2")}) +
                        withList("secureCodeList", {vaultCodeJson("3", "a"), vaultCodeJson("4", "b")}),
                    10},
        CounterCase{
            "liveAboveStored", "2",
            withList("folderList", {folder("+12")}) + withList("secureCodeList", {vaultCodeJson("-3", "a")}),
            12},
        CounterCase{"trashedAboveLive", "4",
                    withList("secureCodeList", {vaultCodeJson("1", "a"), vaultCodeJson("4", "b")}) +
                        withList("trashedSecureCodeList", {kTrashedCode7}),
                    7},
        CounterCase{
            "historyAboveLive", "1",
            withList("passwordHistory",
                     {R"({"elementID":"9","password":"p","date":"2024-01-01T00:00:00.000"})"}),
            9},
        CounterCase{"duplicateCodeDrawsFromStored", "9",
                    withList("secureCodeList", {vaultCodeJson("3", "a"), vaultCodeJson("3", "b")}), 10}),
    [](const ::testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

TEST(RawProVaultContent, NewElementNeverTakesATrashedIdentifier)
{
    // Live "1" to "4", a trashed "7" and a stale stored counter: the first new identifier
    // must not be "5" when "5".."7" may be in use elsewhere in the document.
    RawProVaultContent content = RawProVaultContent::fromJson(
        document(withList("secureCodeList", {vaultCodeJson("1", "a"), vaultCodeJson("4", "b")}) +
                     withList("trashedSecureCodeList", {kTrashedCode7}),
                 "3"));
    // The highest of stored 3, live 4 and trashed 7 is 7, so the next identifier is 8.
    EXPECT_EQ(content.nextElementID(), "8");
}

TEST(RawProVaultContent, DuplicateIdentifiersAreRepaired)
{
    // The two codes agree in every field, so one is dropped. No fresh identifier is drawn and the
    // counter stays at 3.
    const auto same = RawProVaultContent::fromJson(
        document(withList("secureCodeList", {vaultCodeJson("3", "a"), vaultCodeJson("3", "a")}), "3"));
    EXPECT_EQ(same.secureCodeList.size(), 1u);
    EXPECT_EQ(same.lastElementIndex, 3);

    // The names differ, so both codes are kept: the first keeps "3" and the later one takes the
    // next free identifier. The counter stands at 9 before the repair, which gives "10".
    const auto different = RawProVaultContent::fromJson(
        document(withList("secureCodeList", {vaultCodeJson("3", "a"), vaultCodeJson("3", "b")}), "9"));
    ASSERT_EQ(different.secureCodeList.size(), 2u);
    EXPECT_EQ(different.secureCodeList[0].id, "3");
    EXPECT_EQ(different.secureCodeList[1].id, "10");
    EXPECT_EQ(different.secureCodeList[1].name, "b");

    // Secure codes are repaired first, so they draw the lower fresh identifiers.
    const std::string account =
        R"({"id":"2","parentID":"0_0","name":"N","urls":[],"login":"l","password":"p"})";
    const std::string otherAccount =
        R"({"id":"2","parentID":"0_0","name":"M","urls":[],"login":"l","password":"p"})";
    // The counter starts at 3, the highest of the stored value and the identifiers 3 and 2. The
    // second code then draws 4 and the second account 5, which leaves the counter at 5. Swapping
    // the two repairs would swap these identifiers.
    const auto both = RawProVaultContent::fromJson(
        document(withList("internetAccountList", {account, otherAccount}) +
                     withList("secureCodeList", {vaultCodeJson("3", "a"), vaultCodeJson("3", "b")}),
                 "3"));
    EXPECT_EQ(both.secureCodeList[1].id, "4");
    EXPECT_EQ(both.internetAccountList[1].id, "5");
    EXPECT_EQ(both.lastElementIndex, 5);
}

TEST(RawProVaultContent, EmptyWritesTheFreshDocument)
{
    // With no document read before, the keys come out in the writer's own order, with
    // signingKeyPair second. The parent map of a fresh content is an empty object, whereas one
    // read without that key is written as null.
    RawProVaultContent content =
        RawProVaultContent::empty("device-1", "bpk", {"sp", "ss"}, {"gp", "gs"});
    // The first identifier is 1, and drawing it is why the text below holds a lastElementIndex of
    // 1.
    EXPECT_EQ(content.nextElementID(), "1");
    EXPECT_EQ(
        json::serialize(content.toJson()),
        R"({"sharingKeyPair":{"public":"sp","private":"ss"},)"
        R"("signingKeyPair":{"public":"gp","private":"gs"},"shamirTrustedConfigFootprint":null,)"
        R"("lastElementIndex":1,"devicePasswordBackupPublicKeyList":[{"deviceId":"device-1",)"
        R"("publicKey":"bpk"}],"creditCardList":[],"ibanList":[],"folderList":[],)"
        R"("secureCodeList":[],"internetAccountList":[],"connectorAccountList":[],)"
        R"("passwordHistory":[],"trashedInternetAccountList":[],"trashedSecureCodeList":[],)"
        R"("trashedFolderList":[],"sharedVaultParentMap":{}})");
}

TEST(RawProVaultContent, AnUnknownKeyHoldingANumberBeyondADoubleStaysWritable)
{
    const RawProVaultContent content = RawProVaultContent::fromJson(
        document(R"(,"fromANewerVersion":{"limit":1e999,"names":["\udfff"]})"));
    const std::string written = json::serialize(content.toJson());
    // The number turns into null and the lone surrogate into U+FFFD, whose UTF-8 bytes are EF BF
    // BD. Those bytes stand in an ordinary literal between the raw ones, since raw literals do not
    // process escapes.
    EXPECT_NE(written.find(R"("fromANewerVersion":{"limit":null,"names":[")" "\xEF\xBF\xBD" R"("]})"),
              std::string::npos)
        << written;
}

TEST(RawProVaultContent, WrittenDocumentReadsBackEqual)
{
    RawProVaultContent content =
        RawProVaultContent::empty("device-1", "bpk", {"sp", "ss"}, {"gp", "gs"});
    // The order of these calls matters: the folder draws "1", which the account names as its
    // parent, and the account draws "2", which the history entry refers to.
    content.folderList.push_back({content.nextElementID(), "F", "0_0", false});
    content.internetAccountList.push_back({content.nextElementID(),
                                           "1",
                                           "Mail",
                                           {"https://mail.example"},
                                           "me",
                                           "pw",
                                           "n",
                                           TotpUrlDescriptor::fromSecret("JBSWY3DP")});
    content.passwordHistory.push_back({"2", "pw", DateTime::local(2024, 5, 6, 7, 8, 9, 10, 11)});
    content.trashedFolderList.push_back({"9", "Gone", "0_0", DateTime::utc(2024, 1, 2), false});
    content.shamirTrustedConfigFootprint = "fp";
    content.sharedVaultParentMap = OrderedTextMap{{"12", "1"}};

    const boost::json::object written = content.toJson();
    RawProVaultContent again = RawProVaultContent::fromJson(written);
    EXPECT_EQ(keysOf(again.lastReadJson), keysOf(written));
    // The built content was not read from a document, so the remembered one is cleared before the
    // two are compared as wholes.
    again.lastReadJson = {};
    // The trashed folder "9" lifts the counter.
    content.lastElementIndex = 9;
    EXPECT_EQ(again, content);
}

// A content with one element of each kind, as WrittenDocumentReadsBackEqual builds it.
RawProVaultContent contentOfEveryKind()
{
    // Folder, account and code draw "1", "2" and "3", and the history entry refers to the account.
    // The quotes, the newline, the control character, the empty URL and the absent note are there
    // to exercise escaping and nulls in the writer.
    RawProVaultContent content = RawProVaultContent::empty("device-1", "bpk", {"sp", "ss"}, {"gp", "gs"});
    content.folderList.push_back({content.nextElementID(), "F \"quoted\"", "0_0", false});
    content.internetAccountList.push_back({content.nextElementID(), "1", "Mail\n", {"https://mail.example", ""}, "me",
                                           "pw\x01", std::nullopt, TotpUrlDescriptor::fromSecret("JBSWY3DP")});
    content.secureCodeList.push_back({content.nextElementID(), "0_0", "Code", "1234", "n"});
    content.passwordHistory.push_back({"2", "pw", DateTime::local(2024, 5, 6, 7, 8, 9, 10, 11)});
    content.trashedFolderList.push_back({"9", "Gone", "0_0", DateTime::utc(2024, 1, 2), false});
    content.shamirTrustedConfigFootprint = "fp";
    content.sharedVaultParentMap = OrderedTextMap{{"12", "1"}};
    return content;
}

// The upload's text is written without a tree: byte for byte the tree's text as boost writes it,
// the keys read keeping their places and unknown keys (their numbers in boost's forms) kept.
TEST(RawProVaultContent, TextIsTheTreeWrittenByBoost)
{
    const RawProVaultContent built = contentOfEveryKind();
    // The known keys are shuffled between two unknown ones and several are left out, so the text
    // writer has to keep places, copy unknown values and append missing keys, all in one document.
    RawProVaultContent read = RawProVaultContent::fromJson(json::parseObject(
        R"({"future":{"ratio":60.0,"small":1e-7,"big":18446744073709551615,"list":[0.5,-3,true,null]},)"
        R"("lastElementIndex":4,"sharingKeyPair":{"public":"sp","private":"ss"},"creditCardList":[],)"
        R"("ibanList":[],"folderList":[],"secureCodeList":[],"internetAccountList":[],)"
        R"("devicePasswordBackupPublicKeyList":[],"connectorAccountList":[],"passwordHistory":[],"later":"é"})"));
    // The list is changed after reading, so the text has to take it from the member and not from
    // the remembered document.
    read.internetAccountList = built.internetAccountList;
    // A key put into lastReadJson after reading has to reach the text too.
    read.lastReadJson["lastUploadedEvents"] = boost::json::object{{"device-1", "event-9"}};
    // The cast gives both pointers the same type, without which the braced list could not be
    // deduced.
    for (const RawProVaultContent* content : {&built, static_cast<const RawProVaultContent*>(&read)}) {
        EXPECT_EQ(content->toJsonText(), json::serializeAsBoost(content->toJson()));
    }
    // Boost writes doubles in exponent form, so 60.0 becomes 6E1. Pinning it here catches a change
    // of number form that both writers might share.
    EXPECT_NE(read.toJsonText().find(R"({"future":{"ratio":6E1,)"), std::string::npos) << read.toJsonText();
}

// A vault of tens of thousands of accounts: its text is the one large block the writing holds.
TEST(RawProVaultContent, TextOfALargeVaultIsWrittenInOneBlockOfItsSize)
{
    RawProVaultContent content = contentOfEveryKind();
    // A copy, not a reference: the list grows below, and moving its elements would leave a
    // reference to the front dangling.
    const InternetAccountDTO account = content.internetAccountList.front();
    for (int i = 0; i < 20'000; ++i) {
        content.internetAccountList.push_back(account);
        // Each copy gets its own identifier, which the history entry added next refers to.
        content.internetAccountList.back().id = content.nextElementID();
        content.passwordHistory.push_back({content.internetAccountList.back().id, "pw", DateTime::utc(2024, 1, 2)});
    }
    // Counting starts once the content is built, so the peak covers the writing alone. The limit
    // is the text itself plus 64 KiB; a buffer that grew by reallocation would for a moment hold
    // its old and new blocks together and go over it.
    const testing::AllocationCount count;
    const std::string text = content.toJsonText();
    EXPECT_LT(count.peakBytes(), text.size() + 64 * 1024) << "the text is " << text.size() << " bytes";
}

// The document of a vault read from the server: its tree becomes the content's last read document
// and its lists are repaired where they lie, neither copied.
TEST(RawProVaultContent, ReadingALargeDocumentCopiesNeitherItsTreeNorItsLists)
{
    std::string accounts = "[";
    for (int i = 1; i <= 20'000; ++i) {
        accounts += (i > 1 ? R"(,{"id":")" : R"({"id":")") + std::to_string(i) +
                    R"(","parentID":"0_0","name":"n","urls":["u"],"login":"l","password":"p","note":null,"totpV2":null})";
    }
    // The stored counter equals the highest account identifier and no identifier repeats, so
    // reading has nothing to renumber.
    boost::json::object read = withReplaced(document("", "20000"), "internetAccountList", accounts + "]");
    // The yardstick is a real copy of the same tree, so the limit follows the size of boost's
    // nodes instead of a fixed number. The inner block frees the copy and ends its count before
    // the reading is measured.
    std::size_t treeBytes = 0;
    {
        const testing::AllocationCount count;
        const boost::json::object copy = read;
        treeBytes = count.bytes();
    }
    const testing::AllocationCount count;
    // The move hands the tree over, and `read` is not used again. What reading allocates includes
    // the typed accounts, so even these have to fit below the cost of one tree copy.
    const RawProVaultContent content = RawProVaultContent::fromJson(std::move(read));
    EXPECT_EQ(content.internetAccountList.size(), 20'000u);
    EXPECT_LT(count.bytes(), treeBytes) << "a copy of the tree takes " << treeBytes << " bytes";
}

// A content read from a large document holds the document's frame (its keys and the values it
// does not know) beside its lists, not the document again, and that frame writes the document back
// as it came. Nor are the document and the lists held whole side by side while it is read: each
// account's tree goes once read.
TEST(RawProVaultContent, ReadingALargeDocumentKeepsNoSecondCopyOfItsLists)
{
    std::string accounts = "[";
    for (int i = 1; i <= 20'000; ++i) {
        // Texts longer than a string holds in itself: each account's record has blocks of its own.
        accounts += (i > 1 ? R"(,{"id":")" : R"({"id":")") + std::to_string(i) +
                    R"(","parentID":"0_0","name":"a name too long to fit","urls":["https://example.org/login"],)"
                    R"("login":"someone@example.org","password":"a password too long to fit","note":null,"totpV2":null})";
    }
    // Every key the writer knows is present, the counter already matches the highest identifier,
    // and the unknown values hold no floating-point number that would change its form. Writing
    // therefore has nothing to add or alter, and the last check can ask for the same text.
    const std::string text = R"({"future":{"n":-3,"list":[true,null,"x",{}]},)"
                             R"("sharingKeyPair":{"public":"sp","private":"ss"},"lastElementIndex":20000,)"
                             R"("devicePasswordBackupPublicKeyList":[],"creditCardList":[],"ibanList":[],)"
                             R"("folderList":[],"secureCodeList":[],"internetAccountList":)" +
                             accounts +
                             R"(],"connectorAccountList":[],"passwordHistory":[],"signingKeyPair":null,)"
                             R"("shamirTrustedConfigFootprint":null,"trashedInternetAccountList":[],)"
                             R"("trashedSecureCodeList":[],"trashedFolderList":[],"sharedVaultParentMap":{},"later":"é"})";
    boost::json::object tree = json::parseObject(text);
    std::size_t readingPeak = 0;
    // An optional lets the content be filled inside the counted block and still be there for the
    // checks after it.
    std::optional<RawProVaultContent> content;
    {
        // The tree exists before counting starts, so the peak shows what reading needs on top of
        // it.
        const testing::AllocationCount count;
        content = RawProVaultContent::fromJson(std::move(tree));
        readingPeak = count.peakBytes();
    }
    ASSERT_EQ(content->internetAccountList.size(), 20'000u);

    // Copying the list alone gives its cost: one block for the records plus the blocks of their
    // texts.
    std::size_t listBytes = 0;
    {
        const testing::AllocationCount count;
        const std::vector<InternetAccountDTO> list = content->internetAccountList;
        listBytes = count.bytes();
    }
    // Copying the whole content shows all it holds. Had lastReadJson kept the accounts as trees,
    // this would exceed the list's cost by far more than the 64 KiB allowed.
    std::size_t contentBytes = 0;
    {
        const testing::AllocationCount count;
        const RawProVaultContent copy = *content;
        contentBytes = count.bytes();
    }
    EXPECT_LT(contentBytes, listBytes + 64 * 1024) << "the list alone takes " << listBytes << " bytes";
    // While reading: the list's own block, but not the records' blocks all at once beside the trees
    // they were read from.
    const std::size_t listBlock = content->internetAccountList.size() * sizeof(InternetAccountDTO);
    // The limit is the list's block plus half of the records' own blocks. Reading meets it by
    // releasing each account's tree as it goes, so that the freed memory makes up for the new
    // texts.
    EXPECT_LT(readingPeak, listBlock + (listBytes - listBlock) / 2) << "the list takes " << listBytes << " bytes";
    // Although the remembered document no longer holds the accounts, its keys still mark the
    // places, and the lists are written back there from the members.
    EXPECT_EQ(content->toJsonText(), text);
}

}  // namespace
}  // namespace tessaly
