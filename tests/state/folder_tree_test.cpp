/*
 * Builds folder trees from small hand-made vaults and checks where folders and credentials end up,
 * what filters and searches remove, and which rows the flattened tree gives. A tree takes its
 * views from lists of folders and credentials, resolves each parent, and puts what can't be placed
 * below its shared vault's root or below the main root. Searching changes a built tree in place,
 * so a tree is built anew for each search. The tests of the natural order stand apart: they
 * compare the order used for names with a plain stable sort by the same comparison.
 */
#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/views/folder_for_display.h"
#include "state/credentials/credential_filter.h"
#include "state/folder_tree/folder_tree.h"
#include "state/text/natural_order.h"
#include "credential_views.h"
#include "state_fixture.h"
#include "support/recording_error_reporter.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Holds the four lists a tree is built from, so that a test fills only those it needs.
struct Vault {
    ViewList<FolderState> folders;
    ViewList<InternetAccountState> accounts;
    ViewList<SecureCodeState> codes;
    ViewList<ConnectorAccountState> connectors;

    // Gives a new tree at each call and leaves the lists unchanged, so one vault can serve many
    // filters and searches. The identifiers in the last argument are forced to the root.
    std::unique_ptr<FolderTree> build(const CredentialFilter& filter = CredentialFilter::none(),
                                      const std::unordered_set<std::string>& forced = {}) const
    {
        return buildFilteredFolderTree(connectors, filter, folders, accounts, codes, forced);
    }
};

// Collects the credentials of the whole subtree, in the tree's own order; folders are not
// included.
std::vector<std::string> ids(const FolderTree& tree)
{
    std::vector<std::string> found;
    for (const auto& credential : tree.allElementsWhere([](const auto&) { return true; })) {
        found.push_back(credential->id());
    }
    return found;
}

TEST(FolderTree, MissingParentsFallBackOnTheSharedVaultRootThenOnTheRoot)
{
    ScopedRecordingReporter reporter;
    Vault vault;
    vault.folders = {folder("f1", "0_0"), folder("sv1/0_0", "f1", "Shared", true),
                     folder("sv1/f9", "sv1/gone"), folder("f2", "gone")};
    vault.accounts = {account("sv1/e1", "sv1/gone"), account("e2", "gone"),
                      account("sv2/e3", "sv2/gone"), account("e4", "f1")};
    const auto tree = vault.build();
    // "sv1/e1" and "sv1/f9" name a missing parent, but their vault's root "sv1/0_0" exists and
    // takes them. There is no "sv2/0_0", so "sv2/e3" goes to the main root, as do "e2" and "f2",
    // which have no vault prefix.
    EXPECT_EQ(shape(*tree), "e2 sv2/e3 f1(e4 sv1/0_0(sv1/e1 sv1/f9())) f2()");
    // A missing parent is an ordinary case and is not reported, unlike a cycle.
    EXPECT_THAT(reporter->reports, IsEmpty());
    EXPECT_TRUE(tree->getFolder("sv1/f9")->inSharedVault());
    EXPECT_TRUE(tree->getFolder("sv1/0_0")->isSharedVault());
}

TEST(FolderTree, FoldersNamingEachOtherAsParentAreReportedAndHungBelowTheirVaultRoot)
{
    ScopedRecordingReporter reporter;
    Vault vault;
    vault.folders = {folder("a", "b", "Alpha"), folder("b", "a", ""), folder("sv1/0_0", "0_0"),
                     folder("sv1/x", "sv1/y"), folder("sv1/y", "sv1/x")};
    vault.accounts = {account("e1", "a")};
    const auto tree = vault.build();
    // Both folders of a cycle are detached from each other: "a" and "b" go to the main root,
    // "sv1/x" and "sv1/y" below "sv1/0_0". The account stays in "a". "b" comes first because its
    // name is empty.
    EXPECT_EQ(shape(*tree), "b() a(e1) sv1/0_0(sv1/x() sv1/y())");
    EXPECT_TRUE(tree->getFolder("a")->inCycle());
    EXPECT_TRUE(tree->getFolder("sv1/y")->inCycle());
    EXPECT_FALSE(tree->getFolder("sv1/0_0")->inCycle());
    std::vector<std::string> messages;
    for (const auto& report : reporter->reports) {
        EXPECT_EQ(report.context, "buildFilteredFolderTree");
        messages.push_back(report.message);
    }
    // Named by their identifiers, never by the user's names.
    EXPECT_THAT(messages, ElementsAre("FolderCycleException with folder a",
                                      "FolderCycleException with folder b",
                                      "FolderCycleException with folder sv1/x",
                                      "FolderCycleException with folder sv1/y"));
    // The first row is the root and the second is "b", so "a" is at index 2. The cast to a
    // reference throws if that row is not a folder.
    std::vector<CredentialElementWithDepthAndFoldState> rows;
    tree->reduceToFlatFoldersList(rows, 0);
    const auto& folderA = dynamic_cast<const FolderForDisplay&>(rows.at(2).element());
    EXPECT_EQ(folderA.id(), "a");
    EXPECT_TRUE(folderA.hasCycle());
}

