// The offline copy's file text: the same bytes as the copy's JSON tree written by boost::json,
// written without the tree.
#include <string>

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "model/pro/raw_pro_vault_offline_cache_content.h"
#include "support/allocation_count.h"

namespace tessaly {
namespace {

ProSharedVaultRemoteData sharedVault(std::int64_t id, std::string name)
{
    return {id, std::move(name), AccessLevel::ReaderAccess, "formatK002-n-d", "sealed", "2024-05-06 07:08:09.1+00"};
}

TEST(RawProVaultOfflineCacheContent, TextIsTheTreeWrittenByBoost)
{
    // Every character that takes an escape, and some that do not.
    std::string awkward = "\"\\/\x7f é\u2028";
    for (char c = 0; c < 0x20; ++c) awkward += c;
    const struct Case {
        const char* name;
        RawProVaultOfflineCacheContent copy;
    } cases[] = {
        {"bare", {"formatP003-a-b-c-d-***-**-n-sealed", {}, "stamp", false, std::nullopt, std::nullopt}},
        {"exportable, with unsent events", {"formatP003-x", {}, "stamp", true, "formatP003-events", std::nullopt}},
        {"shared vaults", {"d", {sharedVault(1, "One"), sharedVault(-9'000'000'000, "Two")}, "", false, std::nullopt,
                           std::nullopt}},
        {"shared vaults' unsent events only", {"d", {sharedVault(1, "One")}, "s", false, std::nullopt, "formatP003-sv"}},
        {"texts to escape", {awkward, {sharedVault(3, awkward)}, awkward, true, awkward, awkward}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.copy.toJsonString(), boost::json::serialize(c.copy.toJson()));
        EXPECT_EQ(RawProVaultOfflineCacheContent::fromJsonString(c.copy.toJsonString()), c.copy);
    }
}

// A vault's copy is tens of megabytes: its text is the one block written, not a tree of it and a
// text grown by doubling.
TEST(RawProVaultOfflineCacheContent, TextOfALargeCopyIsWrittenInOneBlockOfItsSize)
{
    const RawProVaultOfflineCacheContent copy{std::string(4 << 20, 'v'), {sharedVault(2, "Team")}, "stamp", true,
                                              std::string(2 << 20, 'e'), std::string(1 << 20, 's')};
    const testing::AllocationCount count;
    const std::string text = copy.toJsonString();
    // Beside the text only the small shared vault's record, written from its few values.
    EXPECT_LT(count.bytes(), text.size() + (64 << 10)) << "the text is " << text.size() << " bytes";
}

}  // namespace
}  // namespace tessaly
