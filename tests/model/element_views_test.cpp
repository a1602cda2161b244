/*
 * Checks the views built from stored records: the cleaned or grouped texts they show, the folded
 * texts used for search, and what their copies keep or change. Views are made from a record with
 * fromDTO or directly from named fields, and copyWith returns a new view while its source stays as
 * it was. Equality differs by type: account views compare by identity, while display folders and
 * list placeholders compare by fields. The row type with depth and fold state passes the question
 * on to its element.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "model/elements/connector_account_dto.h"
#include "model/elements/credit_card_dto.h"
#include "model/elements/folder_dto.h"
#include "model/elements/iban_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/views/connector_account_state.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/credit_card_state.h"
#include "model/views/empty_list_element_state.h"
#include "model/views/folder_for_display.h"
#include "model/views/iban_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"

namespace tessaly {
namespace {

// Takes both arguments by value and moves them on, so temporaries are not copied. Login, note and
// descriptor stay at their defaults, which later tests rely on when they expect no note or no
// descriptor.
InternetAccountState account(std::vector<std::string> urls, std::string name = "Account")
{
    return InternetAccountState::fromDTO(InternetAccountDTO{
        .id = "a", .parentID = "0_0", .name = std::move(name), .urls = std::move(urls)});
}

TEST(InternetAccountState, DropsOnlyBareHttpsAddresses)
{
    EXPECT_EQ(account({"https://", "https://example.com"}).urls(),
              std::vector<std::string>{"https://example.com"});
    EXPECT_TRUE(account({"https://"}).urls().empty());
    EXPECT_EQ(account({"https://x", "https:// ", "http://", "HTTPS://"}).urls(),
              (std::vector<std::string>{"https://x", "https:// ", "http://", "HTTPS://"}));
}

TEST(InternetAccountState, TakesEveryFieldOfTheRecord)
{
    const InternetAccountDTO record{.id = "sv3/7",
                                    .parentID = "sv3/0_0",
                                    .name = "N",
                                    .urls = {"a.com"},
                                    .login = "l",
                                    .password = "p",
                                    .note = "n",
                                    .totpV2 = TotpUrlDescriptor::fromSecret("K")};
    // The flag travels beside the record as a second argument, and isOneElementSharedVault() has
    // to give it back.
    const auto view = InternetAccountState::fromDTO(record, true);
    EXPECT_EQ(view.id(), "sv3/7");
    EXPECT_EQ(view.parentID(), "sv3/0_0");
    EXPECT_EQ(view.name(), "N");
    EXPECT_EQ(view.urls(), record.urls);
    EXPECT_EQ(view.login(), "l");
    EXPECT_EQ(view.password(), "p");
    EXPECT_EQ(view.note(), "n");
    EXPECT_EQ(view.totp(), record.totpV2);
    EXPECT_TRUE(view.isOneElementSharedVault());
    EXPECT_TRUE(view.isShared());
    EXPECT_TRUE(view.hasPassword());
    // A live record brings neither a strength nor a deletion date, so both start out absent.
    EXPECT_EQ(view.strength(), std::nullopt);
    EXPECT_EQ(view.deletedAt(), std::nullopt);
}

TEST(CredentialViews, NormaliseTheirTextsForSearch)
{
    const auto named = [](std::string name) { return account({}, std::move(name)); };
    // É folds to e, capitals become small letters, and spaces and apostrophes vanish. A name made
    // of punctuation alone becomes an empty string.
    EXPECT_EQ(named("\xC3\x89lodie's Caf\xC3\xA9").searchableName(), "elodiescafe");
    EXPECT_EQ(named("'-- !?").searchableName(), "");

    const InternetAccountState view = InternetAccountState::fromDTO(
        InternetAccountDTO{.id = "a",
                           .name = "N",
                           .urls = {"www.Example.com/path?q=1", "http://site.fr:8080/x",
                                    "https://a.com:443/", "ftp://files.example"},
                           .login = "J\xC3\xA9r\xC3\xB4me.Dupont@Mail.fr",
                           .note = "C\xC5\x93ur \xC3\xA0 l'\xC3\xA9t\xC3\xA9"});
    // The dots go but "@" stays, so folding does not remove all punctuation.
    EXPECT_EQ(view.searchableLogin(), "jeromedupont@mailfr");
    EXPECT_EQ(view.searchableNote(), "couralete");  // œ folds to one letter
    EXPECT_EQ(view.searchableUrls(),
              (std::vector<std::string>{"httpswwwexamplecom", "httpsitefr8080", "httpsacom",
                                        "ftpfilesexample"}));

    const auto withoutNote = account({"x.org"});
    EXPECT_EQ(withoutNote.searchableNote(), std::nullopt);
    // Asking again must give the same absence, so a view that remembers its search text may not
    // confuse "no note" with "not worked out yet".
    EXPECT_EQ(withoutNote.searchableNote(), std::nullopt);

    // The literal is split before the last e because a hex escape has no length limit: written
    // together, that e would be read as a further digit of \xA9.
    const SecureCodeState code({.id = "c", .name = "Porte d'entr\xC3\xA9" "e", .code = "1"});
    EXPECT_EQ(code.searchableName(), "portedentree");
    EXPECT_EQ(code.searchableNote(), std::nullopt);

    const ConnectorAccountState connector({.id = "k", .name = "Shop",
                                           .url = "https://Shop.example/Login?x=1",
                                           .note = "Fid\xC3\xA9lit\xC3\xA9"});
    // Unlike the account's addresses, the connector's url is folded as plain text, so path and
    // query survive: "/Login?x=1" ends up as "loginx1".
    EXPECT_EQ(connector.searchableUrl(), "httpsshopexampleloginx1");
    EXPECT_EQ(connector.searchableNote(), "fidelite");
}

// A copy has to tell "leave alone" from "remove", which one empty optional cannot express. Note
// and descriptor are therefore passed as functions: an absent function keeps the value, and one
// that returns nullopt clears it.
TEST(InternetAccountState, CopiesCanRemoveTheNoteAndDescriptor)
{
    const DateTime deletedAt = DateTime::local(2024, 2, 3);
    const InternetAccountState original({.id = "a",
                                         .name = "N",
                                         .parentID = "f",
                                         .urls = {"a.com"},
                                         .login = "l",
                                         .password = "p",
                                         .note = "old note",
                                         .totp = TotpUrlDescriptor::fromSecret("K"),
                                         .deletedAt = deletedAt});
    const auto unchanged = original.copyWith({});
    EXPECT_EQ(unchanged.note(), "old note");
    EXPECT_EQ(unchanged.totp(), original.totp());
    EXPECT_EQ(unchanged.deletedAt(), deletedAt);
    // Account views are not equal by content: a copy with no changes at all still differs from its
    // source.
    EXPECT_FALSE(unchanged.equals(original));

    const auto removed = original.copyWith(
        {.note = [] { return std::nullopt; }, .totp = [] { return std::nullopt; }});
    EXPECT_EQ(removed.note(), std::nullopt);
    // The search text has to follow the copy's own note. One carried over from the source would
    // still match the removed words.
    EXPECT_EQ(removed.searchableNote(), std::nullopt);
    EXPECT_EQ(removed.totp(), std::nullopt);

    const DetailedStrength strength{AggStrength::orange, 1, EntropicStrength::strong};
    // Empty values count as changes: "" clears the password and an empty vector clears the urls,
    // since only a field left out means keep. C++20 also requires the designators in declaration
    // order, so they cannot be rearranged freely.
    const auto changed = original.copyWith({.id = "b",
                                            .isOneElementSharedVault = true,
                                            .login = "Login2",
                                            .name = "Other",
                                            .note = [] { return std::string("new"); },
                                            .parentID = "0_0",
                                            .password = "",
                                            .strength = strength,
                                            .urls = std::vector<std::string>{}});
    EXPECT_EQ(changed.id(), "b");
    EXPECT_TRUE(changed.isOneElementSharedVault());
    EXPECT_EQ(changed.searchableLogin(), "login2");
    EXPECT_EQ(changed.searchableName(), "other");
    EXPECT_EQ(changed.note(), "new");
    EXPECT_EQ(changed.parentID(), "0_0");
    EXPECT_FALSE(changed.hasPassword());
    EXPECT_EQ(changed.strength(), strength);
    EXPECT_TRUE(changed.urls().empty());
    // Neither the descriptor nor the deletion date was named in the changes, so both must carry
    // over.
    EXPECT_EQ(changed.totp(), original.totp());
    EXPECT_EQ(changed.deletedAt(), deletedAt);
    // The strength stays on later copies.
    EXPECT_EQ(changed.copyWith({.name = "x"}).strength(), strength);
}

// What a view shows of its record, for comparing views field by field.
struct AccountFields {
    std::vector<std::string> urls;
    std::string login;
    std::string password;
    std::optional<std::string> note;
    std::optional<TotpUrlDescriptor> totp;
    std::string searchableLogin;
    std::optional<std::string> searchableNote;
    // The defaulted comparison covers each member, so a field added here is compared as well,
    // provided that fieldsOf fills it.
    bool operator==(const AccountFields&) const = default;
};

// Copies everything out by value, so a snapshot stays as it was whatever happens to the view
// later. It also asks for the search texts, which matters for copies made afterwards.
AccountFields fieldsOf(const InternetAccountState& view)
{
    // Rebuilt as an optional of std::string, so the snapshot owns its text whatever form the
    // accessor returns.
    const auto note = view.searchableNote();
    return {view.urls(), view.login(), view.password(), view.note(), view.totp(),
            view.searchableLogin(), note ? std::optional<std::string>(*note) : std::nullopt};
}

// Each case pairs a change with the edit it must cause in the snapshot. Login and note have to
// alter two fields, the value and its search text.
TEST(CredentialViews, AnAccountCopyChangesOneFieldAndLeavesTheOriginalAlone)
{
    const InternetAccountState original({.id = "a",
                                         .name = "Bank",
                                         .parentID = "0_0",
                                         .urls = {"https://bank.example"},
                                         .login = "Ana",
                                         .password = "secret-1",
                                         .note = "Note",
                                         .totp = TotpUrlDescriptor::fromSecret("K")});
    // Taken before the first copy, so the original's search texts have already been asked for when
    // copyWith runs. A copy that reused them would show "ana" where "bob" is due.
    const AccountFields before = fieldsOf(original);
    struct Case {
        const char* what;
        InternetAccountState::Changes changes;
        std::function<void(AccountFields&)> expect;
    };
    const DetailedStrength strength{AggStrength::green, 2, EntropicStrength::strong};
    std::vector<Case> cases;
    // The expected edit is empty because AccountFields holds no strength; a rating must leave all
    // the compared fields alone.
    cases.push_back({"strength only", {.strength = strength}, [](AccountFields&) {}});
    cases.push_back({"urls", {.urls = std::vector<std::string>{"https://x.example"}},
                     [](AccountFields& f) { f.urls = {"https://x.example"}; }});
    cases.push_back({"login", {.login = "Bob"}, [](AccountFields& f) {
                         f.login = "Bob";
                         f.searchableLogin = "bob";
                     }});
    cases.push_back({"password", {.password = "secret-2"}, [](AccountFields& f) { f.password = "secret-2"; }});
    cases.push_back({"note", {.note = [] { return std::optional<std::string>("Other"); }}, [](AccountFields& f) {
                         f.note = "Other";
                         f.searchableNote = "other";
                     }});
    // The function is set and returns an empty optional, so this removes the descriptor; leaving
    // the function out would keep it.
    cases.push_back({"totp", {.totp = [] { return std::optional<TotpUrlDescriptor>(); }},
                     [](AccountFields& f) { f.totp = std::nullopt; }});
    // The loop variable is not const, because its changes are moved into copyWith. After its turn
    // a case is spent and cannot be run again.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InternetAccountState copy = original.copyWith(std::move(c.changes));
        // Starting from the original's snapshot means that fields which the case does not edit are
        // checked for being unchanged.
        AccountFields expected = before;
        c.expect(expected);
        EXPECT_EQ(fieldsOf(copy), expected);
        // Checked after each copy, so a change that wrote through to data shared with the original
        // is caught in the case that caused it.
        EXPECT_EQ(fieldsOf(original), before);
        EXPECT_EQ(copy.name(), "Bank");
        EXPECT_EQ(original.strength(), std::nullopt);
    }
    // A plain copy made after the original's search texts shows the same.
    const InternetAccountState plainCopy = original;
    EXPECT_EQ(fieldsOf(plainCopy), before);
    // Search texts of the urls are not part of AccountFields, so they need a comparison of their
    // own.
    EXPECT_EQ(plainCopy.searchableUrls(), original.searchableUrls());
    EXPECT_EQ(plainCopy.searchableUrls(), std::vector<std::string>{"httpsbankexample"});

    // A rated copy keeps its rating through a copy that changes the record.
    const auto rated = original.copyWith({.strength = strength});
    EXPECT_EQ(rated.strength(), strength);
    // The rating is carried along and not worked out again: a copy with a new password shows the
    // old strength unless a new one is passed with it.
    EXPECT_EQ(rated.copyWith({.password = "secret-3"}).strength(), strength);
    EXPECT_EQ(rated.password(), "secret-1");
}

TEST(CredentialViews, OtherCopiesKeepWhatTheyCannotChange)
{
    const DateTime deletedAt = DateTime::utc(2024, 1, 1);
    const FolderState folder({.id = "f", .name = "F", .parentID = "0_0", .isSharedVault = true,
                              .deletedAt = deletedAt});
    // Only the parent is named, so the name, the vault flag and the deletion date have to come
    // across from the source.
    const FolderState moved = folder.copyWith({.parentID = "g"});
    EXPECT_EQ(moved.parentID(), "g");
    EXPECT_EQ(moved.name(), "F");
    EXPECT_TRUE(moved.isSharedVault());
    EXPECT_EQ(moved.deletedAt(), deletedAt);
    // Being a shared vault and being a one-element shared vault are separate flags; this folder
    // has the first without the second.
    EXPECT_FALSE(moved.isOneElementSharedVault());

    const SecureCodeState code({.id = "c", .name = "C", .code = "1", .note = "n",
                                .deletedAt = deletedAt});
    const auto noNote = code.copyWith({.code = "2", .note = [] { return std::nullopt; }});
    EXPECT_EQ(noNote.code(), "2");
    EXPECT_EQ(noNote.note(), std::nullopt);
    EXPECT_EQ(noNote.deletedAt(), deletedAt);
    EXPECT_EQ(code.copyWith({.isOneElementSharedVault = true}).note(), "n");

    const ConnectorAccountState connector(
        {.id = "k", .name = "K", .url = "u", .login = "l", .password = "p", .note = "old"});
    const auto renamed = connector.copyWith({.name = "K2"});
    EXPECT_EQ(renamed.note(), "old");
    EXPECT_EQ(renamed.url(), "u");
    EXPECT_EQ(renamed.login(), "l");
    EXPECT_EQ(renamed.password(), "p");
    // The connector takes the note's text itself, unlike the account and code views, where a
    // function can also return nullopt.
    EXPECT_EQ(connector.copyWith({.note = "new"}).note(), "new");
    const auto data = std::vector{json::parseObject(R"({"type":"title","key":"t","value":"Dr"})")};
    EXPECT_EQ(connector.copyWith({.accountData = data}).accountData(), data);
    EXPECT_EQ(ConnectorAccountState::fromDTO(ConnectorAccountDTO{.id = "k"}).deletedAt(),
              std::nullopt);
}

TEST(CreditCardState, GroupsAndMasksTheNumber)
{
    struct Case {
        std::string typed;
        std::string formatted;
        std::string hidden;
    };
    // Spaces, dashes and dots go first, then the digits are cut into fours from the left and the
    // last group takes the rest, so 15 digits end in "005". Hiding replaces each group but the
    // last with four stars. A number with a single group has nothing to mask, and "1234" is shown
    // in full.
    const Case cases[] = {
        {"4970101234567890", "4970 1012 3456 7890", "**** **** **** 7890"},
        {"378282246310005", "3782 8224 6310 005", "**** **** **** 005"},
        {"4970 1012-3456.7890", "4970 1012 3456 7890", "**** **** **** 7890"},
        {"12345", "1234 5", "**** 5"},
        {"1234", "1234", "1234"},
        {"12", "12", "12"},
        {"", "", ""},
        {"- -", "", ""},
    };
    for (const auto& c : cases) {
        const auto card =
            CreditCardState::fromDTO(CreditCardDTO{.id = "cc", .cardNumber = c.typed});
        EXPECT_EQ(card.formattedCardNumber(), c.formatted) << c.typed;
        EXPECT_EQ(card.formattedHiddenCardNumber(), c.hidden) << c.typed;
    }
    // The accessor returns the digits alone, so separators in the record's text do not reach the
    // view.
    EXPECT_EQ(CreditCardState::fromDTO(CreditCardDTO{.cardNumber = "4970 1012-3456"}).cardNumber(),
              "497010123456");
}

TEST(IbanState, GroupsTheNumberAsStored)
{
    struct Case {
        std::string stored;
        std::string pretty;
    };
    // Unlike the card number, nothing is stripped, and a stored space counts as a character. "FR76
    // 3000" is cut into "FR76", " 300" and "0", and joining these with spaces gives two spaces in
    // a row. Exactly four characters get no trailing space.
    const Case cases[] = {
        {"FR7630006000011234567890189", "FR76 3000 6000 0112 3456 7890 189"},
        {"FR76 3000", "FR76  300 0"},
        {"DE89", "DE89"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IbanState::fromDTO(IbanDTO{.ibanNumber = c.stored}).prettyIbanNumber(), c.pretty);
    }
}

// Returns fresh fields on each call, so a test can alter one without touching the values that
// another folder is built from.
FolderForDisplay::Fields folderFields()
{
    return {.id = "f",
            .name = "F",
            .parentID = "0_0",
            .elementCount = 3,
            .listItemCount = 5,
            .childrenFolderIds = {"g", "h"}};
}

TEST(FolderForDisplay, ComparesEverythingButTheDeletionDate)
{
    const FolderForDisplay folder(folderFields());
    auto deleted = folderFields();
    deleted.deletedAt = DateTime::utc(2024, 1, 1);
    EXPECT_EQ(folder, FolderForDisplay(deleted));
    // Equal folders must hash alike, so the date that equality ignores has to stay out of the hash
    // too.
    EXPECT_EQ(folder.hashCode(), FolderForDisplay(deleted).hashCode());

    // Applies one change to otherwise identical fields, so true means that this field takes part
    // in equality. The change has to take its argument by reference; by value it would edit a copy
    // and the folders would stay equal.
    const auto differs = [&](auto change) {
        auto fields = folderFields();
        change(fields);
        return !(folder == FolderForDisplay(fields));
    };
    // The order of the children counts, not only which ones there are.
    EXPECT_TRUE(differs([](auto& f) { f.childrenFolderIds = {"h", "g"}; }));
    EXPECT_TRUE(differs([](auto& f) { f.hasCycle = true; }));
    EXPECT_TRUE(differs([](auto& f) { f.isSharedVault = true; }));
    EXPECT_TRUE(differs([](auto& f) { f.elementCount = 4; }));
    EXPECT_TRUE(differs([](auto& f) { f.listItemCount = 4; }));
    EXPECT_TRUE(differs([](auto& f) { f.name = "G"; }));

    const FolderState plain({.id = "f", .name = "F", .parentID = "0_0"});
    // Compared from both sides to keep equality symmetric: the plain folder view agrees in id,
    // name and parent, yet neither type may accept the other.
    EXPECT_FALSE(folder == plain);
    EXPECT_FALSE(plain == folder);
}

TEST(EmptyListElementState, PlaceholdersWithTheSameFieldsAreEqual)
{
    const std::string empty(EmptyListElementState::placeholder);
    const EmptyListElementState a(empty, empty, empty);
    EXPECT_EQ(a, EmptyListElementState(empty, empty, empty));
    EXPECT_EQ(a.hashCode(), EmptyListElementState(empty, empty, empty).hashCode());
    // The fourth argument was left out above, and passing true must make a difference; the third
    // argument counts as well.
    EXPECT_FALSE(a == EmptyListElementState(empty, empty, empty, true));
    EXPECT_FALSE(a == EmptyListElementState(empty, empty, "f"));
    EXPECT_EQ(a.deletedAt(), std::nullopt);
}

TEST(CredentialElementWithDepthAndFoldState, ComparesByTheElementsOwnEquality)
{
    const auto view = std::make_shared<const InternetAccountState>(account({"a.com"}));
    const auto twin = std::make_shared<const InternetAccountState>(account({"a.com"}));
    using Row = CredentialElementWithDepthAndFoldState;
    // Both rows hold the same pointer, so the element equals itself and only the depth and the two
    // flags could set them apart.
    EXPECT_EQ(Row(view, 1, false, false), Row(view, 1, false, false));
    EXPECT_EQ(std::hash<Row>{}(Row(view, 1, false, false)),
              std::hash<Row>{}(Row(view, 1, false, false)));
    // The twin shows the same data in another object, and since account views are equal only to
    // themselves, the rows differ too.
    EXPECT_FALSE(Row(view, 1, false, false) == Row(twin, 1, false, false));
    // From here one argument changes at a time, so equality that skipped the depth or either flag
    // would fail on its own line.
    EXPECT_FALSE(Row(view, 1, false, false) == Row(view, 2, false, false));
    EXPECT_FALSE(Row(view, 1, false, false) == Row(view, 1, true, false));
    EXPECT_FALSE(Row(view, 1, false, false) == Row(view, 1, false, true));

    const auto folder = std::make_shared<const FolderForDisplay>(folderFields());
    const auto sameFolder = std::make_shared<const FolderForDisplay>(folderFields());
    EXPECT_EQ(Row(folder, 0, true, false), Row(sameFolder, 0, true, false));
    // The two folders live at different addresses, so the row's hash must not come from the
    // pointer. Otherwise equal rows would be treated as different keys in a hash table.
    EXPECT_EQ(std::hash<Row>{}(Row(folder, 0, true, false)),
              std::hash<Row>{}(Row(sameFolder, 0, true, false)));

    // A null element is refused on construction, so a finished row has an element to compare and
    // hash.
    EXPECT_THROW(Row(nullptr, 0, false, false), std::invalid_argument);
}

// The check accepts a vector of views or of shared pointers to views, and an empty vector gives
// false.
TEST(InternetAccountListX, FindsAnAccountWithADescriptor)
{
    std::vector<InternetAccountState> accounts{account({}), account({"x"})};
    EXPECT_FALSE(hasAtLeastOneTotp(accounts));
    // Reading accounts[0] while appending to the same vector works because copyWith returns a
    // separate view before push_back can move the storage.
    accounts.push_back(accounts[0].copyWith({.totp = [] {
        return std::optional(TotpUrlDescriptor::fromSecret("K"));
    }}));
    EXPECT_TRUE(hasAtLeastOneTotp(accounts));

    std::vector<std::shared_ptr<const InternetAccountState>> pointers{
        std::make_shared<const InternetAccountState>(account({}))};
    EXPECT_FALSE(hasAtLeastOneTotp(pointers));
    // Makes a new shared view from a plain copy, which has to keep the descriptor for the check to
    // find it.
    pointers.push_back(std::make_shared<const InternetAccountState>(accounts.back()));
    EXPECT_TRUE(hasAtLeastOneTotp(pointers));
    EXPECT_FALSE(hasAtLeastOneTotp(std::vector<InternetAccountState>{}));
}

}  // namespace
}  // namespace tessaly
