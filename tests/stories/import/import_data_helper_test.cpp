#include <exception>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/events/folder_events.h"
#include "model/events/internet_account_events.h"
#include "model/events/secure_code_events.h"
#include "core/utf16.h"
#include "model/exceptions/import_exceptions.h"
#include "platform/async/attempt.h"
#include "stories/import/import_data_helper.h"
#include "stories/import/import_errors.h"
#include "support/allocation_count.h"
#include "support/source_dir.h"

#include "import_samples.h"
#include "import_vault_fake.h"

namespace tessaly {
namespace {

using testing::ImportVaultLists;

// The queued events of one kind, in order.
template <class Kind>
std::vector<const Kind*> eventsOf(const std::vector<TessalyEvent>& queue)
{
    std::vector<const Kind*> out;
    for (const auto& event : queue) {
        if (const auto* typed = event.getIf<Kind>()) out.push_back(typed);
    }
    return out;
}

const auto folderEvents = eventsOf<FolderCreationEvent>;
const auto accountEvents = eventsOf<InternetAccountCreationEvent>;
const auto codeEvents = eventsOf<SecureCodeCreationEvent>;

TEST(ImportDataHelper, FoldersAreCreatedOnceParentFirstAndExistingPersonalOnesReused)
{
    ImportVaultLists vault;
    vault.folders = {
        std::make_shared<const FolderState>(FolderState::Fields{.id = "9_1", .name = "Work", .parentID = "0_0"}),
        std::make_shared<const FolderState>(FolderState::Fields{.id = "9_2", .name = "Work", .parentID = "0_0"}),
        // Inside a shared vault: never reused.
        std::make_shared<const FolderState>(FolderState::Fields{.id = "sv3/1_1", .name = "Home", .parentID = "0_0"}),
    };
    const auto count = vault.import("name,username,password,folder\n"
                                    "a,u,p,Work/Mail\nb,u,p,Work\nc,u,p,Home\nd,u,p,Work/Mail\ne,u,p,A//B/\nf,u,p,\n",
                                    ImportType::csv);
    EXPECT_EQ(count, 6);
    const auto folders = folderEvents(vault.queue);
    ASSERT_EQ(folders.size(), 6u);
    // The last of two equal existing folders wins.
    EXPECT_EQ(folders[0]->name(), "Mail");
    EXPECT_EQ(folders[0]->parentID(), "9_2");
    EXPECT_EQ(folders[1]->name(), "Home");
    EXPECT_EQ(folders[1]->parentID(), "0_0");
    // Empty segments are folders like any other.
    EXPECT_EQ(folders[2]->name(), "A");
    EXPECT_EQ(folders[3]->name(), "");
    EXPECT_EQ(folders[3]->parentID(), folders[2]->elId());
    EXPECT_EQ(folders[4]->name(), "B");
    EXPECT_EQ(folders[4]->parentID(), folders[3]->elId());
    EXPECT_EQ(folders[5]->name(), "");
    EXPECT_EQ(folders[5]->parentID(), folders[4]->elId());
    const auto accounts = accountEvents(vault.queue);
    ASSERT_EQ(accounts.size(), 6u);
    EXPECT_EQ(accounts[0]->parentID(), folders[0]->elId());
    EXPECT_EQ(accounts[1]->parentID(), "9_2");
    EXPECT_EQ(accounts[3]->parentID(), folders[0]->elId());
    EXPECT_EQ(accounts[4]->parentID(), folders[5]->elId());
    EXPECT_EQ(accounts[5]->parentID(), "0_0");
    // Every folder event comes before the elements.
    EXPECT_TRUE(vault.queue[5].is<FolderCreationEvent>());
    EXPECT_TRUE(vault.queue[6].is<InternetAccountCreationEvent>());
}

TEST(ImportDataHelper, NamesFallBackToTheAddressThenToANumberedDefault)
{
    ImportVaultLists vault;
    vault.import("name,url,username,password,note,totp\n"
                 ",https://mail.example:8443/inbox,ann,pw,,\n"
                 ",,,,,JBSWY3DP\n"
                 ",,,,,JBSWY3DP\n"
                 "Code,,,1234,,\n"
                 ",https://www.example,,,,\n"
                 ",space title,bob,pw,,\n",
                 ImportType::csv);
    const auto accounts = accountEvents(vault.queue);
    ASSERT_EQ(accounts.size(), 5u);
    EXPECT_EQ(accounts[0]->name(), "mail.example:8443");
    // Equal rows share the number of the first of them.
    EXPECT_EQ(accounts[1]->name(), "Compte Internet 2");
    EXPECT_EQ(accounts[2]->name(), "Compte Internet 2");
    EXPECT_EQ(accounts[3]->name(), "www.example");
    // A text with a blank is no address: the name is the fallback address's host, never an
    // encoded copy of the text, which stays the account's address as written.
    EXPECT_EQ(accounts[4]->name(), "localhost");
    EXPECT_EQ(accounts[4]->urls(), std::vector<std::string>{"space title"});
    EXPECT_EQ(accounts[1]->note(), std::nullopt);

    ImportVaultLists codes;
    codes.import(R"([{"password":"1"},{"name":"PIN","password":"2"},{"password":"1"},{"password":"3","note":"n"}])", ImportType::json);
    const auto created = codeEvents(codes.queue);
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(created[0]->name(), "Code 1");
    EXPECT_EQ(created[2]->name(), "Code 1");
    EXPECT_EQ(created[3]->name(), "Code 4");
    EXPECT_EQ(created[3]->note(), "n");
    EXPECT_EQ(created[0]->note(), std::nullopt);
}

TEST(ImportDataHelper, OneTimePasswordTextsBecomeDescriptors)
{
    ImportVaultLists vault;
    vault.import("name,username,totp\n"
                 "a,u,JBSWY3DP\n"
                 "b,u,otpauth://totp/Site:ann?secret=JBSWY3DP&digits=8&algorithm=SHA256\n"
                 "c,u,otpauth://totp/Site?issuer=x\n",
                 ImportType::csv);
    const auto accounts = accountEvents(vault.queue);
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0]->totp(), TotpUrlDescriptor::fromSecret("JBSWY3DP"));
    EXPECT_EQ(accounts[1]->totp(), (TotpUrlDescriptor{.secret = "JBSWY3DP", .algorithm = "SHA256", .digits = 8}));
    // Not a valid link: the whole text is taken as the secret.
    EXPECT_EQ(accounts[2]->totp(), TotpUrlDescriptor::fromSecret("otpauth://totp/Site?issuer=x"));
}

