/*
 * Checks which trashed folders, accounts and codes count as having gone to the trash together with
 * a given folder. Each test builds flat lists with the helpers below, runs the walk from one root
 * id and compares the ids found, order included. Records hang together by parent id and by an
 * equal deletion date, so the helpers default to one shared date and a test passes another to
 * break the link.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/trash/trashed_folder_descendants.h"

namespace tessaly {
namespace {

const DateTime kAt = DateTime::local(2024, 3, 5, 14, 7, 9, 0, 123);
const DateTime kOther = DateTime::local(2024, 3, 1);

TrashedFolderDTO folder(std::string id, std::string parent, DateTime at = kAt)
{
    return {std::move(id), "f", std::move(parent), at, false};
}
TrashedInternetAccountDTO account(std::string id, std::string parent, DateTime at = kAt)
{
    return {std::move(id), std::move(parent), "a", {}, "l", "p", std::nullopt, std::nullopt, at,
            false};
}
TrashedSecureCodeDTO code(std::string id, std::string parent, DateTime at = kAt)
{
    return {std::move(id), std::move(parent), "c", "1234", std::nullopt, at, false};
}

// Works for all three record lists, since it needs only an id. Order and duplicates are kept, so a
// record found twice would fail the comparison.
template <class List>
std::vector<std::string> trashedIdsOf(const List& list)
{
    std::vector<std::string> ids;
    for (const auto& item : list) {
        ids.push_back(item.id);
    }
    return ids;
}

using Strings = std::vector<std::string>;

TEST(TrashedFolderDescendants, WalksTheSubtreeTrashedWithTheFolder)
{
    const std::vector<TrashedFolderDTO> folders = {
        folder("A", "0_0"), folder("B", "A"), folder("C", "A"), folder("D", "C"),
        // Trashed on its own before A: left out with what lies below it.
        folder("E", "A", kOther), folder("F", "E"),
        // Same date, but not below A.
        folder("G", "0_0")};
    const std::vector<TrashedInternetAccountDTO> accounts = {
        account("a1", "B"), account("a2", "C"), account("a3", "F"), account("a4", "G"),
        account("a5", "D", kOther)};
    const std::vector<TrashedSecureCodeDTO> codes = {code("c1", "B"), code("c2", "D"),
                                                     code("c3", "A")};
    const TrashedFolderDescendants found =
        trashedDescendantsDeletedWithFolder("A", folders, accounts, codes);
    // Children of A first, then the subtree of the child found last before the earlier ones.
    EXPECT_EQ(trashedIdsOf(found.folders), (Strings{"B", "C", "D"}));
    // C is walked before B, so a2 precedes a1. a3 drops out with its folder F, a4 lies under G,
    // and a5 has a matching parent but another date.
    EXPECT_EQ(trashedIdsOf(found.internetAccounts), (Strings{"a2", "a1"}));
    // c3 sits directly in A and comes first; the walk then takes C, D and B, which puts c2 before
    // c1.
    EXPECT_EQ(trashedIdsOf(found.secureCodes), (Strings{"c3", "c2", "c1"}));
}

TEST(TrashedFolderDescendants, UnknownFolderGivesNothing)
{
    // Both items name X as their parent, but no folder record has that id, so there is no deletion
    // date to match them against.
    const TrashedFolderDescendants found = trashedDescendantsDeletedWithFolder(
        "X", {folder("A", "0_0")}, {account("a1", "X")}, {code("c1", "X")});
    EXPECT_EQ(found, TrashedFolderDescendants::empty());
}

TEST(TrashedFolderDescendants, FirstRecordGivesTheDateAndZonesMustMatch)
{
    // Two records share the id A. Only a1 has the first one's date; a2 would match the second, and
    // a3 is the same instant in UTC, which does not count as equal.
    const std::vector<TrashedFolderDTO> folders = {folder("A", "0_0"), folder("A", "0_0", kOther)};
    const std::vector<TrashedInternetAccountDTO> accounts = {
        account("a1", "A"), account("a2", "A", kOther), account("a3", "A", kAt.toUtc())};
    const TrashedFolderDescendants found =
        trashedDescendantsDeletedWithFolder("A", folders, accounts, {});
    EXPECT_EQ(trashedIdsOf(found.internetAccounts), Strings{"a1"});
    EXPECT_TRUE(found.folders.empty());
}

TEST(TrashedFolderDescendants, CycleOfParentsEndsTheWalk)
{
    // A and B are each other's parent. A walk that did not stop at a folder already seen would go
    // round for ever; the root itself is not listed either.
    const std::vector<TrashedFolderDTO> folders = {folder("A", "B"), folder("B", "A"),
                                                   folder("C", "B")};
    const TrashedFolderDescendants found =
        trashedDescendantsDeletedWithFolder("A", folders, {account("a1", "A")}, {code("c1", "B")});
    EXPECT_EQ(trashedIdsOf(found.folders), (Strings{"B", "C"}));
    EXPECT_EQ(trashedIdsOf(found.internetAccounts), Strings{"a1"});
    EXPECT_EQ(trashedIdsOf(found.secureCodes), Strings{"c1"});
}

}  // namespace
}  // namespace tessaly
