// Enrolment of this device in a professional vault, against the local organisation server.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/auth_exceptions.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "state/text/lower_case.h"
#include "state/app/loading_state.h"
#include "state/vaults/initial_pro_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "pro_access_fixture.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the set-up screens were told, in order.
struct SetupScreens {
    // Holds one entry per callback fired, in firing order. Those that carry a vault index append
    // it, so the request for a code for vault 1 reads "confirm 1".
    std::vector<std::string> calls;
    std::vector<std::string> userErrors;

    // Each lambda captures `this` and writes into this object, so it must outlive every story
    // started with the returned callbacks.
    ProSetupCallbacks callbacks()
    {
        ProSetupCallbacks result;
        result.onUnexpectedError = [this] { calls.push_back("unexpected"); };
        result.onUserError = [this](const TessalyException& error) {
            calls.push_back("userError");
            userErrors.push_back(typeid(error).name());
        };
        result.onConfirmationNeeded = [this](std::int64_t index) { calls.push_back("confirm " + std::to_string(index)); };
        result.onAuthorized = [this](std::int64_t index) { calls.push_back("authorized " + std::to_string(index)); };
        result.onDeviceRevoked = [this](const TessalyException&) { calls.push_back("revoked"); };
        result.onSuccess = [this] { calls.push_back("success"); };
        return result;
    }
};

class ProSetup : public ProAccessTest {
protected:
    // Runs the whole submission before returning and checks that the loading state has been
    // cleared, so each test calling this covers that for its own outcome: confirmed, already
    // authorised, refused or failed.
    void submit(const std::string& email, const std::string& serverUrl)
    {
        runTask(ProSetupStory::proSetupSubmitEmail(ProVaultConfig{"Tessaly Demo", false, {}}, email, screens.callbacks(),
                                                   serverUrl));
        EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    }

    // True only when both files exist. Their names carry the vault index, so each vault of the
    // device has its own two.
    bool hasKeyPairs(std::int64_t index) const
    {
        const std::string prefix = "vault" + std::to_string(index);
        return std::filesystem::exists(stored(prefix + ".deviceAuthenticationKeyPair.txt")) &&
               std::filesystem::exists(stored(prefix + ".devicePasswordBackupKeyPair.txt"));
    }

    // GoogleTest builds a new fixture object for each test, so this starts empty. Within a test
    // the calls add up over several stories unless they are cleared.
    SetupScreens screens;
};

TEST_F(ProSetup, AServerUrlWithoutOrganisationEnrolsInTheFirstAndWaitsForTheMailedCode)
{
    const std::string email = newEmail("Ada");
    submit(email, organisation->baseUrl() + "/");
    // Stops the test here on any other outcome, since everything below relies on a vault with
    // index 1.
    ASSERT_THAT(screens.calls, ElementsAre("confirm 1"));

    // From here on this local hides the `stored(...)` path lookup that `hasKeyPairs` uses.
    const std::vector<ProVaultPublicDescription> stored = storedProVaults();
    ASSERT_EQ(stored.size(), 1u);
    // The submitted URL ended in "/" with no organisation, and the stored one names organisation
    // 1.
    EXPECT_EQ(stored[0].serverUrl(), organisation->baseUrl() + "/1");
    EXPECT_EQ(stored[0].email(), lowerCase(email));
    EXPECT_EQ(stored[0].deviceMetadata().deviceName, "test-pc");
    EXPECT_EQ(stored[0].deviceMetadata().appVersion, "7.5.0");
    // The enrolment took index 1, so the list on disk must already hand out 2 next.
    EXPECT_EQ(runTask(RawVaultListPersistor::read()).nextVaultIndex, 2);
    EXPECT_TRUE(hasKeyPairs(1));
    ASSERT_NE(vault(1), nullptr);
    EXPECT_FALSE(vault(1)->isUnlocked());
    EXPECT_EQ(user(lowerCase(email)).at("devices").at(0).at("status").as_string(), "MAIL_SENT");

    // A wrong code is the user's error; the mailed one authorises the device.
    runTask(ProSetupStory::onValidateEmail(screens.callbacks(), "000000", 1));
    // A wrong code leaves the vault waiting, which is why the same index can be validated again
    // with the mailed code.
    EXPECT_THAT(screens.calls, ElementsAre("confirm 1", "userError"));
    runTask(ProSetupStory::onValidateEmail(screens.callbacks(),
                                           organisation->lastMail(lowerCase(email), "device_validation"), 1));
    EXPECT_THAT(screens.calls, ElementsAre("confirm 1", "userError", "success"));
    EXPECT_EQ(initialProVaultIndexNotifier().value(), 1);
    EXPECT_EQ(user(lowerCase(email)).at("devices").at(0).at("status").as_string(), "AUTHORIZED");
    // An exact match: the wrong code is reported once, while the submission and the successful
    // validation report nothing.
    EXPECT_THAT(reportContexts(), ElementsAre("onValidateEmail"));
}