// An algorithm without a link form would make every later export of the vault fail.
TEST(ImportDataHelper, KeysWhoseAlgorithmHasNoLinkFormTakeTheDefault)
{
    const struct {
        std::string bytes;
        ImportType type;
    } cases[] = {
        {"name,username,totp\na,u,otpauth://totp/x?secret=JBSWY3DP&algorithm=MD5\n", ImportType::csv},
        {R"([{"name":"a","username":"u","totp":"otpauth://totp/x?secret=JBSWY3DP&algorithm="}])", ImportType::json},
        {"<KeePassFile><Root><Group><Entry><String><Key>Title</Key><Value>a</Value></String><String><Key>otp</Key>"
         "<Value>otpauth://totp/x?secret=JBSWY3DP&amp;algorithm=MD5</Value></String></Entry></Group></Root></KeePassFile>",
         ImportType::keepass},
    };
    for (const auto& c : cases) {
        ImportVaultLists vault;
        ASSERT_EQ(vault.import(c.bytes, c.type), 1) << c.bytes;
        const auto accounts = accountEvents(vault.queue);
        ASSERT_TRUE(accounts[0]->totp()) << c.bytes;
        EXPECT_EQ(accounts[0]->totp(), TotpUrlDescriptor::fromSecret("JBSWY3DP")) << c.bytes;
        EXPECT_EQ(accounts[0]->totp()->toOtpauthUrl(), "otpauth://totp/?secret=JBSWY3DP") << c.bytes;
    }
    // A known name in another letter case keeps its link form.
    ImportVaultLists vault;
    vault.import("name,username,totp\na,u,otpauth://totp/x?secret=JBSWY3DP&algorithm=sha256\n", ImportType::csv);
    EXPECT_EQ(accountEvents(vault.queue)[0]->totp()->toOtpauthUrl(), "otpauth://totp/?secret=JBSWY3DP&algorithm=SHA256");
}

TEST(ImportDataHelper, ImportingTheSameFileTwiceCreatesNothingTheSecondTime)
{
    const std::string file = "name,url,username,password,note,folder,totp\n"
                             "Mail,https://a.example - https://b.example,ann,pw,,Work/Mail,JBSWY3DP\n"
                             "Mail,https://a.example,ann,pw,with note,,\n"
                             "PIN,,,1234,,Work,\n"
                             "Safe,,,9876,combination,,\n"
                             ",,,,,,JBSWY3DP\n";
    ImportVaultLists vault;
    EXPECT_EQ(vault.import(file, ImportType::csv), 5);
    vault.applyQueue();
    const auto folderCount = vault.folders.size();
    EXPECT_EQ(vault.import(file, ImportType::csv), 0);
    EXPECT_TRUE(vault.queue.empty());
    EXPECT_EQ(vault.folders.size(), folderCount);
}

// Folders are made for the elements an import creates: a file whose entries all exist already
// leaves no empty folder behind, and one whose entries partly exist makes only the folders of
// the others.
TEST(ImportDataHelper, NoFolderIsCreatedForDuplicatesAlone)
{
    ImportVaultLists vault;
    vault.accounts = {std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
        .id = "0_1", .name = "Mail", .parentID = "0_0", .urls = {}, .login = "ann", .password = "pw"})};
    const std::string keepass =
        "<KeePassFile><Root><Group><Name>Db</Name><Group><Name>Work</Name><Entry>"
        "<String><Key>Title</Key><Value>Mail</Value></String><String><Key>UserName</Key><Value>ann</Value></String>"
        "<String><Key>Password</Key><Value>pw</Value></String></Entry></Group></Group></Root></KeePassFile>";
    EXPECT_EQ(vault.import(keepass, ImportType::keepass), 0);
    EXPECT_TRUE(vault.queue.empty());
    EXPECT_EQ(vault.nextId, 1);

    EXPECT_EQ(vault.import("name,username,password,folder\nMail,ann,pw,Old/Work\nBank,bob,x,New\n", ImportType::csv), 1);
    const auto folders = folderEvents(vault.queue);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->name(), "New");
    EXPECT_EQ(accountEvents(vault.queue)[0]->parentID(), folders[0]->elId());
}

