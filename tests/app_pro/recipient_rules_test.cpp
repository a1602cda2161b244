// What the recipients screen derives from a shared vault's recipients: the user's own entry, who
// may change which line, and the selection that never takes in every owner.
#include <gtest/gtest.h>

#include "app/pages/pro_recipients/recipient_rules.h"

namespace tessaly {
namespace {

using Recipients = std::vector<ProSharedVaultRecipientWithEmail>;

// Builds small recipient lists by hand and checks the functions of recipient_rules.h against them,
// with no page, server or vault involved. One test reads a shared vault's id out of an element
// string. Two turn a list and the user's email into an overview, then hand that overview to
// mayEditRecipientLine to ask about an access level. The last keeps a plain vector of ids that
// successive toggles change in place, so its expectations depend on the order of the calls.
ProSharedVaultRecipientWithEmail recipient(std::int64_t id, std::string email, AccessLevel::Kind level)
{
    return {id, std::move(email), AccessLevel(level)};
}

TEST(SharedVaultIdOfElement, ReadsTheDecimalNumberAfterSvUpToTheFirstSlash)
{
    // Digits must follow sv directly and run up to the slash or the end: sv12 without a slash
    // still gives 12, while sv1a/2 gives nothing rather than 1. Zero is a valid id, which is why a
    // failure is nullopt and not 0. The long run of nines does not fit in 64 bits and gives
    // nullopt too, not a wrapped value.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"sv12/34", 12},          {"sv7/0_0", 7},     {"sv0/1", 0},    {"sv12", 12}, {"sv/3", std::nullopt},
        {"12/34", std::nullopt},  {"svx/1", std::nullopt}, {"sv1a/2", std::nullopt}, {"", std::nullopt},
        {"sv99999999999999999999999/1", std::nullopt},
    };
    for (const auto& [element, expected] : cases) EXPECT_EQ(sharedVaultIdOfElement(element), expected) << element;
}

TEST(RecipientOverview, FindsTheOwnEntryWithoutCaseAndGroupsByLevelInListOrder)
{
    const Recipients recipients = {
        recipient(1, "boss@corp.example", AccessLevel::OwnerAccess),
        recipient(2, "Me@Corp.Example", AccessLevel::ReaderAccess),
        recipient(3, "ed@corp.example", AccessLevel::EditorAccess),
        recipient(4, "anna@corp.example", AccessLevel::ReaderAccess),
    };
    const RecipientOverview overview = recipientOverview(recipients, "me@corp.example");
    ASSERT_TRUE(overview.ownEntry);
    EXPECT_EQ(overview.ownEntry->id, 2);
    EXPECT_FALSE(overview.isOwner);
    EXPECT_FALSE(overview.isLastOwner);
    // Index 2 holds the readers. Entries 2 and 4 keep their list order although editor 3 stands
    // between them.
    ASSERT_EQ(overview.groups[2].size(), 2u);
    EXPECT_EQ(overview.groups[2][0].id, 2);
    EXPECT_EQ(overview.groups[2][1].id, 4);
    EXPECT_EQ(overview.groups[0].size(), 1u);
    EXPECT_EQ(overview.groups[1].size(), 1u);
    EXPECT_TRUE(overview.groups[3].empty());
    // A reader edits nothing.
    for (auto level : {AccessLevel::OwnerAccess, AccessLevel::EditorAccess, AccessLevel::ReaderAccess, AccessLevel::BlindAccess})
        EXPECT_FALSE(mayEditRecipientLine(overview, level));

    EXPECT_FALSE(recipientOverview(recipients, "stranger@corp.example").ownEntry);
}

// One row of the table below: editsOwners is the expected answer for an owner's line, editsOthers
// the one for a reader's line.
struct OwnerCase {
    const char* what;
    Recipients recipients;
    bool isOwner;
    bool isLastOwner;
    bool editsOwners;
    bool editsOthers;
};

TEST(RecipientOverview, TheLastOwnerMayChangeEveryoneButTheOwners)
{
    const OwnerCase cases[] = {
        {"sole owner",
         {recipient(1, "me@corp.example", AccessLevel::OwnerAccess), recipient(2, "b@corp.example", AccessLevel::BlindAccess)},
         true, true, false, true},
        {"one of two owners",
         {recipient(1, "me@corp.example", AccessLevel::OwnerAccess), recipient(2, "b@corp.example", AccessLevel::OwnerAccess)},
         true, false, true, true},
        {"the other owner differs only by case from the user: still the last one",
         {recipient(1, "me@corp.example", AccessLevel::OwnerAccess), recipient(2, "ME@corp.example", AccessLevel::OwnerAccess)},
         true, true, false, true},
        {"editor beside an owner",
         {recipient(1, "me@corp.example", AccessLevel::EditorAccess), recipient(2, "b@corp.example", AccessLevel::OwnerAccess)},
         false, false, false, false},
    };
    for (const OwnerCase& c : cases) {
        const RecipientOverview overview = recipientOverview(c.recipients, "me@corp.example");
        EXPECT_EQ(overview.isOwner, c.isOwner) << c.what;
        EXPECT_EQ(overview.isLastOwner, c.isLastOwner) << c.what;
        EXPECT_EQ(mayEditRecipientLine(overview, AccessLevel::OwnerAccess), c.editsOwners) << c.what;
        EXPECT_EQ(mayEditRecipientLine(overview, AccessLevel::ReaderAccess), c.editsOthers) << c.what;
    }
}

TEST(RecipientSelection, KeepsOneOwnerOutAndOrdersIdsAsSelected)
{
    const Recipients recipients = {
        recipient(1, "a@corp.example", AccessLevel::OwnerAccess),
        recipient(2, "b@corp.example", AccessLevel::OwnerAccess),
        recipient(3, "c@corp.example", AccessLevel::OwnerAccess),
        recipient(4, "d@corp.example", AccessLevel::ReaderAccess),
    };
    // Ids stand in the order they were selected. The returned bool tells whether the toggle was
    // accepted, not whether the vector changed.
    std::vector<std::int64_t> selection;
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 4, true));
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 2, true));
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 2, true)) << "selecting twice keeps one";
    EXPECT_EQ(soleUnselectedOwner(recipients, selection), std::nullopt) << "two owners are still out";
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 1, true));
    // Owners 1 and 2 are selected, which leaves 3 as the only one out. Selecting it is therefore
    // refused, and the vector stays at 4, 2, 1.
    EXPECT_EQ(soleUnselectedOwner(recipients, selection), 3);
    EXPECT_FALSE(toggleRecipientSelection(selection, recipients, 3, true));
    EXPECT_EQ(selection, (std::vector<std::int64_t>{4, 2, 1}));
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 2, false));
    EXPECT_EQ(selection, (std::vector<std::int64_t>{4, 1}));
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 3, true)) << "owner 2 is out now";
    EXPECT_EQ(selection, (std::vector<std::int64_t>{4, 1, 3}));
    EXPECT_TRUE(toggleRecipientSelection(selection, recipients, 9, false)) << "removing an absent id changes nothing";
    EXPECT_EQ(selection, (std::vector<std::int64_t>{4, 1, 3}));
}

}  // namespace
}  // namespace tessaly