TEST_F(ProSetup, TheSameServerAndAddressInAnyCaseGiveTheExistingVault)
{
    const std::string email = newEmail("bob");
    const std::int64_t index = enrol(email);
    // Kept as raw text, so that any change to the list, even a used-up index, shows in the
    // comparison at the end.
    const std::string listBefore = readFile(stored("vaults.json"));

    // Three spellings of one organisation: a missing number stands for organisation 1, so all of
    // them must lead to the vault already enrolled.
    for (const std::string& url : {organisation->baseUrl(), organisation->baseUrl() + "/", organisation->baseUrl() + "/1"}) {
        screens.calls.clear();
        std::string upper = email;
        // `std::toupper` is undefined for negative values, which a plain `char` can hold, hence
        // the cast to `unsigned char` first.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        submit(upper, url);
        EXPECT_THAT(screens.calls, ElementsAre("authorized " + std::to_string(index))) << url;
    }
    EXPECT_EQ(readFile(stored("vaults.json")), listBefore);
    // Counted on the server: the three repeated submissions registered no further device.
    EXPECT_EQ(user(lowerCase(email)).at("devices").as_array().size(), 1u);
}

TEST_F(ProSetup, AnotherAddressOnTheSameServerIsANewVaultOfTheSameDevice)
{
    const std::int64_t first = enrol(newEmail("cy"));
    const std::int64_t second = enrol(newEmail("dee"));
    EXPECT_NE(first, second);
    // The device ID is shared by the vaults of this device, while the index and the key pair files
    // belong to each vault.
    EXPECT_EQ(vault(first)->description().deviceId(), vault(second)->description().deviceId());
    EXPECT_TRUE(hasKeyPairs(second));
    EXPECT_EQ(storedProVaults().size(), 2u);
}

TEST_F(ProSetup, ARefusedRequestLeavesNoTrace)
{
    organisation->control("POST", "bank", {{"id", 1}, {"allowedEmailDomains", boost::json::array{"example.org"}}});
    submit(newEmail("eve"), organisation->baseUrl());
    // Emptied straight after the submission, so that the restriction does not decide the second
    // submission below.
    organisation->control("POST", "bank", {{"id", 1}, {"allowedEmailDomains", boost::json::array{}}});
    EXPECT_THAT(screens.calls, ElementsAre("userError"));
    EXPECT_THAT(storedProVaults(), IsEmpty());
    // The refusal must leave nothing in the list on disk, in the vaults held in memory or among
    // the key files, so each is checked.
    EXPECT_TRUE(vaultListOrchestrator().proVaults().values().empty());
    EXPECT_FALSE(hasKeyPairs(1));
    EXPECT_THAT(reportContexts(), ElementsAre("proSetupSubmitEmail"));

    // An address that is not a server URL fails before anything is asked.
    screens.calls.clear();
    // Goes to the unexpected-error callback, unlike the refusal above, which is shown as the
    // user's error.
    submit(newEmail("eve"), "not a url");
    EXPECT_THAT(screens.calls, ElementsAre("unexpected"));
    EXPECT_EQ((*reporter)->reports.back().message, "Not a valid server url");
    EXPECT_THAT(storedProVaults(), IsEmpty());
}

TEST_F(ProSetup, ResendingMailsANewCode)
{
    const std::string email = newEmail("fay");
    submit(email, organisation->baseUrl());
    // Read before the resend, because `lastMail` gives the latest code and the first could not be
    // fetched afterwards.
    const std::string firstCode = organisation->lastMail(lowerCase(email), "device_validation");
    runTask(ProSetupStory::onResendEmail(screens.callbacks(), 1));
    EXPECT_THAT(screens.calls, ElementsAre("confirm 1", "success"));
    const std::string secondCode = organisation->lastMail(lowerCase(email), "device_validation");
    EXPECT_NE(firstCode, secondCode);
    runTask(ProSetupStory::onValidateEmail(screens.callbacks(), secondCode, 1));
    EXPECT_EQ(screens.calls.back(), "success");
}