// What an import tells the user: its elements by kind, the folders it made, the duplicates it
// left out and the rows no element could take.
TEST(ImportDataHelper, TheOutcomeCountsAccountsCodesFoldersDuplicatesAndRowsLeftOut)
{
    const std::vector<std::shared_ptr<const FolderState>> folders{
        std::make_shared<const FolderState>(FolderState::Fields{.id = "9_1", .name = "Work", .parentID = "0_0"})};
    const std::vector<std::shared_ptr<const InternetAccountState>> accounts{std::make_shared<const InternetAccountState>(
        InternetAccountState::Fields{.id = "0_1", .name = "Mail", .parentID = "0_0", .urls = {}, .login = "ann", .password = "pw"})};
    const ImportPlan plan = planImport("name,url,username,password,note,folder\n"
                                       "Mail,,ann,pw,,\n"
                                       "Bank,https://b.example,bob,x,,Work/Bank\n"
                                       "PIN,,,1234,,Home\n"
                                       "Safe,,,,combination,Home\n"
                                       "Only a name,,,,,\n"
                                       ",,,,,Work\n"
                                       ",,,,,\n",
                                       ImportType::csv, folders, accounts, {});
    const ImportOutcome& outcome = plan.outcome;
    EXPECT_EQ(outcome.created, 3);
    EXPECT_EQ(outcome.accounts, 1);
    EXPECT_EQ(outcome.secureCodes, 2);
    // Bank under the existing Work, and Home.
    EXPECT_EQ(outcome.folders, 2);
    EXPECT_EQ(outcome.duplicates, 1);
    EXPECT_EQ(outcome.dropped, 2);
}

TEST(ImportDataHelper, DuplicateIsAnEqualAccountHavingAtLeastTheCandidatesAddresses)
{
    ImportVaultLists vault;
    vault.accounts = {std::make_shared<const InternetAccountState>(InternetAccountState::Fields{
        .id = "0_1", .name = "Mail", .parentID = "0_0", .urls = {"https://a.example", "https://b.example"}, .login = "ann",
        .password = "pw"})};
    const struct {
        std::string row;
        bool duplicate;
    } cases[] = {
        {"Mail,https://b.example,ann,pw,", true},
        {"Mail,,ann,pw,", true},
        {"Mail,https://c.example,ann,pw,", false},
        {"Mail,https://a.example,ann,pw2,", false},
        {"Mail,https://a.example,ann,pw,a note", false},
        {"mail,https://a.example,ann,pw,", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vault.import("name,url,username,password,note\n" + c.row + "\n", ImportType::csv), c.duplicate ? 0 : 1) << c.row;
        vault.queue.clear();
    }
    // Rows of one import are not duplicates of each other.
    EXPECT_EQ(vault.import("name,username,password\nX,u,p\nX,u,p\n", ImportType::csv), 2);
}

