// Fetching an organisation's configuration to create a professional vault, against the local
// organisation server.

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app/loading_state.h"
#include "support/run_task.h"
#include "pro_access_fixture.h"
#include "vaults/setup/pro_vault_creation_stories.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each callback appends a short text to `endings`, and the tests compare the whole list with
// ElementsAre. A story that ended in the wrong way, twice or not at all therefore fails the same
// check.
class ProVaultCreation : public ProAccessTest {
protected:
    ProVaultCreationCallbacks callbacks()
    {
        // Filled by position, so the order here must follow that of ProVaultCreationCallbacks.
        // Several entries have the same shape, and swapping two of them would still compile and
        // only show as a wrong ending.
        return {
            [this](const ProServerNotFoundException&) { endings.push_back("notFound"); },
            [this] { endings.push_back("other"); },
            [this] { endings.push_back("dns"); },
            [this] { endings.push_back("missingPreconfig"); },
            [this](ProVaultConfig config, std::string url) {
                endings.push_back("ready " + config.bankName + " " + url);
            },
            [](const std::string& bankName) { return "Verifying " + bankName + "..."; },
            [this] { endings.push_back("notRegistered"); },
        };
    }

    // Runs the story to its end and checks that the loader is closed, so each test that goes
    // through here covers that for its own ending, failures included.
    void create(const std::string& input)
    {
        runTask(storyCreateProVaultWithUrl(input, callbacks()));
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    }

    // An organisation of the local server that answers with `newUrl`.
    std::string organisationMovedTo(int id, const std::string& newUrl) const
    {
        // The address depends only on the id (12 gives base + "/12"), so a test can name an
        // organisation as a target before registering it, which the endless cycle below needs.
        organisation->control("POST", "bank",
                              {{"id", id}, {"publicId", "moved-" + std::to_string(id)}, {"name", "Moved"}, {"newUrl", newUrl}});
        return organisation->baseUrl() + "/" + std::to_string(id);
    }

    std::vector<std::string> endings;
};

TEST_F(ProVaultCreation, ASetupLinkGivesTheConfigurationAndTheServerUrl)
{
    const std::string url = organisation->baseUrl() + "/1";
    // The spaces around the link must be trimmed, and the address in `url` is passed without
    // percent-encoding.
    create("  tessaly://pro-setup?url=" + url + "  ");
    EXPECT_THAT(endings, ElementsAre("ready Tessaly Demo " + url));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

// The organisation server answers, but the product's server does not know it: no enrolment.
TEST_F(ProVaultCreation, AnOrganisationTheProductDoesNotKnowIsNotRegistered)
{
    organisation->control("POST", "bank", {{"id", 51}, {"publicId", "unlisted"}, {"name", "Unlisted Org"}});
    std::vector<LoadingState> shown;
    // Each state is copied as it is announced, because after the story the notifier holds only the
    // last one.
    const Subscription watch = loadingStateNotifier().subscribe([&] { shown.push_back(loadingStateNotifier().value()); });
    const struct {
        std::string input;
        std::string ending;
        std::string bankName;
    } cases[] = {
        {organisation->baseUrl() + "/51", "notRegistered", "Unlisted Org"},
        {organisation->baseUrl() + "/1", "ready Tessaly Demo " + organisation->baseUrl() + "/1", "Tessaly Demo"},
    };
    // One subscription serves both cases, so both lists are emptied before each run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        endings.clear();
        shown.clear();
        create(c.input);
        EXPECT_THAT(endings, ElementsAre(c.ending));
        // The loader names the organisation while the product's server is asked, then goes.
        ASSERT_FALSE(shown.empty());
        // Only the presence of this state is required, since other loader states may come before
        // or after it.
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const LoadingState& state) {
            return state.isLoading && state.text == "Verifying " + c.bankName + "...";
        }));
        EXPECT_FALSE(shown.back().isLoading);
    }
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultCreation, AnUnknownOrganisationIsNotFound)
{
    create(organisation->baseUrl() + "/99");
    EXPECT_THAT(endings, ElementsAre("notFound"));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultCreation, AHostThatDoesNotResolveIsTheDnsEnding)
{
    // The .invalid top-level domain is reserved and never resolves, so the lookup fails on any
    // network.
    create("https://tessaly-nowhere.invalid/1");
    EXPECT_THAT(endings, ElementsAre("dns"));
}