TEST_F(ProSetup, ADeviceRevokedDuringTheCheckIsDeletedFromThisDevice)
{
    const std::string email = newEmail("gus");
    submit(email, organisation->baseUrl());
    // Taken while the vault still exists; after the validation below `vault(1)` is null.
    const std::string deviceId = vault(1)->description().deviceId();
    organisation->control("POST", "revoke-device", {{"email", lowerCase(email)}, {"deviceId", deviceId}});
    runTask(ProSetupStory::onValidateEmail(screens.callbacks(), "123456", 1));
    // The revocation is told through its own callback, not as a wrong code.
    EXPECT_THAT(screens.calls, ElementsAre("confirm 1", "revoked"));
    EXPECT_THAT(storedProVaults(), IsEmpty());
    EXPECT_EQ(vault(1), nullptr);
    EXPECT_FALSE(hasKeyPairs(1));
    // Checked here because `onValidateEmail` does not go through `submit`, which makes this check
    // itself.
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST(ProSetupLinks, ServerUrlsFromLinksAndTypedText)
{
    struct Case {
        std::string text;
        bool isLink;
        std::string serverUrl;
    };
    // In the second row the address is encoded twice: "%253A" becomes "%3A" and then ":". The
    // third does not count as a link, yet its address is still extracted and trimmed. Text without
    // a usable address comes back as it is, apart from outer white space.
    const std::vector<Case> cases = {
        {"tessaly://pro-setup?url=https%3A%2F%2Fvault.acme.example%2F7", true, "https://vault.acme.example/7"},
        {"https://www.tessaly.com/pro-setup?url=https%253A%252F%252Facme.example", true, "https://acme.example"},
        {"https://tessaly.com/pro-setup?url=%20https://acme.example/2%20", false, "https://acme.example/2"},
        {"https://www.tessaly.com/other?url=https://acme.example", false, "https://www.tessaly.com/other?url=https://acme.example"},
        {"tessaly://pro-setup", false, "tessaly://pro-setup"},
        {"  https://acme.example/3 \n", false, "https://acme.example/3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProSetupStory::isProSetupLink(c.text), c.isLink) << c.text;
        EXPECT_EQ(ProSetupStory::extractServerUrlFromSetupUrl(c.text), c.serverUrl) << c.text;
    }
}

TEST(ProSetupLinks, ALinkOpensTheCreationScreenWithItsServerUrl)
{
    ScopedRecordingReporter reporter;
    std::vector<std::string> opened;
    // A static handler that refers to the local `opened`, so it must be reset before this test
    // ends.
    ProSetupStory::onLinkParseSuccess = [&](std::string serverUrl) { opened.push_back(std::move(serverUrl)); };
    ProSetupStory::handleProSetupLink("tessaly://pro-setup?url=https%3A%2F%2Facme.example%2F4");
    ProSetupStory::handleProSetupLink("tessaly://pro-setup?other=1");
    ProSetupStory::onLinkParseSuccess = nullptr;
    // A valid link, but with no handler set it can only be reported. With the link lacking `url`
    // above, that makes the two reports expected below.
    ProSetupStory::handleProSetupLink("tessaly://pro-setup?url=https%3A%2F%2Facme.example%2F5");
    EXPECT_THAT(opened, ElementsAre("https://acme.example/4"));
    // Has to stop the test on a mismatch, since the next lines index both reports.
    ASSERT_EQ(reporter->reports.size(), 2u);
    EXPECT_EQ(reporter->reports[0].context, "handleProSetupLink");
    EXPECT_EQ(reporter->reports[1].context, "handleProSetupLink");
}

TEST(ProSetupLinks, TheDefaultOrganisationIsTheFirst)
{
    EXPECT_EQ(ProSetupStory::_serverUriWithDefaultBankId("https://acme.example").toString(), "https://acme.example/1");
    EXPECT_EQ(ProSetupStory::_serverUriWithDefaultBankId("https://acme.example:8443/").toString(),
              "https://acme.example:8443/1");
    // An address that already names an organisation is returned unchanged, trailing slash
    // included.
    EXPECT_EQ(ProSetupStory::_serverUriWithDefaultBankId("https://acme.example/7/").toString(), "https://acme.example/7/");
    EXPECT_THROW(ProSetupStory::_serverUriWithDefaultBankId("acme"), std::invalid_argument);
}

}  // namespace
}  // namespace tessaly::testing