// A shared vault's root folder whose parent is unknown falls back on its own identifier; and a
// fallback can close a loop that no parent link shows. Either would hang a folder below itself
// and every walk over the tree would run forever: such a folder goes to the root.
TEST(FolderTree, AFolderIsNeverAttachedBelowItself)
{
    ScopedRecordingReporter reporter;
    Vault orphanRoot;
    orphanRoot.folders = {folder("sv1/0_0", "gone", "Shared", true), folder("sv1/f", "sv1/0_0")};
    orphanRoot.accounts = {account("sv1/e", "sv1/f")};
    const auto first = orphanRoot.build();
    // The parent "gone" is missing, and the fallback for the prefix "sv1" would be this very
    // folder, so it goes to the main root with its content.
    EXPECT_EQ(shape(*first), "sv1/0_0(sv1/f(sv1/e))");
    EXPECT_THAT(describeRows(first->getFlatListOfFoldersAndItems({})),
                ElementsAre("0:sv1/0_0:U", "1:sv1/f:U", "2:sv1/e:U"));

    Vault closedByFallback;
    closedByFallback.folders = {folder("sv1/0_0", "sv1/x", "Shared", true),
                                folder("sv1/x", "sv1/missing")};
    // "sv1/x" has a missing parent and falls back on "sv1/0_0", which already names "sv1/x" as its
    // parent. The loop is cut by moving "sv1/x" to the root and keeping "sv1/0_0" below it.
    const auto second = closedByFallback.build();
    EXPECT_EQ(shape(*second), "sv1/x(sv1/0_0())");
    EXPECT_EQ(second->elementCount(), 0);
    EXPECT_EQ(second->allSubFolderIds(), (std::vector<std::string>{"sv1/x", "sv1/0_0"}));
    // No two folders name each other as parent here, so nothing counts as a cycle to report.
    EXPECT_THAT(reporter->reports, IsEmpty());
}

TEST(FolderTree, ALaterFolderWithTheSameIdentifierReplacesTheEarlierOne)
{
    Vault vault;
    // The later "f1" wins with both its name and its parent, so it sits in "f2". A folder that
    // uses the root's identifier is left out: the root keeps its own name, and "e1" still lands
    // there.
    vault.folders = {folder("f1", "0_0", "Old"), folder("f2", "0_0"), folder("f1", "f2", "New"),
                     folder("0_0", "f2", "Not the root")};
    vault.accounts = {account("e1", "0_0")};
    const auto tree = vault.build();
    EXPECT_EQ(shape(*tree), "e1 f2(f1())");
    EXPECT_EQ(tree->getFolder("f1")->name(), "New");
    EXPECT_EQ(tree->name(), rootFolderName());
}

