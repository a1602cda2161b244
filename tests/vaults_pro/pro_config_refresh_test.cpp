// The organisation's configuration kept up to date, moves of the organisation server followed
// only when the organisation itself or the product's server names the new address and the server
// there is the same organisation's, and the device description sent once per change.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/uri.h"
#include "platform/app_version/app_version.h"
#include "platform/http/proxied_request.h"
#include "platform/native/device_metadata_service.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "pro_access_fixture.h"
#include "vaults/pro/pro_vault_config_refresh.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Enrols one vault per test, changes through control endpoints what the organisation server or the
// product's server answers, then runs a refresh and looks at where the vault ended up. The address
// is kept in three places: a followed move must reach them all, a refused one must touch none.
// Report texts tell one refusal from another. The last test leaves the address alone and counts
// uploads of the device description, using a fault as the counter.
class ProConfigRefresh : public ProAccessTest {
protected:
    void SetUp() override
    {
        ProAccessTest::SetUp();
        index = enrol(newEmail("ada"));
        // Equal to url(1): the vault belongs to bank 1, so the tests move it by changing the entry
        // with id 1.
        firstUrl = organisation->baseUrl() + "/1";
    }

    // Changes or adds an organisation of the server.
    void organisationSays(boost::json::object bank) const { organisation->control("POST", "bank", bank); }
    std::string url(int bank) const { return organisation->baseUrl() + "/" + std::to_string(bank); }

    void refresh() { runTask(subStoryUpdateProVaultConfig(vault(index)), std::chrono::seconds(30)); }

    // Where the vault list file, the orchestrator and its server client say the vault is.
    std::vector<std::string> serverUrls() const
    {
        // A test enrols a single vault, hence at(0), which throws when the file holds none.
        return {storedProVaults().at(0).serverUrl(), vault(index)->description().serverUrl(),
                vault(index)->proApi()->description().serverUrl()};
    }
    std::vector<std::string> everywhere(const std::string& serverUrl) const { return {serverUrl, serverUrl, serverUrl}; }

    void personalServerRedirects(const std::string& from, const std::string& to) const
    {
        const Uri control = Uri::parse(personal->baseUrl() + "/__test__/config").value();
        boost::json::object redirections;
        redirections[from] = to;
        const TessalyApiResponse response =
            runTask(ProxiedRequest::postForJSON(control, {{"proServerRedirections", redirections}}));
        // A failed ASSERT leaves only this helper; the calling test goes on without the
        // redirection.
        ASSERT_EQ(response.statusCode, 200) << response.body;
    }

    // The refusals share one context, so the message is joined to it to tell them apart, in the
    // order they were reported.
    std::vector<std::string> reportMessages()
    {
        std::vector<std::string> messages;
        for (const auto& report : (*reporter)->reports) messages.push_back(report.context + ": " + report.message);
        return messages;
    }

    std::int64_t index = 0;
    std::string firstUrl;
};

TEST_F(ProConfigRefresh, TheConfigurationIsStoredAndSingleSignOnListsCompareInAnyOrder)
{
    const boost::json::object first{{"openid_configuration_url", "https://id.acme.example/a"}, {"client_id", "a"}};
    const boost::json::object second{{"openid_configuration_url", "https://id.acme.example/b"}, {"client_id", "b"}};
    // A "newUrl" naming the same address in another spelling is no move.
    std::string sameUrl = firstUrl;
    sameUrl.replace(0, 4, "HTTP");
    organisationSays({{"id", 1}, {"newUrl", sameUrl}, {"preventUpdatePopup", true},
                      {"ssoConfigs", boost::json::array{first, second}}});
    refresh();
    const ProVaultConfig stored = storedProVaults().at(0).config();
    EXPECT_EQ(stored.preventUpdatePopup, true);
    ASSERT_TRUE(stored.ssoConfigs.has_value());
    ASSERT_EQ(stored.ssoConfigs->size(), 2u);
    EXPECT_EQ((*stored.ssoConfigs)[0].clientId, "a");
    EXPECT_EQ(vault(index)->description().config(), stored);

    // The local variable hides the fixture's method of the same name, hence this->.
    const std::string before = readFile(this->stored("vaults.json"));
    organisationSays({{"id", 1}, {"ssoConfigs", boost::json::array{second, first}}});
    refresh();
    // The swapped list counts as equal, so the file keeps its bytes, the old order of the list
    // included.
    EXPECT_EQ(readFile(this->stored("vaults.json")), before);
    EXPECT_EQ(serverUrls(), everywhere(firstUrl));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProConfigRefresh, TheOrganisationsOwnMoveIsFollowed)
{
    organisationSays({{"id", 3}, {"publicId", "moved"}, {"name", "Tessaly Demo"}});
    // The trailing slash is expected back below: the address is stored as the server spelt it, not
    // normalised.
    organisationSays({{"id", 1}, {"newUrl", url(3) + "/"}});
    refresh();
    EXPECT_EQ(serverUrls(), everywhere(url(3) + "/"));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProConfigRefresh, AMoveToAnotherOrganisationOrWithoutHttpsIsRefused)
{
    organisationSays({{"id", 2}, {"publicId", "other"}, {"name", "Other Organisation"}});
    for (const std::string& target : {url(2), "http://localhost:" + std::to_string(Uri::parse(url(1))->port()) + "/1",
                                      std::string("ftp://127.0.0.1/1")}) {
        organisationSays({{"id", 1}, {"newUrl", target}});
        refresh();
        EXPECT_EQ(serverUrls(), everywhere(firstUrl)) << target;
    }
    // Reports pile up over the loop, one per target in the order of the list; http and ftp give
    // the same text.
    EXPECT_THAT(reportMessages(),
                ElementsAre("subStoryUpdateProVaultConfig: Refused server move: the new server belongs to another organisation",
                            "subStoryUpdateProVaultConfig: Refused server move: not an https address",
                            "subStoryUpdateProVaultConfig: Refused server move: not an https address"));
    // The refused server calls itself "Other Organisation": its configuration must not reach the
    // file either.
    EXPECT_EQ(storedProVaults().at(0).config().bankName, "Tessaly Demo");
}