TEST(ImportDataHelper, AFileThatFailsQueuesNothing)
{
    // A path of a million folders.
    std::string deepPath = "a";
    for (int i = 0; i < 999'999; ++i) deepPath += "/a";
    const struct {
        std::string bytes;
        ImportType type;
    } cases[] = {
        {"name,username,password,folder\nMail,ann,pw,Work\n\nBank,bob,x,Home\n", ImportType::csv},
        {"name,username,totp,folder\nMail,ann,,Work\nBank,bob,otpauth://totp/x?secret=A&digits=eight,Home\n", ImportType::csv},
        {"<KeePassFile><Root><Group><Name>W</Name><Entry/></Group>", ImportType::keepass},
        {R"([{"name":"a","username":"b","folder":"W"},{"name":1}])", ImportType::json},
        {"not a zip", ImportType::xlsx},
        {"name,username,folder\nMail,ann,ok\nBank,bob," + deepPath + "\n", ImportType::csv},
    };
    for (const auto& c : cases) {
        ImportVaultLists vault;
        EXPECT_ANY_THROW(vault.import(c.bytes, c.type)) << c.bytes;
        EXPECT_TRUE(vault.queue.empty()) << c.bytes;
        EXPECT_EQ(vault.nextId, 1) << c.bytes;
    }
}

// How an import ended: what it raised, or how many elements it created.
struct ImportEnding {
    std::exception_ptr failure;
    std::int64_t created = 0;
};

ImportEnding importInto(ImportVaultLists& vault, const std::string& bytes, ImportType type)
{
    ImportEnding ending;
    try {
        ending.created = vault.import(bytes, type);
    } catch (...) {
        ending.failure = std::current_exception();
    }
    return ending;
}

// The ending in words: the refusal (its type and text), or what was queued, kind by kind.
std::string describe(const ImportEnding& ending, const ImportVaultLists& vault)
{
    try {
        if (ending.failure) std::rethrow_exception(ending.failure);
    } catch (const std::exception& error) {
        return typeid(error).name() + std::string(" ") + error.what();
    }
    std::string text = "created " + std::to_string(ending.created) + ":";
    for (const TessalyEvent& event : vault.queue) text.append(" ").append(event.tag());
    return text;
}

// Memory that runs out at any one block an import asks for, over a few small files of each kind,
// refuses the file with the import's own error and queues nothing, or lets the import end as it
// would have: the program goes on, and every block asked for is given back.
TEST(ImportDataHelper, AnyBlockRefusedRefusesTheFileOrLetsTheImportEnd)
{
    const std::pair<std::string, ImportType> kinds[] = {
        {"csv_import", ImportType::csv},
        {"json_import", ImportType::json},
        {"keepass_import", ImportType::keepass},
        {"xlsx_import", ImportType::xlsx},
    };
    const auto lists = [] {
        // A folder to reuse, an account a row duplicates.
        ImportVaultLists vault;
        vault.folders = {std::make_shared<const FolderState>(FolderState::Fields{.id = "9_1", .name = "Work", .parentID = "0_0"})};
        vault.accounts = {std::make_shared<const InternetAccountState>(
            InternetAccountState::Fields{.id = "9_2", .name = "Mail", .parentID = "0_0", .login = "ann", .password = "pw"})};
        return vault;
    };
    std::size_t files = 0;
    for (const auto& [kind, kindType] : kinds) {
        // Named again: clang 14 cannot capture a structured binding in a lambda.
        const ImportType type = kindType;
        for (const auto& file : std::filesystem::directory_iterator(testing::sourceDir() / "tests/fuzz/import/corpus" / kind)) {
            ++files;
            const std::string bytes = testing::readFileBytes(file.path());
            const std::string name = kind + "/" + file.path().filename().string();
            ImportVaultLists whole = lists();
            const std::string unhindered = describe(importInto(whole, bytes, type), whole);
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                const testing::AllocationCount count;
                {
                    ImportVaultLists vault = lists();
                    ImportEnding ending;
                    reached = testing::refusingBlock(n, [&] { ending = importInto(vault, bytes, type); });
                    const auto* refused = failureAs<ImportFileException>(ending.failure);
                    if (refused && refused->reason() == ImportFileException::Reason::outOfMemory) {
                        EXPECT_EQ(refused->problem(), "needs more memory than this machine has") << name << ", block " << n;
                        EXPECT_TRUE(vault.queue.empty()) << name << ", block " << n;
                    } else {
                        EXPECT_EQ(describe(ending, vault), unhindered) << name << ", block " << n;
                    }
                }
                EXPECT_LE(count.heldBytes(), 0) << name << ", block " << n;
            }
        }
    }
    EXPECT_GE(files, 12u);
}

// Rows are planned as they are read, yet a file is judged whole: a fault in reading it, wherever
// it lies, is the one reported before any row that cannot be imported; of those rows, the first.
TEST(ImportDataHelper, AReadingFaultIsReportedBeforeARowThatCannotBeImported)
{
    const std::string badTotp = "otpauth://totp/x?secret=A&digits=eight";
    std::string deepPath = "f";
    for (int i = 0; i < 100; ++i) deepPath += "/f";
    std::string deepGroups;
    for (int i = 0; i < 101; ++i) deepGroups += "<Group><Name>g</Name>";
    const struct {
        std::string bytes;
        ImportType type;
        std::string failure;
    } cases[] = {
        {"name,username,totp\nMail,ann," + badTotp + "\nBank,bob,\nShop,eve\n", ImportType::csv,
         "row 4 has 2 cells where the header has 3"},
        {"name,username,folder\nMail,ann," + deepPath + "\nBank,bob,ok\nShop,eve\n", ImportType::csv,
         "row 4 has 2 cells where the header has 3"},
        {"name,username,folder,totp\nMail,ann,ok," + badTotp + "\nBank,bob," + deepPath + ",\n", ImportType::csv,
         "has a one-time-password link with a number that cannot be read (row 1)"},
        {"name,username,folder,totp\nMail,ann," + deepPath + "," + badTotp + "\nBank,bob,ok,\n", ImportType::csv,
         "has a one-time-password link with a number that cannot be read (row 1)"},
        {"name,username,folder,totp\nMail,ann," + deepPath + ",\nBank,bob,ok," + badTotp + "\n", ImportType::csv,
         "has a folder path of more than 100 folders (row 1)"},
        {"<KeePassFile><Root>" + deepGroups + "<Entry/></Group></Root><Root>", ImportType::keepass, "damaged"},
    };
    for (const auto& c : cases) {
        ImportVaultLists vault;
        std::string failure = "imported";
        try {
            vault.import(c.bytes, c.type);
        } catch (const CSVWrongFormatException& error) {
            failure = error.details().value_or("");
        } catch (const ImportFileException& error) {
            failure = error.reason() == ImportFileException::Reason::damaged ? "damaged" : error.problem();
        }
        EXPECT_EQ(failure, c.failure) << c.bytes.substr(0, 80);
        EXPECT_TRUE(vault.queue.empty()) << c.bytes.substr(0, 80);
    }
}

