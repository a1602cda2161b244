/*
 * Merges pairs of JSON objects with rawProVaultContentMergeMaps and compares the outcome as text.
 * The parameterized test parses both texts of a table entry, merges them, and then checks that
 * neither input was changed. A separate test edits a nested value of a merged object to prove that
 * it is a deep copy.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/pro/raw_pro_vault_content_merge_maps.h"

namespace tessaly {
namespace {

// The last three are JSON texts. `name` becomes the end of the GoogleTest name, so it must be
// unique and free of spaces and hyphens.
struct MergeCase {
    const char* name;
    const char* lastRead;
    const char* fresh;
    const char* expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// MergeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ContentMerger : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ContentMerger, LaysTheFreshObjectOverTheLastRead)
{
    const MergeCase& c = GetParam();
    const boost::json::object lastRead = json::parseObject(c.lastRead);
    const boost::json::object fresh = json::parseObject(c.fresh);
    // Compared as text: the key order is part of the result.
    EXPECT_EQ(json::serialize(rawProVaultContentMergeMaps(lastRead, fresh)), c.expected);
    EXPECT_EQ(json::serialize(lastRead), json::serialize(json::parseObject(c.lastRead)));
    EXPECT_EQ(json::serialize(fresh), json::serialize(json::parseObject(c.fresh)));
}

// In unknownKeyKeepsItsPlace, "x" stays first, "lastElementIndex" goes from 3 to 5 in its old
// position, and the new "folderList" is appended.
INSTANTIATE_TEST_SUITE_P(
    Examples, ContentMerger,
    ::testing::Values(MergeCase{"emptyLastRead", "{}", R"({"b":1,"a":[2]})", R"({"b":1,"a":[2]})"},
                      MergeCase{"unknownKeyKeepsItsPlace", R"({"x":1,"lastElementIndex":3})",
                                R"({"lastElementIndex":5,"folderList":[]})",
                                R"({"x":1,"lastElementIndex":5,"folderList":[]})"},
                      MergeCase{"mapReplacedWhole", R"({"sharedVaultParentMap":{"12":"4"}})",
                                R"({"sharedVaultParentMap":{"13":"4"}})",
                                R"({"sharedVaultParentMap":{"13":"4"}})"},
                      MergeCase{"freshNullWins",
                                R"({"signingKeyPair":{"public":"p","private":"s"}})",
                                R"({"signingKeyPair":null})", R"({"signingKeyPair":null})"},
                      MergeCase{"nestedKeysNotMerged",
                                R"({"internetAccountList":[{"id":"1","old":true}]})",
                                R"({"internetAccountList":[{"id":"1"}]})",
                                R"({"internetAccountList":[{"id":"1"}]})"},
                      MergeCase{"lastReadNullKept", R"({"future":null,"a":1})", R"({"a":2})",
                                R"({"future":null,"a":2})"},
                      MergeCase{"realNumbersKeepTheirForm", R"({"ratio":60.0,"a":1})",
                                R"({"a":2,"b":0.5})", R"({"ratio":60.0,"a":2,"b":0.5})"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(ContentMergerCopies, ResultSharesNothingWithTheLastRead)
{
    boost::json::object lastRead = json::parseObject(R"({"future":{"k":[1]}})");
    boost::json::object merged = rawProVaultContentMergeMaps(lastRead, {});
    // The merged array becomes [1,2]; a shallow copy would show the 2 in `lastRead` too.
    merged["future"].as_object()["k"].as_array().push_back(2);
    EXPECT_EQ(json::serialize(lastRead), R"({"future":{"k":[1]}})");
}

}  // namespace
}  // namespace tessaly