TEST_F(ProVaultCreation, ANoLongerListeningServerIsAnotherError)
{
    // Port 9 (discard) is not served on the test machine.
    create("http://127.0.0.1:9/1");
    EXPECT_THAT(endings, ElementsAre("other"));
}

TEST_F(ProVaultCreation, AMovedOrganisationIsFollowedAndTheNewUrlReported)
{
    // The chain is built from its end, as each organisation needs the address of the next: 11
    // leads to 12, and 12 to 1. The url reported is the last one, not the one entered.
    const std::string target = organisation->baseUrl() + "/1";
    const std::string second = organisationMovedTo(12, target);
    const std::string first = organisationMovedTo(11, second);
    create(first);
    EXPECT_THAT(endings, ElementsAre("ready Tessaly Demo " + target));
    EXPECT_THAT(reportContexts(), IsEmpty());
}

TEST_F(ProVaultCreation, MovesThatNeverEndStopWithAnotherError)
{
    // The address of 21 is written out by hand because 22 must point to it before 21 is
    // registered. The result is the cycle 21, 22, 21.
    const std::string a = organisation->baseUrl() + "/21";
    const std::string b = organisationMovedTo(22, a);
    organisationMovedTo(21, b);
    create(a);
    EXPECT_THAT(endings, ElementsAre("other"));
    EXPECT_THAT(reportContexts(), ElementsAre("storyCreateProVaultWithUrl"));
}

TEST_F(ProVaultCreation, FiveMovesAreFollowedAndASixthIsNot)
{
    std::string next = organisation->baseUrl() + "/1";
    // Registers 35 first, pointing to /1, then 34 to 35 and so on down to 31. `next` ends as the
    // address of 31, which is five moves away from /1.
    for (int id = 35; id >= 31; --id) next = organisationMovedTo(id, next);
    create(next);
    EXPECT_THAT(endings, ElementsAre("ready Tessaly Demo " + organisation->baseUrl() + "/1"));

    endings.clear();
    // Putting 30 in front of 31 makes six moves to the same valid organisation, so only the length
    // of the chain can cause the refusal.
    create(organisationMovedTo(30, next));
    EXPECT_THAT(endings, ElementsAre("other"));
}

TEST_F(ProVaultCreation, AMoveOffHttpsIsNotFollowed)
{
    // An unreachable server gives the same ending, so the report is checked as well.
    create(organisationMovedTo(41, "http://organisation.example.com/1"));
    EXPECT_THAT(endings, ElementsAre("other"));
    EXPECT_THAT(reportContexts(), ElementsAre("storyCreateProVaultWithUrl"));
}

TEST(ProServerMove, OnlyHttpsOrTheLocalTestServer)
{
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://org.example.com/1", true},
        {"http://127.0.0.1:8080/1", true},
        {"http://org.example.com/1", false},
        {"http://localhost:8080/1", false},
        {"http://127.0.0.1.example.com/1", false},
        {"ftp://org.example.com/1", false},
        {"org.example.com", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isAcceptableProServerMove(c.url), c.accepted) << c.url;
}

TEST_F(ProVaultCreation, ThePreconfiguredUrlIsUsedAndItsAbsenceSaid)
{
    createFolder();
    runTask(storyCreateProVaultWithPreconfig(callbacks()));
    EXPECT_THAT(endings, ElementsAre("missingPreconfig"));

    endings.clear();
    // Written between two runs of the same story, which must therefore look for the file at each
    // call and not remember that it was absent.
    writeFile(stored("gpo-configuration.json"), R"({"proConfigUrl": ")" + organisation->baseUrl() + R"(/1"})");
    runTask(storyCreateProVaultWithPreconfig(callbacks()));
    EXPECT_THAT(endings, ElementsAre("ready Tessaly Demo " + organisation->baseUrl() + "/1"));
}

}  // namespace
}  // namespace tessaly::testing