TEST(ImportDataHelper, FolderPathsNestUpToAHundredFolders)
{
    std::string path = "f";
    for (int i = 1; i < 100; ++i) path += "/f";
    ImportVaultLists vault;
    EXPECT_EQ(vault.import("name,username,folder\nMail,ann," + path + "\n", ImportType::csv), 1);
    EXPECT_EQ(folderEvents(vault.queue).size(), 100u);
    try {
        vault.import("name,username,folder\nMail,ann," + path + "/f\n", ImportType::csv);
        FAIL();
    } catch (const ImportFileException& error) {
        EXPECT_EQ(error.problem(), "has a folder path of more than 100 folders (row 1)");
    }
}

// A folder path costs its own segments, never its prefixes: rows of distinct paths twice as deep
// hold about twice the memory while planned, where every prefix kept as a key held four times.
TEST(ImportDataHelper, DeepFolderPathsHoldMemoryInProportionToTheirText)
{
    const auto held = [](int depth) {
        std::string csv = "name,username,folder\n";
        for (int row = 0; row < 200; ++row) {
            std::string path = "row " + std::to_string(row);
            for (int level = 1; level < depth; ++level) path += "/" + std::string(40, 'f');
            csv += "Site,ann," + path + "\n";
        }
        const testing::AllocationCount count;
        const ImportPlan plan = planImport(csv, ImportType::csv, {}, {}, {});
        EXPECT_EQ(plan.folders.size(), static_cast<std::size_t>(200 * depth));
        return count.peakBytes();
    };
    const std::size_t shallow = held(50);
    const std::size_t deep = held(100);
    EXPECT_LT(deep, shallow * 5 / 2) << "shallow " << shallow << ", deep " << deep;
}

// Each folder and element an import creates costs some hundred bytes: a file that would create
// more than the limit is refused, in the memory the limit takes.
TEST(ImportDataHelper, MoreFoldersAndElementsThanTheLimitAreRefused)
{
    std::string nested;
    for (int level = 1; level < 100; ++level) nested += "/f";
    // A hundred folders and one account a row.
    constexpr std::size_t rows = kMaxImportElements / 101 + 1;
    std::string csv = "name,username,folder\n";
    for (std::size_t row = 0; row < rows; ++row) csv += "Site,ann," + std::to_string(row) + nested + "\n";
    const auto code = testing::exitCodeWithinMemory(1024u * 1024u * 1024u, [&csv] {
        if (testing::refusedFor(ImportFileException::Reason::tooManyElements, [&csv] { planImport(csv, ImportType::csv, {}, {}, {}); }) != 0) {
            return 1;
        }
        // A row fewer creates as many as the limit allows.
        csv.resize(csv.rfind('\n', csv.size() - 2) + 1);
        return planImport(csv, ImportType::csv, {}, {}, {}).identifiersNeeded() == (rows - 1) * 101 ? 0 : 2;
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
}

// An element keeps the first hundred addresses of a long list, and the others are counted for the
// user: one-letter addresses (32 bytes each once read, for two or four of the file) no longer take
// memory many times the file's, at either of two sizes.
TEST(ImportDataHelper, LongAddressListsKeepTheirFirstAddressesAndCountTheRest)
{
    const auto fileOf = [](ImportType type, std::size_t count) {
        std::string out = type == ImportType::csv ? "name,urls\nSite,\"" : R"([{"name":"Site","urls":[)";
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0) out += ',';
            // Empty addresses are none: they take no place among those kept.
            out += type == ImportType::csv ? (i % 2 == 0 ? "" : "a" + std::to_string(i)) : i % 2 == 0 ? "\"\"" : "\"a\"";
        }
        return out + (type == ImportType::csv ? "\"\n" : "]}]");
    };
    for (const ImportType type : {ImportType::csv, ImportType::json}) {
        for (const std::size_t count : {200'000u, 400'000u}) {
            const std::string file = fileOf(type, count);
            const testing::AllocationCount allocated;
            const ImportPlan plan = planImport(file, type, {}, {}, {});
            EXPECT_LT(allocated.peakBytes(), 4 * file.size()) << count;
            ASSERT_EQ(plan.elementCount, 1u);
            const auto& urls = plan.elements[0][0].urls;
            ASSERT_EQ(urls.size(), kMaxImportUrls) << count;
            EXPECT_EQ(urls.front(), type == ImportType::csv ? "a1" : "a");
            EXPECT_EQ(plan.outcome.urlsLeftOut, static_cast<std::int64_t>(count / 2 - kMaxImportUrls)) << count;
        }
    }
    // A list of nothing but empty texts still makes the object an account, without addresses.
    const ImportPlan empty = planImport(R"([{"name":"Mail","password":"pw","urls":["",""]}])", ImportType::json, {}, {}, {});
    ASSERT_EQ(empty.elementCount, 1u);
    EXPECT_FALSE(empty.elements[0][0].isSecureCode);
    EXPECT_TRUE(empty.elements[0][0].urls.empty());
    EXPECT_EQ(empty.outcome.urlsLeftOut, 0);
}