TEST_F(ProConfigRefresh, AMoveFollowsAtMostThreeRedirections)
{
    for (int bank : {3, 4, 5, 6}) {
        organisationSays({{"id", bank}, {"publicId", "hop" + std::to_string(bank)}, {"name", "Tessaly Demo"}});
    }
    // The chain runs 1, 3, 4, 5, 6: four moves, one more than allowed.
    organisationSays({{"id", 1}, {"newUrl", url(3)}});
    organisationSays({{"id", 3}, {"newUrl", url(4)}});
    organisationSays({{"id", 4}, {"newUrl", url(5)}});
    organisationSays({{"id", 5}, {"newUrl", url(6)}});
    refresh();
    // Too long a chain is refused whole: the vault stays at 1 instead of stopping at 5, the last
    // address within the limit.
    EXPECT_EQ(serverUrls(), everywhere(firstUrl));
    EXPECT_THAT(reportMessages(), ElementsAre("subStoryUpdateProVaultConfig: Refused server move: too many redirections"));

    // Null takes the newUrl of bank 5 away, so the chain ends there after exactly three moves, and
    // a single refresh goes all the way.
    organisationSays({{"id", 5}, {"newUrl", nullptr}});
    refresh();
    EXPECT_EQ(serverUrls(), everywhere(url(5)));
}

TEST_F(ProConfigRefresh, AnUnreachableServerMovesOnlyWhereTheProductServerSaysAndOnlyInsideTheOrganisation)
{
    // Nothing known: the vault stays, quietly.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "bank-config"}});
    refresh();
    EXPECT_EQ(serverUrls(), everywhere(firstUrl));
    EXPECT_THAT(reportContexts(), IsEmpty());

    // A redirection to another organisation's server is refused.
    organisationSays({{"id", 2}, {"publicId", "other"}, {"name", "Other Organisation"}});
    personalServerRedirects(firstUrl, url(2));
    // Added anew for each refresh. The drop takes the request to the current address, but the one
    // to the proposed address must get its answer, or the two organisations could not be compared.
    addOrganisationFault({{"action", "drop"}, {"endpoint", "bank-config"}});
    refresh();
    EXPECT_EQ(serverUrls(), everywhere(firstUrl));
    EXPECT_THAT(reportMessages(),
                ElementsAre("subStoryUpdateProVaultConfig: Refused server move: the new server belongs to another organisation"));

    // The same organisation's new server is followed (an earlier test of the suite may have moved it on).
    organisationSays({{"id", 3}, {"publicId", "moved"}, {"name", "Tessaly Demo"}, {"newUrl", nullptr}});
    personalServerRedirects(firstUrl, url(3));
    addOrganisationFault({{"action", "drop"}, {"endpoint", "bank-config"}});
    refresh();
    EXPECT_EQ(serverUrls(), everywhere(url(3)));
}

TEST_F(ProConfigRefresh, TheDeviceDescriptionIsSentOncePerChange)
{
    // With times 0 the fault goes on matching, so organisationFaultMatches() counts the uploads of
    // the whole test.
    addOrganisationFault({{"action", "delay"}, {"endpoint", "update-device-metadata"}, {"times", 0}});
    const std::string email = storedProVaults().at(0).email();
    runTask(subStorySyncProVaultDeviceMetadata(vault(index)));
    // Right after enrolment the description has not changed, so a synchronisation sends nothing.
    EXPECT_EQ(organisationFaultMatches(), 0);

    // An app update alone.
    setAppVersionCacheForTesting("7.6.0");
    runTask(subStorySyncProVaultDeviceMetadata(vault(index)));
    const std::int64_t afterUpdate = organisationFaultMatches();
    EXPECT_GT(afterUpdate, 0);
    EXPECT_EQ(storedProVaults().at(0).deviceMetadata().appVersion, "7.6.0");
    EXPECT_EQ(user(email).at("devices").at(0).at("appVersion").as_string(), "7.6.0");
    // The orchestrator keeps its description until the next start, which reads the file.
    EXPECT_EQ(vault(index)->description().deviceMetadata().appVersion, "7.5.0");
    // Stands in for a restart: built from the stored entry, this orchestrator already knows
    // version 7.6.0, so the next synchronisation has nothing to send and the count stays put.
    auto restarted = std::make_shared<TestProVault>(storedProVaults().at(0));
    vaultListOrchestrator().registerProVault(restarted);
    runTask(subStorySyncProVaultDeviceMetadata(restarted));
    EXPECT_EQ(organisationFaultMatches(), afterUpdate);

    // A new name of the computer.
    setOperatingSystemInfoReaderForTesting([] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "renamed-pc"}; });
    runTask(subStorySyncProVaultDeviceMetadata(restarted));
    EXPECT_GT(organisationFaultMatches(), afterUpdate);
    EXPECT_EQ(storedProVaults().at(0).deviceMetadata().deviceName, "renamed-pc");
    EXPECT_EQ(user(email).at("devices").at(0).at("deviceName").as_string(), "renamed-pc");
    EXPECT_THAT(reportContexts(), IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing
