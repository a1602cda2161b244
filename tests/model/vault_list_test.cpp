/*
 * Checks how the stored list of personal and pro vaults is read from its file text and written
 * back. readFile passes a text to PersistableVaultList::fromFileText and gathers the log lines, so
 * a test can tell a plain read from a repaired one. Broken syntax in a longer text ends in a
 * repaired or default list with one log line, while well-formed JSON with missing or mistyped keys
 * throws. The later tests build single pro vaults through proDescription and readPro, then check
 * defaults, older keys, e-mail case, copies and comparison with a server reply.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/server/pro_config_response.h"
#include "model/vault_list/persistable_vault_list.h"

namespace tessaly {
namespace {

const std::string kDefaultText = R"({"nextVaultIndex":1,"persoVaultList":[],"proVaultList":[]})";

// Builds the JSON of one pro vault. The extra fields land inside deviceMetadata, right after
// appVersion, so the argument must be empty or begin with a comma; the two closing braces then end
// deviceMetadata and the whole object.
std::string proDescription(const std::string& fields)
{
    return R"({"index":2,"deviceId":"d-1","email":"ann@corp.example","config":{"bankName":"Corp"},)"
           R"("serverUrl":"https://pro.example","deviceMetadata":{"deviceName":"PC",)"
           R"("appVersion":"3.1.0")" +
           fields + "}}";
}

ProVaultPublicDescription readPro(const std::string& text)
{
    return ProVaultPublicDescription::fromJson(json::parseObject(text));
}

struct Read {
    PersistableVaultList list;
    std::vector<std::string> logs;
};

// The callback writes into the local result while the text is being parsed, so the log lines are
// complete once fromFileText returns. An exception from the parser passes through to the test.
Read readFile(std::optional<std::string> text)
{
    Read read;
    read.list = PersistableVaultList::fromFileText(
        text, [&](const std::string& line) { read.logs.push_back(line); });
    return read;
}

TEST(VaultListFile, MissingFileReadsAsTheDefaultListWhoseTextIsWritten)
{
    // nullopt stands for a file that does not exist. That is a normal first state, so nothing is
    // logged.
    const Read read = readFile(std::nullopt);
    EXPECT_EQ(read.list, PersistableVaultList::defaultList());
    EXPECT_EQ(read.list.nextVaultIndex, 1);
    EXPECT_EQ(PersistableVaultList::defaultList().toFileText(), kDefaultText);
    EXPECT_TRUE(read.logs.empty());
}

TEST(VaultListFile, ShortTextsReadAsTheDefaultList)
{
    // These texts give the default list silently, even "x", which is not JSON. Longer broken texts
    // give one log line, as a later test shows.
    for (const char* text : {"{}", "", "x"}) {
        const Read read = readFile(std::string(text));
        EXPECT_EQ(read.list, PersistableVaultList::defaultList()) << text;
        EXPECT_TRUE(read.logs.empty()) << text;
    }
}

TEST(VaultListFile, TrailingCharactersAreRepairedWithOneLogLine)
{
    const std::string stored =
        R"({"nextVaultIndex":4,"persoVaultList":[{"index":1,"name":"Perso"}],"proVaultList":[]})";
    // The two surplus braces make the text invalid as a whole, yet the object before them is kept.
    // The log line quotes the text as it was found, surplus included.
    const Read read = readFile(stored + "}}");
    EXPECT_EQ(read.list.nextVaultIndex, 4);
    ASSERT_EQ(read.list.persoVaultList.size(), 1u);
    EXPECT_EQ(read.list.persoVaultList[0].name, "Perso");
    EXPECT_EQ(read.logs,
              std::vector<std::string>{"Vault list file bad format exception : " + stored + "}}"});
}

TEST(VaultListFile, TheTailACrashLeavesIsRepairedWithoutReadingTheTextAgainPerByte)
{
    const std::string stored =
        R"({"nextVaultIndex":4,"persoVaultList":[{"index":1,"name":"Perso"}],"proVaultList":[]})";
    // The repaired flag says whether a log line is expected. JSON allows blanks after the value,
    // so trailing blanks are no damage. With 50 KB of NUL bytes, a repair that dropped one byte
    // and parsed again would parse the text 51,200 times.
    const struct {
        const char* name;
        std::string text;
        bool repaired;
    } cases[] = {
        {"50 KB of NUL bytes", stored + std::string(50 * 1024, '\0'), true},
        {"blanks, then NUL bytes", stored + " \n" + std::string(50 * 1024, '\0'), true},
        {"a lone surrogate, then NUL bytes",
         R"({"nextVaultIndex":4,"persoVaultList":[{"index":1,"name":"Perso\ud800"}],)"
         R"("proVaultList":[]})" + std::string(1024, '\0'),
         true},
        {"trailing blanks only", stored + " \r\n\t", false},
    };
    for (const auto& c : cases) {
        const Read read = readFile(c.text);
        EXPECT_EQ(read.list.nextVaultIndex, 4) << c.name;
        // ASSERT rather than EXPECT, since the next line reads element 0 and needs it to exist.
        ASSERT_EQ(read.list.persoVaultList.size(), 1u) << c.name;
        // Just the prefix is compared, because one case has a lone surrogate after the name and
        // its decoded form is left open here.
        EXPECT_TRUE(read.list.persoVaultList[0].name.starts_with("Perso")) << c.name;
        EXPECT_EQ(read.logs.size(), c.repaired ? 1u : 0u) << c.name;
    }
}

TEST(VaultListFile, AFileBeyondRepairEndsAsTheDefaultList)
{
    // One text was never JSON, one breaks off in the middle, and one is an empty object followed
    // by NUL bytes. The last differs from plain "{}", which reads silently: here the tail costs
    // one log line.
    for (const std::string& text : {std::string("{not json at all"),
                                   std::string(R"({"nextVaultIndex":4,"persoVaultList":[)"),
                                   std::string("{}") + std::string(100, '\0')}) {
        const Read read = readFile(text);
        EXPECT_EQ(read.list, PersistableVaultList::defaultList()) << text;
        EXPECT_EQ(read.logs.size(), 1u) << text;
    }
}

TEST(VaultListFile, MissingOrMistypedKeysFailTheRead)
{
    // These texts are valid JSON, so the repair does not apply and the error reaches the caller
    // instead of a default list. A null list is refused like a missing one.
    const char* failing[] = {
        R"({"nextVaultIndex":1,"persoVaultList":[]})",
        R"({"nextVaultIndex":"1","persoVaultList":[],"proVaultList":[]})",
        R"({"nextVaultIndex":1,"persoVaultList":[{"index":3.0,"name":"P"}],"proVaultList":[]})",
        R"({"nextVaultIndex":1,"persoVaultList":[{"index":3}],"proVaultList":[]})",
        R"({"nextVaultIndex":1,"persoVaultList":null,"proVaultList":[]})",
    };
    for (const char* text : failing) {
        EXPECT_THROW(readFile(std::string(text)), JsonReadError) << text;
    }
}

TEST(VaultListFile, VaultIndicesAreStrictForPersonalVaultsOnly)
{
    // 3.0 and 2.0 are accepted here and read as the integers 3 and 2, while the test above refuses
    // 3.0 as the index of a personal vault.
    const Read read = readFile(
        std::string(R"({"nextVaultIndex":3.0,"persoVaultList":[],)") + R"("proVaultList":[)" +
        R"({"index":2.0,"deviceId":"d","email":"a@b.c","config":{"bankName":"B"},)"
        R"("serverUrl":"u","deviceMetadata":{"deviceName":"n","appVersion":"1"}}]})");
    EXPECT_EQ(read.list.nextVaultIndex, 3);
    ASSERT_EQ(read.list.proVaultList.size(), 1u);
    EXPECT_EQ(read.list.proVaultList[0].index(), 2);
}

TEST(VaultListFile, WritesEveryKeyInOrderAsCompactJson)
{
    PersistableVaultList list;
    list.nextVaultIndex = 3;
    list.persoVaultList = {{1, "Perso"}};
    // The address is given with capitals and expected in lower case below. The single operating
    // system text is written under two keys, osNameAndVersion and osVersion.
    list.proVaultList = {ProVaultPublicDescription(
        2, "d-1", "Ann@Corp.example",
        {"Corp", true, std::vector<SSOConfig>{{"https://idp.example/.well-known", "app"}}},
        "https://pro.example", {"PC", "Windows 11", "3.1.0", InstallType::msi})};
    const std::string expected =
        R"({"nextVaultIndex":3,"persoVaultList":[{"index":1,"name":"Perso"}],"proVaultList":[)"
        R"({"index":2,"deviceId":"d-1","email":"ann@corp.example","config":{"bankName":"Corp",)"
        R"("preventUpdatePopup":true,"ssoConfigs":[{"openid_configuration_url":)"
        R"("https://idp.example/.well-known","client_id":"app"}]},"serverUrl":"https://pro.example",)"
        R"("deviceMetadata":{"deviceName":"PC","osNameAndVersion":"Windows 11",)"
        R"("osVersion":"Windows 11","appVersion":"3.1.0","installType":"msi"}}]})";
    EXPECT_EQ(list.toFileText(), expected);
    // Reading the written text must give an equal list, so nothing may get lost or change on the
    // way.
    EXPECT_EQ(readFile(expected).list, list);
}

TEST(VaultListFile, InstallTypeMapping)
{
    // "portable" maps to msi, while a null or missing value falls back to store.
    const std::pair<std::string, InstallType> cases[] = {
        {R"(,"installType":"msi")", InstallType::msi},
        {R"(,"installType":"portable")", InstallType::msi},
        {R"(,"installType":"store")", InstallType::store},
        {R"(,"installType":null)", InstallType::store},
        {"", InstallType::store},
    };
    for (const auto& [fields, expected] : cases) {
        EXPECT_EQ(readPro(proDescription(fields)).deviceMetadata().installType, expected) << fields;
    }
}

TEST(VaultListFile, OperatingSystemTextFallsBackToTheOlderKey)
{
    // A text that has just osVersion fills osNameAndVersion, and writing it again puts the value
    // under both keys, so readers of either key find it.
    const ProVaultPublicDescription older = readPro(proDescription(R"(,"osVersion":"Win 10")"));
    EXPECT_EQ(older.deviceMetadata().osNameAndVersion, "Win 10");
    EXPECT_EQ(json::serialize(older.deviceMetadata().toMap()),
              R"({"deviceName":"PC","osNameAndVersion":"Win 10","osVersion":"Win 10",)"
              R"("appVersion":"3.1.0","installType":"store"})");
    // With neither key the text is empty, not an error. With both, as in the next check, the newer
    // key wins.
    EXPECT_EQ(readPro(proDescription("")).deviceMetadata().osNameAndVersion, "");
    EXPECT_EQ(readPro(proDescription(R"(,"osNameAndVersion":"Win 11","osVersion":"Win 10")"))
                  .deviceMetadata()
                  .osNameAndVersion,
              "Win 11");
}

TEST(VaultListFile, AbsentConfigurationValuesStayAbsentAndAreWrittenAsNull)
{
    // Unset is kept apart from false and from an empty list, so it needs a null of its own when
    // written.
    const ProVaultPublicDescription pro = readPro(proDescription(""));
    EXPECT_EQ(pro.config().preventUpdatePopup, std::nullopt);
    EXPECT_EQ(pro.config().ssoConfigs, std::nullopt);
    EXPECT_EQ(json::serialize(pro.config().toMap()),
              R"({"bankName":"Corp","preventUpdatePopup":null,"ssoConfigs":null})");
}

TEST(VaultListFile, EmailIsLowerCased)
{
    // The É shows that lower-casing reaches beyond ASCII; a byte-wise ASCII conversion would leave
    // it a capital.
    const std::string text = R"({"index":2,"deviceId":"d","email":"Ann.ÉLO@Corp.Example",)"
                             R"("config":{"bankName":"B"},"serverUrl":"u",)"
                             R"("deviceMetadata":{"deviceName":"n","appVersion":"1"}})";
    const ProVaultPublicDescription pro = readPro(text);
    EXPECT_EQ(pro.email(), "ann.élo@corp.example");
    // copyWith has to lower-case as well, or a changed address would differ from the same one read
    // from a file.
    EXPECT_EQ(pro.copyWith(std::nullopt, std::nullopt, "NEW@X.EXAMPLE").email(), "new@x.example");
    EXPECT_NE(json::serialize(pro.toMap()).find(R"("email":"ann.élo@corp.example")"),
              std::string::npos);

    // Every script, as another device and the organisation server spell the address.
    const ProVaultPublicDescription polish =
        pro.copyWith(std::nullopt, std::nullopt, "ÉLODIE.ŁUKASZ@EXAMPLE.PL");
    EXPECT_EQ(polish.email(), "élodie.łukasz@example.pl");
    EXPECT_EQ(readPro(json::serialize(polish.toMap())), polish);
}

TEST(VaultListFile, CopyWithKeepsIndexAndDeviceId)
{
    const ProVaultPublicDescription pro = readPro(proDescription(""));
    // nullopt keeps the current value; the third argument is the e-mail address and the fourth the
    // server URL.
    const ProVaultPublicDescription moved =
        pro.copyWith(std::nullopt, std::nullopt, std::nullopt, "https://new.example");
    EXPECT_EQ(moved.index(), 2);
    EXPECT_EQ(moved.deviceId(), "d-1");
    EXPECT_EQ(moved.serverUrl(), "https://new.example");
    EXPECT_EQ(moved.config(), pro.config());
    EXPECT_NE(moved, pro);

    const PersistableVaultList list = PersistableVaultList::defaultList().copyWith(5);
    EXPECT_EQ(list.nextVaultIndex, 5);
    EXPECT_TRUE(list.proVaultList.empty());
}

TEST(VaultListFile, StoredConfigurationComparedWithTheServerReply)
{
    const SSOConfig a{"https://a/.well-known", "x"};
    const SSOConfig b{"https://b/.well-known", "y"};
    const ProConfigResponse reply{std::nullopt, "Corp", false, {a, b}};
    struct Case {
        ProVaultConfig stored;
        bool equal;
    };
    // The order of the sign-on entries does not count, but their number and content do. {a, a} has
    // the same length as the reply's {a, b} and must still differ, so comparing sizes and looking
    // up each stored entry would not be enough. An unset value does not equal false, nor a missing
    // list a filled one.
    const Case cases[] = {
        {{"Corp", false, std::vector<SSOConfig>{b, a}}, true},
        {{"Corp", std::nullopt, std::vector<SSOConfig>{a, b}}, false},
        {{"Corp", true, std::vector<SSOConfig>{a, b}}, false},
        {{"Other", false, std::vector<SSOConfig>{a, b}}, false},
        {{"Corp", false, std::vector<SSOConfig>{a}}, false},
        {{"Corp", false, std::vector<SSOConfig>{a, a}}, false},
        {{"Corp", false, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.stored.isEqual(reply), c.equal) << json::serialize(c.stored.toMap());
    }
    const ProVaultConfig ab{"Corp", false, std::vector<SSOConfig>{a, b}};
    const ProVaultConfig ba{"Corp", false, std::vector<SSOConfig>{b, a}};
    EXPECT_EQ(ab, ba);
    // As equality ignores the order of the entries, the hash must ignore it too; hashing them in
    // sequence would give equal configurations different hashes.
    EXPECT_EQ(std::hash<ProVaultConfig>{}(ab), std::hash<ProVaultConfig>{}(ba));
    EXPECT_NE(ab, (ProVaultConfig{"Corp", false, std::vector<SSOConfig>{}}));
    EXPECT_NE((ProVaultConfig{"Corp", std::nullopt, std::nullopt}),
              (ProVaultConfig{"Corp", false, std::vector<SSOConfig>{}}));
}

}  // namespace
}  // namespace tessaly