// Addresses kept cost their place besides their text: rows of a hundred short ones each are
// refused once they outgrow what an import holds, rather than taking sixteen times the file.
TEST(ImportDataHelper, RowsOfManyShortAddressesAreBounded)
{
    std::string row = "Site,\"a";
    for (std::size_t i = 1; i < kMaxImportUrls; ++i) row += ",a";
    row += "\"\n";
    std::string csv = "name,urls\n";
    while (csv.size() < 8u * 1024u * 1024u) csv += row;
    const auto code = testing::exitCodeWithinMemory(1024u * 1024u * 1024u, [&csv] {
        return testing::refusedFor(ImportFileException::Reason::tooMuchText, [&csv] { planImport(csv, ImportType::csv, {}, {}, {}); });
    });
    if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
    EXPECT_EQ(*code, 0);
}

TEST(ImportDataHelper, FileLargerThanTheLimitIsRefusedBeforeReading)
{
    ImportVaultLists vault;
    const std::string big(kMaxImportFileBytes + 1, 'a');
    try {
        vault.import(big, ImportType::csv);
        FAIL();
    } catch (const ImportFileException& error) {
        EXPECT_EQ(error.problem(), "is larger than the 64 MB an import reads");
    }
}

// Exports of about 16 MB as other managers write them: a browser's CSV (rows of about 150 bytes)
// and a KeePass XML file, each with its number of accounts.
struct LargeExport {
    const char* kind;
    ImportType type;
    std::string bytes;
    std::size_t accounts;
};

std::vector<LargeExport> largeExports()
{
    constexpr int kAccounts = 110000;
    std::string csv = "name,url,username,password,note,folder\n";
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KeePassFile><Root><Group><Name>Db</Name>";
    for (int i = 0; i < kAccounts; ++i) {
        const std::string n = std::to_string(i);
        const std::string folder = "Folder " + std::to_string(i % 40);
        csv += "Site " + n + ",https://www.site" + n + ".example/account/login?next=%2Fhome%2Fsettings,first.last" +
               std::to_string(i % 977) + "@mail.example,Pw-" + n + "-abcdefghijklm," + (i % 5 == 0 ? "a note for " + n : "") +
               "," + folder + "/Sub " + std::to_string(i % 7) + "\n";
        if (i % 200 == 0) xml += (i == 0 ? "" : "</Group>") + std::string("<Group><Name>") + folder + "</Name>";
        xml += "<Entry><String><Key>Title</Key><Value>Site " + n + "</Value></String><String><Key>URL</Key><Value>https://www.site" +
               n + ".example/</Value></String><String><Key>UserName</Key><Value>user" + n +
               "</Value></String><String><Key>Password</Key><Value>Pw-" + n + "-x!y</Value></String></Entry>";
    }
    xml += "</Group></Group></Root></KeePassFile>";
    return {{"CSV", ImportType::csv, std::move(csv), kAccounts}, {"KeePass", ImportType::keepass, std::move(xml), kAccounts}};
}

// The import story's work on a large file, whose bytes it lets go once they are planned: the
// process never holds more than five times the file (the file included), the events it makes
// among them.
TEST(ImportDataHelper, ALargeFileImportsWithinFiveTimesItsSize)
{
    for (LargeExport& large : largeExports()) {
        auto file = std::make_unique<std::string>(std::move(large.bytes));
        const std::size_t size = file->size();
        const auto code = testing::exitCodeWithinMemory(4 * size, [&] {
            ImportPlan plan = planImport(*file, large.type, {}, {}, {});
            file.reset();
            std::vector<std::string> identifiers;
            identifiers.reserve(plan.identifiersNeeded());
            for (std::size_t i = 0; i < plan.identifiersNeeded(); ++i) identifiers.push_back("0_" + std::to_string(i + 1));
            const std::size_t folders = plan.folders.size();
            const std::vector<TessalyEvent> events = buildImportEvents(std::move(plan), std::move(identifiers), DateTime::now());
            return events.size() == folders + large.accounts && accountEvents(events).size() == large.accounts ? 0 : 1;
        });
        if (!code) GTEST_SKIP() << "no bounded child under a sanitizer";
        EXPECT_EQ(*code, 0) << large.kind << ", " << size / 1024 << " KiB";
    }
}

TEST(ImportDataHelper, Latin1FileReadsItsAccents)
{
    ImportVaultLists vault;
    vault.import("name,username,password\nCaf\xE9,ann,pw\n", ImportType::csv);
    ASSERT_EQ(accountEvents(vault.queue).size(), 1u);
    EXPECT_EQ(accountEvents(vault.queue)[0]->name(), "Caf\xC3\xA9");
}

enum class TextEncoding { utf8, utf8WithMark, utf16LittleEndian, utf16BigEndian };