TEST(FolderTree, FilterGatesKeepTheRightCredentials)
{
    Vault vault;
    vault.folders = {folder("f", "0_0"), folder("sv1/0_0", "0_0", "Shared", true)};
    // Without a strength the account gets no password either, which gives a case that belongs to
    // none of the strength filters.
    const auto rated = [](std::string id, std::string parent, std::optional<AggStrength> agg,
                          bool withTotp = false) {
        return account(InternetAccountState::Fields{
            .id = id,
            .name = id,
            .parentID = std::move(parent),
            .password = agg ? "secret" : "",
            .totp = withTotp ? std::optional(TotpUrlDescriptor::fromSecret("JBSWY3DP"))
                             : std::nullopt,
            .strength = agg ? std::optional(strengthOf(*agg)) : std::nullopt});
    };
    vault.accounts = {rated("red", "f", AggStrength::red),
                      rated("orange", "f", AggStrength::orange),
                      rated("green", "0_0", AggStrength::green, true),
                      rated("nostrength", "f", std::nullopt),
                      rated("orphan", "gone", AggStrength::green),
                      rated("sv1/shared", "sv1/0_0", AggStrength::red, true)};
    vault.codes = {code("code", "f")};
    vault.connectors = {connector("partner", "f")};
    struct Case {
        const char* name;
        CredentialFilter::Flags flags;
        std::vector<std::string> expected;
    };
    // Hiding root elements goes by the parent an item names, not by where it ends up: "green"
    // names the root and goes, while "orphan" names a missing folder and stays. Asking for shared
    // and unshared items together leaves only what lies at the root, since "f" fails the test for
    // shared content and the shared vault the one for unshared. Partners' accounts pass the
    // strength filters but not the one for one-time passwords.
    const std::vector<Case> cases = {
        {"none", {},
         {"green", "orphan", "code", "nostrength", "orange", "partner", "red", "sv1/shared"}},
        {"hide root elements keeps orphans", {.hideRootElements = true},
         {"orphan", "code", "nostrength", "orange", "partner", "red", "sv1/shared"}},
        {"shared only", {.showSharedItems = true}, {"sv1/shared"}},
        {"unshared only", {.showUnsharedItems = true},
         {"green", "orphan", "code", "nostrength", "orange", "partner", "red"}},
        // Every credential passes, but each folder fails one of the two folder tests.
        {"shared and unshared", {.showUnsharedItems = true, .showSharedItems = true},
         {"green", "orphan"}},
        {"internet accounts with partners",
         {.showInternetAccounts = true},
         {"green", "orphan", "nostrength", "orange", "partner", "red", "sv1/shared"}},
        {"secure codes", {.showSecureCodes = true}, {"code"}},
        // Partners' accounts go with internet accounts; strength only sorts internet accounts.
        {"weak", {.showInternetAccounts = true, .showWeakPasswords = true},
         {"orange", "partner"}},
        {"very weak", {.showInternetAccounts = true, .showVeryWeakPasswords = true},
         {"red", "sv1/shared", "partner"}},
        {"weak and very weak",
         {.showInternetAccounts = true, .showWeakPasswords = true, .showVeryWeakPasswords = true},
         {"orange", "red", "sv1/shared", "partner"}},
        {"one-time passwords", {.showInternetAccounts = true, .showAccountsWithTotp = true},
         {"green", "sv1/shared"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(ids(*vault.build(CredentialFilter(c.flags))),
                    ::testing::UnorderedElementsAreArray(c.expected));
    }
}

TEST(FolderTree, FiltersRemoveEmptyFoldersAndNoFilterKeepsThemWithAPlaceholder)
{
    Vault vault;
    vault.folders = {folder("full", "0_0"), folder("empty", "0_0"), folder("inner", "empty")};
    vault.codes = {code("c", "full")};
    const auto unfiltered = vault.build();
    // "inner" is the folder that holds nothing, so the placeholder row goes below it, one level
    // deeper. "empty" holds a folder and gets none.
    EXPECT_EQ(shape(*unfiltered), "empty(inner()) full(c)");
    EXPECT_THAT(describeRows(unfiltered->getFlatListOfFoldersAndItems({})),
                ElementsAre("0:empty", "1:inner", "2:__empty__", "0:full:U", "1:c:U"));
    // This flag only changes where a search looks, yet it makes the filter differ from none, and
    // that is enough to remove the empty folders.
    const auto filtered = vault.build(CredentialFilter({.searchInLogins = true}));
    EXPECT_EQ(shape(*filtered), "full(c)");
    // The root always stays.
    Vault nothing;
    // The only folder is empty and is removed, which leaves a tree with no rows at all.
    nothing.folders = {folder("empty", "0_0")};
    const auto bare = nothing.build(CredentialFilter({.showSecureCodes = true}));
    EXPECT_EQ(shape(*bare), "");
    EXPECT_THAT(bare->getFlatListOfFoldersAndItems({}), IsEmpty());
}

TEST(FolderTree, SharedItemFiltersLookAtWhatAFolderHoldsWhenItIsAttached)
{
    Vault vault;
    vault.folders = {folder("mixed", "0_0"), folder("sv1/0_0", "mixed", "Shared", true),
                     folder("plain", "0_0")};
    vault.accounts = {account("sv1/e", "sv1/0_0"), account("e", "plain")};
    // Folders are attached in list order. "mixed" is examined before the shared vault is hung in
    // it, so it still looks empty, fails the test and takes the shared vault away with it.
    EXPECT_EQ(shape(*vault.build(CredentialFilter({.showSharedItems = true}))), "");
    // The same folders with the shared vault listed first: by the time "mixed" is examined it
    // already holds something shared and is kept.
    Vault ordered;
    ordered.folders = {folder("sv1/0_0", "mixed", "Shared", true), folder("mixed", "0_0"),
                       folder("plain", "0_0")};
    ordered.accounts = vault.accounts;
    EXPECT_EQ(shape(*ordered.build(CredentialFilter({.showSharedItems = true}))),
              "mixed(sv1/0_0(sv1/e))");
    // "mixed" holds only shared content now, so the opposite filter removes it and "plain"
    // remains.
    EXPECT_EQ(shape(*ordered.build(CredentialFilter({.showUnsharedItems = true}))), "plain(e)");
}

TEST(NaturalOrder, DigitRunsCompareByValue)
{
    struct Case {
        std::u16string a;
        std::u16string b;
    };
    // a < b
    const std::vector<Case> cases = {
        {u"a2", u"a10"}, {u"a9", u"a10"},   {u"a", u"a1"},     {u"1", u"a"},
        {u"x2y", u"x10"}, {u"b007", u"b8"}, {u"v1.2", u"v1.10"}, {u"z01", u"z001"},
        {u"e", u"\u00e9"},
    };
    // Each pair is compared both ways, so a comparison that always gave the same sign would fail.
    // In the pairs, "b007" comes before "b8" because 7 is less than 8, and "z01" before "z001"
    // because the values are equal and the shorter run of zeros goes first.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(naturalCompare(cases[i].a, cases[i].b) < 0);
        EXPECT_TRUE(naturalCompare(cases[i].b, cases[i].a) > 0);
    }
    EXPECT_TRUE(naturalCompare(u"same10", u"same10") == 0);
    EXPECT_TRUE(naturalNameLess("Account 9", "account 10"));
    // Case is ignored beyond ASCII too: the two names count as equal, so neither is less.
    EXPECT_FALSE(naturalNameLess("ÉCOLE", "école"));
}

TEST(NaturalOrder, NameOrderSortsLikeTheComparisonAndKeepsEqualNamesInPlace)
{
    // Equal names under case folding ("b", "B"), non-ASCII letters, digit runs, empty names.
    const std::vector<std::string> names = {"b",     "Item10", "item2", "",      "B",   "École",
                                            "ecole", "a",      "ÉCOLE", "item02", "z1", "Item2"};
    // Gives positions in the list, not names: the first entry is the index of the name that comes
    // first.
    const std::vector<std::size_t> order =
        naturalNameOrder(names.size(), [&names](std::size_t i) -> std::string_view { return names[i]; });
    std::vector<std::size_t> expected(names.size());
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    std::stable_sort(expected.begin(), expected.end(),
                     [&names](std::size_t a, std::size_t b) { return naturalNameLess(names[a], names[b]); });
    EXPECT_EQ(order, expected);
    // Spelled out as well, since the list above uses the same comparison and would share its
    // mistakes. It reads "", "a", "b", "B", "ecole", "item2", "Item2", "item02", "Item10", "z1",
    // "École", "ÉCOLE"; "b" stays before "B" because the names are equal and index 0 precedes 4.
    EXPECT_EQ(order, (std::vector<std::size_t>{3, 7, 0, 4, 6, 2, 11, 9, 1, 10, 5, 8}));
    EXPECT_TRUE(naturalNameOrder(0, [](std::size_t) { return std::string_view(); }).empty());
}

// The order to measure against. The sort must be stable, because equal names have to keep their
// places and an ordinary sort could swap them.
std::vector<std::size_t> referenceNameOrder(const std::vector<std::string>& names)
{
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&names](std::size_t a, std::size_t b) { return naturalNameLess(names[a], names[b]); });
    return order;
}

std::vector<std::size_t> nameOrderOf(const std::vector<std::string>& names)
{
    // The return type is needed: without it the lambda would return a copy of the string, and a
    // view of that copy would dangle.
    return naturalNameOrder(names.size(), [&names](std::size_t i) -> std::string_view { return names[i]; });
}

// Names that differ only after a long shared beginning, or at a digit, a control character or a
// non-ASCII letter, near the sixteenth character or far from it.
TEST(NaturalOrder, NameOrderAgreesWithTheComparisonWhereLongNamesDiffer)
{
    using namespace std::string_literals;
    // "transport abcdef" has sixteen characters and "transport abcde" fifteen, so many pairs first
    // differ at the sixteenth or just after it. The "s" suffix keeps the zero character inside the
    // string, where a plain literal would end. "transport abcde" is listed twice to check that
    // equal names keep their order.
    const std::vector<std::string> names = {
        "transport abcdef 12",    "Transport abcdef 9",      "transport abcdefg",
        "transport abcdef",       "transport abcdef 012",    "transport abcdef 12a",
        "transport abcdef 12 ",   "transport abcdef/",       "transport abcde",
        "TRANSPORT ABCDEF 9",     "transport abcdeé",        "transport abcdeÉ",
        "transport abcdez",       "transport abcde\x01x",    "transport abcde\0y"s,
        "transport abcde\0"s,     "transport abcde\x01",     "transport abcde\x7f",
        "transport abcde~",       "transport abcde9",        "transport abcde10",
        "transport abcde 1",      "transport abcde 01",      "transport abcde",
        "a very long name that goes on 2", "A very long name that goes on 10",
        "a very long name that goes on",   "a very long name that goes oN 2",
        "İstanbul", "istanbul", "i̇stanbul", "ß", "ss", "Σ", "σ", "",
    };
    EXPECT_EQ(nameOrderOf(names), referenceNameOrder(names));
}

