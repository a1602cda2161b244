/*
 * Checks how a credential filter is stored, how it is read back from incomplete data, and how a
 * change to one flag affects the others. Results are compared as strings of thirteen digits, one
 * per flag in stored order, so the column headings above the tables are the key to reading them.
 * The last test turns such a string into flags, passes them through applyFilterChanges with a set
 * of changes, and turns the outcome back into digits.
 */
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "state/credentials/credential_filter.h"

namespace tessaly::testing {
namespace {

// The flags in stored order as 0/1 digits, for compact comparisons.
std::string bits(const CredentialFilter& filter)
{
    std::string text;
    // A digit's position comes from the iteration order of the stored object, so moving a member
    // in toMap() shifts the columns of the expected strings.
    for (const auto& [key, value] : filter.toMap()) text += value.as_bool() ? '1' : '0';
    return text;
}

//                             hide unsh shar inet code weak vwea totp fold cred url logi note
constexpr const char* kNone = "0000000011100";

TEST(CredentialFilter, StoredFormHasTheThirteenFlagsInOrder)
{
    EXPECT_EQ(boost::json::serialize(CredentialFilter::none().toMap()),
              R"({"hideRootElements":false,"showUnsharedItems":false,"showSharedItems":false,)"
              R"("showInternetAccounts":false,"showSecureCodes":false,"showWeakPasswords":false,)"
              R"("showVeryWeakPasswords":false,"showAccountsWithTotp":false,)"
              R"("searchInFolderNames":true,"searchInCredentialNames":true,)"
              R"("searchInUrlOrigins":true,"searchInLogins":false,"searchInNotes":false})");
    EXPECT_EQ(bits(CredentialFilter::searchInAllFolders()), "0000000010000");
    // Each flag here is the opposite of its none() value. A member that fromMap dropped would fall
    // back to its default and show up as a wrong digit.
    const CredentialFilter all(CredentialFilter::Flags{true, true, true, true, true, true, true,
                                                       true, false, false, false, true, true});
    EXPECT_EQ(bits(CredentialFilter::fromMap(all.toMap())), "1111111100011");
}

TEST(CredentialFilter, MissingOrMistypedStoredMembersTakeTheirDefaults)
{
    const auto stored = boost::json::parse(
        R"({"hideRootElements":"yes","showSecureCodes":true,"searchInUrlOrigins":0,)"
        R"("searchInNotes":null,"searchInLogins":true,"unknown":true})");
    // The string "yes", the number 0 and the null are not converted but replaced by defaults, so
    // searchInUrlOrigins stays 1 although 0 was stored. The two real booleans are taken over, and
    // the unknown member has no effect.
    EXPECT_EQ(bits(CredentialFilter::fromMap(stored.as_object())), "0000100011110");
    EXPECT_EQ(bits(CredentialFilter::fromMap({})), kNone);
}

TEST(CredentialFilter, HasFiltersWhenAShowFlagIsSetOrASearchFlagMoved)
{
    EXPECT_FALSE(CredentialFilter::none().hasFilters());
    EXPECT_TRUE(CredentialFilter::searchInAllFolders().hasFilters());
    EXPECT_TRUE(CredentialFilter({.hideRootElements = true}).hasFilters());
    EXPECT_TRUE(CredentialFilter({.showAccountsWithTotp = true}).hasFilters());
    // Folder names are searched by default, so switching that off counts as a filter, just as
    // switching on the notes search does.
    EXPECT_TRUE(CredentialFilter({.searchInFolderNames = false}).hasFilters());
    EXPECT_TRUE(CredentialFilter({.searchInNotes = true}).hasFilters());
}

// Accounts and secure codes exclude each other, and the two weak flags and the one-time password
// flag need accounts. From 0001010111100, switching codes on clears accounts, weak and one-time
// passwords, which leaves 0000100011100. Shared and unshared also exclude each other, unless one
// change passes both.
TEST(CredentialFilter, ChangesKeepKindsAndStrengthsConsistent)
{
    // The current and expected strings use the digit order of bits(). A member left out of changes
    // means "leave as it is", which differs from passing false.
    struct Case {
        const char* name;
        const char* current;
        CredentialFilterChanges changes;
        const char* expected;
    };
    //                                    hide unsh shar inet code weak vwea totp fold cred url logi note
    const std::vector<Case> cases = {
        {"weak selects accounts, deselects codes", "0000100011100",
         {.showWeakPasswords = true}, "0001010011100"},
        {"very weak too", "0000100011100", {.showVeryWeakPasswords = true}, "0001001011100"},
        {"codes clear weak, one-time passwords and accounts", "0001010111100",
         {.showSecureCodes = true}, "0000100011100"},
        {"no accounts clears what needs accounts", "0001111111100",
         {.showInternetAccounts = false}, "0000000011100"},
        {"accounts deselect codes", "0000100011100", {.showInternetAccounts = true},
         "0001000011100"},
        {"one-time passwords select accounts", "0000100011100",
         {.showAccountsWithTotp = true}, "0001000111100"},
        {"weak off keeps the rest", "0001011011100", {.showWeakPasswords = false},
         "0001001011100"},
        {"shared clears unshared", "0100000011100", {.showSharedItems = true}, "0010000011100"},
        {"unshared clears shared", "0010000011100", {.showUnsharedItems = true},
         "0100000011100"},
        {"both passed are kept", "0000000011100",
         {.showUnsharedItems = true, .showSharedItems = true}, "0110000011100"},
        {"a search flag alone", kNone, {.searchInLogins = true}, "0000000011110"},
        {"hide root and search flags", "0000000011100",
         {.hideRootElements = true, .searchInFolderNames = false, .searchInUrlOrigins = false},
         "1000000001000"},
        {"nothing passed changes nothing", "1011001010101", {}, "1011001010101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CredentialFilter::Flags flags;
        // The pointers must follow the same order as bits(), or a row would start from other flags
        // than its string shows.
        bool* fields[] = {&flags.hideRootElements,       &flags.showUnsharedItems,
                          &flags.showSharedItems,        &flags.showInternetAccounts,
                          &flags.showSecureCodes,        &flags.showWeakPasswords,
                          &flags.showVeryWeakPasswords,  &flags.showAccountsWithTotp,
                          &flags.searchInFolderNames,    &flags.searchInCredentialNames,
                          &flags.searchInUrlOrigins,     &flags.searchInLogins,
                          &flags.searchInNotes};
        for (int i = 0; i < 13; ++i) *fields[i] = c.current[i] == '1';
        const CredentialFilter changed = applyFilterChanges(CredentialFilter(flags), c.changes);
        EXPECT_EQ(bits(changed), c.expected);
    }
    EXPECT_TRUE(applyFilterChanges(CredentialFilter::none(), {.searchInLogins = true}).hasFilters());
}

}  // namespace
}  // namespace tessaly::testing