// A text's bytes in an encoding, with its byte-order mark unless plain UTF-8.
std::string encodedAs(const std::string& utf8, TextEncoding encoding)
{
    if (encoding == TextEncoding::utf8) return utf8;
    if (encoding == TextEncoding::utf8WithMark) return "\xEF\xBB\xBF" + utf8;
    const bool little = encoding == TextEncoding::utf16LittleEndian;
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : toUtf16(utf8)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

// What a KeePass file reads as: its rows and the fields it leaves out, or its refusal.
struct KeepassReading {
    std::vector<CSVParseResult> rows;
    std::vector<UnreadColumn> unread;
    std::string refusal;

    friend bool operator==(const KeepassReading&, const KeepassReading&) = default;
};

KeepassReading keepassReadingOf(const std::string& bytes)
{
    KeepassReading reading;
    try {
        ImportRows read = readImportFile(bytes, ImportType::keepass);
        reading.rows = std::move(read.rows);
        reading.unread = std::move(read.unread);
    } catch (const ImportFileException& error) {
        reading.refusal = error.problem();
    } catch (const NotKeepassFileException&) {
        reading.refusal = "not a KeePass file";
    }
    return reading;
}

// A KeePass file in UTF-16 of either byte order, or in UTF-8 with a mark, reads as the same file
// in UTF-8 does, whatever encoding it declares: the same rows, the same fields left out, the same
// refusal.
TEST(ImportDataHelper, KeepassFileReadsTheSameInAnyEncodingItsMarkNames)
{
    const std::string root = "<KeePassFile><Root><Group><Name>Caf\u00e9 \u20ac</Name><Entry>"
                             "<String><Key>Title</Key><Value>\U0001F600 \u4e2d\u6587</Value></String>"
                             "<String><Key>UserName</Key><Value>ann</Value></String>"
                             "<String><Key>Password</Key><Value>p\u00e4ss&amp;w\u00f6rd&#x1F511;</Value></String>"
                             "<String><Key>Notes</Key><Value>line\r\nnext</Value></String>"
                             "<String><Key>PIN</Key><Value>1234</Value></String>"
                             "</Entry></Group></Root></KeePassFile>";
    std::vector<std::pair<std::string, std::string>> files = {
        {"declared UTF-16", "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n" + root},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n" + root},
        {"undeclared", root},
        {"not well-formed", "<KeePassFile><Root>\n<Entry>\u00e9</Root></KeePassFile>"},
        {"another root", "<database><group/></database>"},
    };
    if (std::filesystem::is_directory(testing::importSamplesDir())) {
        for (const char* sample : {"pi-keepass.xml", "kpxc-NewDatabase.xml"}) files.emplace_back(sample, testing::readImportSample(sample));
    }
    for (const auto& [kind, utf8] : files) {
        const KeepassReading expected = keepassReadingOf(utf8);
        EXPECT_TRUE(expected.refusal.empty() == (kind != "not well-formed" && kind != "another root")) << kind << ": " << expected.refusal;
        for (const TextEncoding encoding : {TextEncoding::utf8WithMark, TextEncoding::utf16LittleEndian, TextEncoding::utf16BigEndian}) {
            const KeepassReading read = keepassReadingOf(encodedAs(utf8, encoding));
            EXPECT_TRUE(read == expected) << kind << " in encoding " << static_cast<int>(encoding) << ": " << read.rows.size() << " rows, \""
                                          << read.refusal << "\"";
        }
    }
}

// Bytes after a UTF-16 mark that are not UTF-16 are refused as such, not read as another text.
TEST(ImportDataHelper, KeepassFileMarkedUtf16ThatIsNotIsRefused)
{
    const std::string head = encodedAs("<KeePassFile/>", TextEncoding::utf16LittleEndian);
    // A byte left over, a surrogate alone at the end, one without its first half, one whose second
    // half is missing; the same in the other byte order.
    const std::string cases[] = {
        head + "x",
        head + std::string("\x00\xD8", 2),
        head + std::string("\x00\xDC", 2) + head.substr(2),
        head + std::string("\x00\xD8<\x00", 4),
        "\xFE\xFF" + std::string("\xDC\x00\x00<", 4),
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(keepassReadingOf(bytes).refusal, "begins with a UTF-16 byte-order mark but is not UTF-16 text") << bytes.size();
    }
}

// The exports of other managers: how many elements each gives (counted apart with Python's csv
// module and the rules of the header names), and a few of them in full.
TEST(ImportDataHelper, ExportsOfOtherManagers)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const struct {
        const char* file;
        ImportType type;
        std::int64_t count;
    } cases[] = {
        {"pi-chrome.csv", ImportType::csv, 12},      {"pi-firefox.csv", ImportType::csv, 14},
        {"pi-lastpass.csv", ImportType::csv, 12},    {"pi-bitwarden.csv", ImportType::csv, 13},
        {"pi-nordpass.csv", ImportType::csv, 13},    {"pi-1password8.csv", ImportType::csv, 13},
        {"pi-keepass1.csv", ImportType::csv, 13},    {"pi-keepassx2.csv", ImportType::csv, 13},
        {"pi-keepass.xml", ImportType::keepass, 14}, {"kpxc-NewDatabase.xml", ImportType::keepass, 4},
    };
    for (const auto& c : cases) {
        ImportVaultLists vault;
        std::int64_t count = -1;
        try {
            count = vault.import(testing::readImportSample(c.file), c.type);
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.file << ": " << error.what();
        }
        EXPECT_EQ(count, c.count) << c.file;
        vault.applyQueue();
        EXPECT_EQ(vault.import(testing::readImportSample(c.file), c.type), 0) << c.file << " a second time";
    }
}