// Random names over the characters that end a prefix key or fill it with a number, with long
// common beginnings, so that every kind of tie and every position of the first difference comes up.
TEST(NaturalOrder, NameOrderAgreesWithTheComparisonOnRandomNames)
{
    using namespace std::string_literals;
    // Digit runs of every kind: leading zeros, numbers of many digits, and runs too long for the
    // counts a key holds.
    const std::vector<std::string> pieces = {"a", "B", "z", "0", "1", "9", "00", " ", "/", ":",
                                             "é", "É", "\x01", "\0"s, "~", "abcdefgh", "12345",
                                             "0000000", std::string(300, '7'), std::string(260, '0')};
    // No beginning, or one that puts the first difference near the end of a key.
    const std::string beginnings[] = {"", "common beginning", "a common beginning of 28 chars"};
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes up again with the same names.
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> names;
        for (int n = 0; n < 300; ++n) {
            // The three beginnings take turns, ten rounds each. Within a round all names share
            // one, so the difference always lies after it.
            std::string name = beginnings[round % 3];
            // Between 0 and 11 pieces. A length of 0 leaves just the beginning, so among 300 names
            // some are equal and the stability of the order is tested too.
            const int length = static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i) name += pieces[random() % pieces.size()];
            names.push_back(std::move(name));
        }
        SCOPED_TRACE(round);
        // Stops at the first round that differs instead of printing up to thirty long lists.
        ASSERT_EQ(nameOrderOf(names), referenceNameOrder(names));
    }
}

TEST(FolderTree, CredentialsAndFoldersAreInNaturalNameOrderIgnoringCase)
{
    Vault vault;
    vault.folders = {folder("f10", "0_0", "Folder 10"), folder("f2", "0_0", "folder 2"),
                     folder("fb", "0_0", "B")};
    vault.accounts = {account("a10", "0_0", "item10"), account("a2", "0_0", "Item2")};
    vault.codes = {code("c3", "0_0", "ITEM3")};
    vault.connectors = {connector("k", "0_0")};
    // Accounts, codes and partners' accounts are sorted as one list, "Item2", "ITEM3", "item10",
    // and the folders follow in an order of their own: "B", "folder 2", "Folder 10".
    EXPECT_EQ(shape(*vault.build()), "a2 c3 a10 k fb() f2() f10()");
}

// A tree of the sample vault below: "Gmail" at the root; "Banque" holds two accounts and
// "Perso"; "Travail" holds "Banque pro" and "Projets"; "Écoles" is empty.
Vault sampleVault()
{
    Vault vault;
    vault.folders = {folder("bank", "0_0", "Banque"), folder("perso", "bank", "Perso"),
                     folder("work", "0_0", "Travail"), folder("projects", "work", "Projets"),
                     folder("schools", "0_0", "Écoles")};
    // Only "gmail" has an address, a login and a note. The tests of the search flags rely on this:
    // a match on one of those fields can come from no other account.
    vault.accounts = {
        account(InternetAccountState::Fields{.id = "gmail",
                                             .name = "Gmail",
                                             .parentID = "0_0",
                                             .urls = {"https://mail.google.com/mail/u/0"},
                                             .login = "jean.dupont@example.com",
                                             .note = "Compte principal"}),
        account("current", "bank", "Compte courant"), account("savings", "bank", "Livret"),
        account("card", "perso", "Carte"), account("bankpro", "work", "Banque pro"),
        account("deposit", "projects", "Dépôt")};
    return vault;
}

TEST(FolderTree, SearchGrammar)
{
    const Vault vault = sampleVault();
    // No filter is set, so the empty folder "schools" belongs to the full tree.
    const std::string everything =
        "gmail bank(current savings perso(card)) work(bankpro projects(deposit)) schools()";
    struct Case {
        std::string search;
        std::string expected;
    };
    // Case, accents and punctuation don't count, and a search made only of such signs is no
    // search. "/" separates levels: the words before the last choose folders, and the last one is
    // looked for inside them. "compte" leaves out "gmail", although its note says "Compte
    // principal", because notes are not searched by default.
    const std::vector<Case> cases = {
        {"", everything},
        {"  - , ; ", everything},
        {"/", everything},
        // A folder whose name holds the word stays whole; elsewhere the matches and their way.
        {"banque", "bank(current savings perso(card)) work(bankpro)"},
        {"BÂNQUE", "bank(current savings perso(card)) work(bankpro)"},
        {"ecole", "schools()"},
        {"compte", "bank(current)"},
        {"gmail", "gmail"},
        // Inside every folder named like the first word, what matches the second.
        {"banque/liv", "bank(savings)"},
        {"banque/perso", "bank(perso(card))"},
        {"travail/projets/dep", "work(projects(deposit))"},
        {"projets/dépôt", "work(projects(deposit))"},
        {"banque/nothing", ""},
        // Anchored: only the root's direct credentials and folders.
        {"/banque", "bank(current savings perso(card))"},
        {"/perso", ""},
        {"/gm", "gmail"},
        {"/travail/banque", "work(bankpro)"},
        {"/travail/", "work(bankpro projects(deposit))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const auto tree = vault.build();
        tree->formatAndApplySearch(c.search, CredentialFilter::none());
        EXPECT_EQ(shape(*tree), c.expected);
    }
}

TEST(FolderTree, SearchFlagsChooseWhatACredentialMatchesBy)
{
    const Vault vault = sampleVault();
    struct Case {
        std::string search;
        CredentialFilter::Flags flags;
        std::string expected;
    };
    // Punctuation is dropped on both sides, so "mailgoogle" matches "mail.google.com". The cases
    // without flags also show the defaults: addresses are searched, logins and notes are not.
    const std::vector<Case> cases = {
        // The origin of a web address, not its path.
        {"mailgoogle", {}, "gmail"},
        {"mailu0", {}, ""},
        {"mailgoogle", {.searchInUrlOrigins = false}, ""},
        {"jeandupont", {}, ""},
        {"jeandupont", {.searchInLogins = true}, "gmail"},
        {"principal", {}, ""},
        {"principal", {.searchInNotes = true}, "gmail"},
        {"gmail", {.searchInCredentialNames = false, .searchInUrlOrigins = false}, ""},
        // Folder names match whatever the flags say.
        {"perso", {.searchInFolderNames = false}, "bank(perso(card))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const auto tree = vault.build();
        tree->formatAndApplySearch(c.search, CredentialFilter(c.flags));
        EXPECT_EQ(shape(*tree), c.expected);
    }
}

TEST(FolderTree, ConnectorAddressesAndNotesOfEveryKindAreSearchable)
{
    Vault vault;
    // "pathshop" finds nothing, while "shoppartner" matches the host "shop.partner.test" once its
    // dots are dropped.
    vault.connectors = {connector("partner", "0_0", "https://shop.partner.test/path")};
    vault.codes = {code("door", "0_0", "Door", "Garage entrance")};
    const auto byAddress = vault.build();
    byAddress->formatAndApplySearch("pathshop", CredentialFilter::none());
    EXPECT_EQ(shape(*byAddress), "");
    const auto byHost = vault.build();
    byHost->formatAndApplySearch("shoppartner", CredentialFilter::none());
    EXPECT_EQ(shape(*byHost), "partner");
    const auto byNote = vault.build();
    // The note is searched only because the flag asks for it; the code is named "Door", so the
    // name can't match.
    byNote->formatAndApplySearch("garage", CredentialFilter({.searchInNotes = true}));
    EXPECT_EQ(shape(*byNote), "door");
}

TEST(FolderTree, FlatteningFoldsFoldersAndForcesTheWayToASingleCredential)
{
    Vault single;
    single.folders = {folder("outer", "0_0"), folder("inner", "outer"), folder("other", "0_0")};
    single.codes = {code("only", "inner")};
    const auto tree = single.build();
    // The tree holds a single credential, so the folders on the way to it are opened although both
    // are listed as folded. "other" is not on that way and stays folded, which also hides its
    // placeholder.
    EXPECT_THAT(describeRows(tree->getFlatListOfFoldersAndItems({"outer", "inner", "other"})),
                ElementsAre("0:other:F", "0:outer:U", "1:inner:U", "2:only:U"));

    // With a second credential nothing is forced any more: "inner" stays folded and hides "only",
    // while "other" is open and shows its placeholder.
    Vault two = single;
    two.codes.push_back(code("second", "0_0"));
    const auto twoTree = two.build();
    EXPECT_THAT(describeRows(twoTree->getFlatListOfFoldersAndItems({"inner"})),
                ElementsAre("0:second:F", "0:other", "1:__empty__", "0:outer", "1:inner:F"));
    EXPECT_THAT(describeRows(twoTree->getFlatListOfFoldersAndItems({})),
                ElementsAre("0:second:F", "0:other", "1:__empty__", "0:outer", "1:inner",
                            "2:only:F"));
}

TEST(FolderTree, FolderRowsCarryCountsAndDescendants)
{
    Vault vault;
    vault.folders = {folder("a", "0_0"), folder("b", "a"), folder("c", "b"), folder("d", "a")};
    vault.codes = {code("c1", "a"), code("c2", "c"), code("c3", "0_0")};
    const auto tree = vault.build();
    std::vector<CredentialElementWithDepthAndFoldState> rows;
    // Appends to the given list, starting with the root itself at depth 0, and lists folders only.
    tree->reduceToFlatFoldersList(rows, 0);
    EXPECT_THAT(describeRows(rows), ElementsAre("0:0_0:U", "1:a:U", "2:b:U", "3:c:U", "2:d:U"));
    const auto& root = dynamic_cast<const FolderForDisplay&>(rows[0].element());
    EXPECT_EQ(root.name(), rootFolderName());
    // Counts reach through the whole subtree: three credentials for the root, and seven items with
    // the four folders. For "a" it is two credentials and three folders, so five.
    EXPECT_EQ(root.elementCount(), 3);
    EXPECT_EQ(root.listItemCount(), 7);
    EXPECT_EQ(root.childrenFolderIds(), (std::vector<std::string>{"a", "b", "c", "d"}));
    const auto& a = dynamic_cast<const FolderForDisplay&>(rows[1].element());
    EXPECT_EQ(a.elementCount(), 2);
    EXPECT_EQ(a.listItemCount(), 5);
    EXPECT_EQ(a.childrenFolderIds(), (std::vector<std::string>{"b", "c", "d"}));
    // Each folder's own row element, as its subtree makes it, also in the credential list.
    std::vector<std::string> listedFolders;
    // The cast to a pointer gives null for a credential's row, which is skipped.
    for (const auto& row : tree->getFlatListOfFoldersAndItems({})) {
        const auto* listed = dynamic_cast<const FolderForDisplay*>(&row.element());
        if (!listed) continue;
        listedFolders.push_back(listed->id());
        EXPECT_TRUE(listed->equals(*tree->getFolder(listed->id())->toFolderForDisplay())) << listed->id();
    }
    // Makes sure the loop above met all four folders; without it, a list with no folder rows would
    // pass.
    EXPECT_THAT(listedFolders, ElementsAre("a", "b", "c", "d"));
    for (const auto& row : rows) {
        const auto& folder = dynamic_cast<const FolderForDisplay&>(row.element());
        // The root has to be skipped: looking it up by its identifier gives null, as checked
        // below, and the comparison would dereference it.
        if (folder.id() == "0_0") continue;
        EXPECT_TRUE(folder.equals(*tree->getFolder(folder.id())->toFolderForDisplay())) << folder.id();
    }
    EXPECT_EQ(tree->getFolder("c")->parentId(), "b");
    EXPECT_EQ(tree->getFolder("0_0"), nullptr);
    // A lookup searches below the folder it is called on and doesn't find that folder itself.
    EXPECT_EQ(tree->getFolder("a")->getFolder("a"), nullptr);
}

TEST(FolderTree, PresenceQueriesLookAtTheWholeSubtree)
{
    Vault vault;
    vault.folders = {folder("a", "0_0"), folder("b", "a")};
    // The account sits two levels down and is shared by its identifier's prefix alone, as neither
    // folder has one. The queries on "a" must therefore look both at depth and at the credential
    // itself.
    vault.accounts = {account(InternetAccountState::Fields{
        .id = "sv1/e",
        .name = "e",
        .parentID = "b",
        .password = "pw",
        .totp = TotpUrlDescriptor::fromSecret("JBSWY3DP")})};
    vault.codes = {code("c", "0_0")};
    const auto tree = vault.build();
    const FolderTree& a = *tree->getFolder("a");
    EXPECT_TRUE(a.hasAtLeastOnePassword());
    EXPECT_TRUE(a.hasAtLeastOneTotp());
    EXPECT_TRUE(a.hasAtLeastOneSharedElement());
    EXPECT_FALSE(a.hasAtLeastOneNonSharedElement());
    // True because of "c", which lies at the root, outside "a".
    EXPECT_TRUE(tree->hasAtLeastOneNonSharedElement());
    EXPECT_THAT(ids(a), ElementsAre("sv1/e"));
}

TEST(FolderTree, ATreeKeepsItsCredentialsUntilItGoes)
{
    std::weak_ptr<const CredentialElementState> kept;
    std::unique_ptr<FolderTree> tree;
    {
        Vault vault;
        vault.folders = {folder("a", "0_0")};
        vault.codes = {code("c1", "a", "Code")};
        // A weak pointer watches the credential without keeping it alive, so it shows whether
        // something else still owns it.
        kept = vault.codes.front();
        tree = vault.build();
    }
    // The vault and its lists ended with the block, so the tree is what keeps the credential.
    ASSERT_FALSE(kept.expired());
    const auto rows = tree->getFlatListOfFoldersAndItems({});
    EXPECT_THAT(describeRows(rows), ElementsAre("0:a:U", "1:c1:U"));
    EXPECT_EQ(rows[1].element().name(), "Code");
    tree.reset();
    // The rows share ownership, so they stay usable after their tree is destroyed.
    EXPECT_FALSE(kept.expired());
    EXPECT_EQ(rows[1].element().name(), "Code");
}

TEST(FolderTree, ForcedItemsGoToTheRootWhateverTheirParent)
{
    Vault vault;
    vault.folders = {folder("a", "0_0"), folder("b", "a")};
    vault.codes = {code("c1", "b"), code("c2", "b")};
    // Forcing moves "b" to the root together with its content, so "c1" stays inside it. "c2" is
    // forced on its own and leaves "b", and "a" remains as an empty folder because no filter is
    // set.
    EXPECT_EQ(shape(*vault.build(CredentialFilter::none(), {"b", "c2"})), "c2 a() b(c1)");
}

}  // namespace
}  // namespace tessaly::testing