// What the exports of other managers hold that no element received: never a column the import
// reads, whatever for (Bitwarden's "type" names the kind each row becomes), and every other one
// that held text.
TEST(ImportDataHelper, ExportsOfOtherManagersTellOnlyWhatNoElementReceived)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    const struct {
        const char* file;
        ImportType type;
        std::vector<UnreadColumn> unread;
    } cases[] = {
        {"pi-bitwarden.csv", ImportType::csv, {{"fields", 6, 1}}},
        {"pi-keepassx2.csv", ImportType::csv, {}},
        {"pi-chrome.csv", ImportType::csv, {}},
        {"pi-firefox.csv",
         ImportType::csv,
         {{"guid", 6, 14}, {"timecreated", 7, 14}, {"timelastused", 8, 14}, {"timepasswordchanged", 9, 14}}},
        {"kpxc-NewDatabase.xml", ImportType::keepass, {{"CustomString", 0, 1}, {"Protected String", 0, 1}}},
    };
    for (const auto& c : cases) {
        const ImportPlan plan = planImport(testing::readImportSample(c.file), c.type, {}, {}, {});
        EXPECT_EQ(plan.outcome.unread, c.unread) << c.file;
    }
}

TEST(ImportDataHelper, BitwardenCsvKeepsFoldersNotesAndAddresses)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    ImportVaultLists vault;
    vault.import(testing::readImportSample("pi-bitwarden.csv"), ImportType::csv);
    vault.applyQueue();
    const auto found = std::ranges::find_if(vault.accounts, [](const auto& a) { return a->name() == "dpbx@fner.ws"; });
    ASSERT_NE(found, vault.accounts.end());
    EXPECT_EQ(vault.pathOf((*found)->parentID()), "Emails/WS");
    EXPECT_EQ((*found)->note(), "For financial purpose only!");
    const auto bank = std::ranges::find_if(vault.accounts, [](const auto& a) { return a->name() == "aib"; });
    ASSERT_NE(bank, vault.accounts.end());
    EXPECT_EQ((*bank)->urls(), std::vector<std::string>{"https://onlinebanking.aib.ie"});
    EXPECT_EQ(vault.pathOf((*bank)->parentID()), "Bank");
}

TEST(ImportDataHelper, KeepassExportKeepsGroupsAndLeavesHistoryOut)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    ImportVaultLists vault;
    vault.import(testing::readImportSample("kpxc-NewDatabase.xml"), ImportType::keepass);
    vault.applyQueue();
    std::vector<std::string> placed;
    for (const auto& account : vault.accounts) placed.push_back(vault.pathOf(account->parentID()) + ": " + account->name());
    EXPECT_EQ(placed, (std::vector<std::string>{"NewDatabase: Sample Entry 1", "NewDatabase: Sample Entry 2",
                                                "NewDatabase/Windows/Subsub: Subsub Entry", "NewDatabase/Recycle Bin: delentry"}));
}

TEST(ImportDataHelper, ExportsThisReaderDoesNotTakeFailClearly)
{
    TESSALY_SKIP_WITHOUT_IMPORT_SAMPLES();
    ImportVaultLists vault;
    // A headerless file whose first line has one cell: no separator fits. Without that line, its
    // first row of data names no column.
    const std::string dashlane = testing::readImportSample("pi-dashlane-headerless.csv");
    const struct {
        std::string text;
        CsvProblem::Kind kind;
    } headerless[] = {
        {dashlane, CsvProblem::Kind::noSuitableDelimiter},
        {dashlane.substr(dashlane.find('\n') + 1), CsvProblem::Kind::noKnownColumn},
    };
    for (const auto& c : headerless) {
        try {
            vault.import(c.text, ImportType::csv);
            ADD_FAILURE() << "a headerless file was read";
        } catch (const CSVWrongFormatException& error) {
            EXPECT_EQ(error.problem().kind, c.kind);
        }
    }
    // Another manager's JSON, an object rather than this app's rows.
    EXPECT_THROW(vault.import(testing::readImportSample("kpxc-bitwarden_export.json"), ImportType::json),
                 ImportFileException);
    // A KeePassX 0.4 file has another root element.
    EXPECT_THROW(vault.import(testing::readImportSample("pi-keepassx-0.4.xml"), ImportType::keepass),
                 NotKeepassFileException);
    EXPECT_TRUE(vault.queue.empty());
}

}  // namespace
}  // namespace tessaly
