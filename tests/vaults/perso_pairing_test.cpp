// Device pairing through the local personal server: the sending device publishes its vault, a new
// device joins it with the code, and the sending device's screen is left in each transfer state.
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/uri.h"
#include "model/events/device_events.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "core/state_error.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/async/attempt.h"
#include "platform/http/proxied_request.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/pairing_code_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "support/run_task.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/setup/perso_pairing_stories.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/setup/physical_transfer_stories.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Runs device pairing from both ends in one process: the sender publishes its vault under a code,
// the pairing stories join it as a second vault, and the sender's screen is then left in each
// transfer state. The callbacks of the request objects append to `calls`, and the password checks
// to `checks`, so a test compares a whole flow as ordered strings. Publishing has to come first,
// because the code is read from the notifier's success state. A successful join makes the new
// vault current, so a test that goes on as the sender has to select index 0 again. The last test
// uses no fixture and covers links and scanned text.
constexpr const char* kSenderPassword = "Sender-long-master-password";

class PersoPairing : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        // The kept transfer is reached through a static call, so it can outlive a fixture object.
        // It is dropped here as well as in TearDown, so that no test opens data fetched by an
        // earlier one.
        PhysicalTransferStories::forgetPendingTransfer();
        sender = createVault(0, "Sender");
        // Listed under index 0, the index `publish` passes to `generateCode`. The taken-name test
        // also counts on "Sender" being a name in use.
        runTask(vaultListOrchestrator().addPersoVault(sender));
        setCurrentVault(0, false);
    }
    void TearDown() override
    {
        PhysicalTransferStories::forgetPendingTransfer();
        // The callback is held by the class and not by an instance, so one left here would outlive
        // the test whose locals it captures.
        PersoPairingStories::goToPairing = nullptr;
        PersoVaultTest::TearDown();
    }

    // The sending device's new-device screen: its state holds the published code.
    std::shared_ptr<PairingCodeStateNotifier> publish()
    {
        auto state = PairingCodeStateNotifier::ready();
        runTask(state->generateCode(0));
        // EXPECT and not ASSERT, because the fatal assertions of gtest need a function that
        // returns void. After a failure here the state is still returned, and `codeOf` then
        // throws.
        EXPECT_TRUE(std::holds_alternative<PairingCodeSuccess>(state->value()));
        return state;
    }
    // Only for a state that holds a success, as `publish` checks: std::get throws
    // std::bad_variant_access on another alternative.
    static std::string codeOf(const PairingCodeStateNotifier& state)
    {
        return std::get<PairingCodeSuccess>(state.value()).code;
    }

    // The joining device's request; each callback records itself, the dialog offers `typed` in
    // turn and records the check's answers, then returns the last accepted password.
    PairingCheckCodeRequest joining(const std::string& code, const std::string& name,
                                    std::vector<std::string> typed = {})
    {
        PairingCheckCodeRequest request;
        request.code = code;
        request.vaultName = name;
        request.onBadCode = [this] { calls.push_back("bad code"); };
        request.onError = [this] { calls.push_back("error"); };
        request.onSuccess = [this](const JoinedPersoVault& joined) {
            // The flag becomes part of the record: "joined Laptop" after a join with a password,
            // "joined Laptop without password" otherwise.
            calls.push_back("joined " + joined.description.name + (joined.withoutPassword ? " without password" : ""));
        };
        request.onUserException = [this](const TessalyException& exception) {
            calls.push_back(std::string("user exception ") + exception.what());
        };
        // The lambda's own `name` hides the outer parameter, so the record shows the name the
        // story reported and not the one the request was built with.
        request.onNameTaken = [this](const std::string& name) { calls.push_back("taken " + name); };
        // A coroutine lambda reads its captures from the closure object, not from its own frame,
        // so the closure has to stay alive until the task has finished.
        request.askPassword = [this, typed](CheckTypedPassword check) -> QCoro::Task<std::optional<std::string>> {
            calls.push_back("prompt");
            std::optional<std::string> accepted;
            for (const std::string& password : typed) {
                // The loop goes on after a success, so `checks` gets one entry for each string in
                // `typed`.
                const CheckPasswordResult result = co_await check(password);
                checks.push_back(checkOutcome(result));
                // A later success replaces an earlier one. With no success the optional stays
                // empty, which is how a cancelled prompt is played.
                if (std::holds_alternative<CheckPasswordSuccess>(result)) accepted = password;
            }
            co_return accepted;
        };
        return request;
    }

    // Each outcome has its own word, apart from the question itself, which records "confirm?"
    // before it answers with `confirm`. A test can therefore tell a withdrawn transfer
    // ("cancelled") from a screen left with nothing to withdraw ("leave"), and see whether the
    // user was asked at all.
    QuitPairingRequest quitting(std::shared_ptr<PairingCodeStateNotifier> state, bool confirm)
    {
        QuitPairingRequest request;
        request.onLeave = [this] { calls.push_back("leave"); };
        request.onCancelError = [this](const TessalyException&) { calls.push_back("cancel error"); };
        request.onCancelled = [this] { calls.push_back("cancelled"); };
        request.onError = [this] { calls.push_back("error"); };
        request.confirmQuit = [this, confirm]() -> QCoro::Task<bool> {
            calls.push_back("confirm?");
            co_return confirm;
        };
        request.onStatusError = [this](const TessalyException&) { calls.push_back("status error"); };
        // Moves the parameter only: a test that passed its own pointer keeps it and can use the
        // same state for a second departure.
        request.state = std::move(state);
        return request;
    }

    // Moves the server's clock instead of waiting, so a transfer can expire at once. The ASSERT
    // returns from this method alone; a test calling it runs on after a failure.
    void advanceServerClock(std::int64_t seconds) const
    {
        const Uri uri = Uri::parse(server->baseUrl() + "/__test__/clock").value();
        const TessalyApiResponse response =
            runTask(ProxiedRequest::postForJSON(uri, boost::json::object{{"advanceSeconds", seconds}}));
        ASSERT_EQ(response.statusCode, 200) << response.body;
    }


    std::shared_ptr<PersoVaultOrchestrator> sender;
    // In the order the callbacks fired. Tests with several steps clear it between them or list the
    // earlier entries again.
    std::vector<std::string> calls;
    // Kept apart from `calls`, so that one prompt with three answers reads as one entry there and
    // three here.
    std::vector<std::string> checks;
};

// Follows one pairing to its end. The laptop joins from the published content, the sender sends
// its waiting folder when it leaves the screen, and a last synchronisation of the laptop makes
// both event lists equal.
TEST_F(PersoPairing, TwoDevicesPairThroughTheServerAndBothEndSynchronised)
{
    runTask(sender->registerPassword(kSenderPassword));
    runTask(sender->launchDeviceSynchro());
    // Queued, not yet sent: it reaches the new device through the server, not the pairing data.
    sender->addEvent(folderCreation("1_99", "Not yet sent"));
    const auto state = publish();
    const std::string code = codeOf(*state);
    EXPECT_TRUE(std::regex_match(code, std::regex("[^-]+-[a-zA-Z0-9]{8}-[a-zA-Z0-9]{8}"))) << "code format";

    // Two refused answers come before the right one: a failed check leaves the same prompt open,
    // hence a single "prompt" with three outcomes.
    runTask(PersoPairingStories::checkCode(joining(code, "Laptop", {"", "wrong password", kSenderPassword})));
    EXPECT_THAT(calls, ElementsAre("prompt", "joined Laptop"));
    EXPECT_THAT(checks, ElementsAre("failed", "failed", "success"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    // The join selected the new vault, so its index is read from the current vault.
    const std::optional<CurrentVault> current = currentVault().value();
    ASSERT_TRUE(current.has_value());
    const auto laptop = personalVault<PersoVaultOrchestrator>(current->index);
    ASSERT_TRUE(laptop);
    EXPECT_NE(current->index, 0);
    EXPECT_EQ(masterPasswordOf(*laptop), kSenderPassword);
    // Its arrival, and the password it joined with, reached the server as it joined.
    EXPECT_THAT(contentOf(*laptop)->eventQueue, IsEmpty());
    // The sender's log ends with the queued folder, which the laptop must not have yet. Taking off
    // that last tag and adding the laptop's own two events gives the log expected there.
    std::vector<std::string> expected = tags(contentOf(*sender)->eventsInLogOrder());
    expected.pop_back();
    expected.insert(expected.end(), {"addDevice", "updateMasterPassword"});
    EXPECT_EQ(tags(contentOf(*laptop)->eventsInLogOrder()), expected);
    EXPECT_THAT(createdFolders(laptop->_allVaultEvents()), Not(::testing::Contains("1_99")));

    // The sender leaves its screen on a completed transfer.
    setCurrentVault(0, false);
    calls.clear();
    // `state` still holds the code used by the join, so the transfer counts as completed: the
    // answer `true` is not asked for. Leaving also synchronises the sender, which learns of the
    // second device and sends its folder.
    runTask(PersoPairingStories::onQuitPairingFromInviter(quitting(state, true)));
    EXPECT_THAT(calls, ElementsAre("leave"));
    EXPECT_EQ(synchronizationState().value(), SyncState::success);
    EXPECT_EQ(sender->unlockedState()->devices().size(), 2u);
    EXPECT_THAT(contentOf(*sender)->eventQueue, IsEmpty());

    // The laptop joined before folder 1_99 was sent, so the lists can be equal only after it
    // synchronises again.
    runTask(laptop->launchDeviceSynchro());
    EXPECT_EQ(contentOf(*laptop)->eventList, contentOf(*sender)->eventList);
    EXPECT_THAT(createdFolders(laptop->_allVaultEvents()), ::testing::Contains("1_99"));
    // The first part of the code is left out of the search: for "abc-12345678-ABCDEFGH" the logs
    // must not hold "12345678-ABCDEFGH".
    expectNoSecretInLogs({kSenderPassword, code.substr(code.find('-') + 1)});
}

// No password was registered, so `typed` stays empty: a prompt would show up in `calls`. The
// joined vault then has the default master password and no updateMasterPassword event.
TEST_F(PersoPairing, AVaultWithoutPasswordJoinsWithoutPromptAndSaysSo)
{
    const auto state = publish();
    runTask(PersoPairingStories::checkCode(joining(codeOf(*state), "Laptop")));
    EXPECT_THAT(calls, ElementsAre("joined Laptop without password"));
    const auto laptop = personalVault<PersoVaultOrchestrator>(currentVault().value()->index);
    ASSERT_TRUE(laptop);
    EXPECT_EQ(masterPasswordOf(*laptop), defaultMasterPassword());
    EXPECT_THAT(contentOf(*laptop)->eventQueue, IsEmpty());
    EXPECT_THAT(tags(contentOf(*laptop)->eventsInLogOrder()), ElementsAre("generatePasswordBackupKey", "addDevice", "addDevice"));
}

// Neither published content shows the other arrival, so the second join has to find out elsewhere
// that index 2 is gone. The codes are used in reverse order of publication: the index follows the
// order of joining.
TEST_F(PersoPairing, CodesPublishedBeforeEitherDeviceJoinedGiveThemTwoIndices)
{
    // Both codes hold the log as it was before either device arrived.
    const auto first = publish();
    const auto second = publish();
    std::vector<std::shared_ptr<PersoVaultOrchestrator>> joined;
    for (const auto& [state, name] : {std::pair(second, "Laptop"), std::pair(first, "Phone")}) {
        runTask(PersoPairingStories::checkCode(joining(codeOf(*state), name)));
        // Read straight after the join, while the vault that just joined is still the current one.
        joined.push_back(personalVault<PersoVaultOrchestrator>(currentVault().value()->index));
        ASSERT_TRUE(joined.back());
    }
    EXPECT_THAT(calls, ElementsAre("joined Laptop without password", "joined Phone without password"));
    EXPECT_EQ(contentOf(*joined[0])->metadata.currentDeviceIndex, 2);
    EXPECT_EQ(contentOf(*joined[1])->metadata.currentDeviceIndex, 3);

    // What each creates has an identifier of its own.
    const std::string fromLaptop = runTask(joined[0]->createFolder("From the laptop", "0_0"));
    const std::string fromPhone = runTask(joined[1]->createFolder("From the phone", "0_0"));
    // An element identifier starts with the device index, so two devices sharing index 2 could
    // both give out the same one.
    EXPECT_NE(fromLaptop, fromPhone);
    runTask(sender->launchDeviceSynchro());
    EXPECT_EQ(sender->unlockedState()->devices().size(), 3u);
    EXPECT_THAT(createdFolders(sender->_allVaultEvents()), ElementsAre(fromLaptop, fromPhone));
}

// Runs the creation steps by hand so that both vaults hold index 2 before either claims it. The
// claim decides: the first one wins.
TEST_F(PersoPairing, OfTwoDevicesThatTookOneIndexAtOnceTheLaterArrivalIsRefused)
{
    // Taken as JSON straight from memory: no transfer is used up, and the same data can build two
    // vaults.
    const auto pairing = DevicePairingDataToTransfer::fromContentJson(contentOf(*sender)->toJsonString());
    // Both chose index 2 before either arrival reached the server.
    const auto phone = runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData({5, "Phone"}, pairing, std::nullopt));
    const auto laptop = runTask(PersoVaultCreateMethod::createPersoVaultFromPairingData({6, "Laptop"}, pairing, std::nullopt));
    ASSERT_EQ(contentOf(*phone)->metadata.currentDeviceIndex, 2);
    ASSERT_EQ(contentOf(*laptop)->metadata.currentDeviceIndex, 2);

    runTask(PersoVaultCreateMethod::claimDeviceIndex(laptop));
    EXPECT_THROW(runTask(PersoVaultCreateMethod::claimDeviceIndex(phone)), DeviceIndexTakenException);
    // The file number is the vault index given at creation: 5 for the phone, 6 for the laptop. The
    // refused claim must remove its file, or a vault without a valid device index would stay on
    // disk.
    EXPECT_FALSE(std::filesystem::exists(stored("vault5.DATA.txt")));
    EXPECT_TRUE(std::filesystem::exists(stored("vault6.DATA.txt")));
    runTask(laptop->launchDeviceSynchro());
    EXPECT_EQ(contentOf(*laptop)->metadata.currentDeviceIndex, 2);
}

TEST_F(PersoPairing, AWrongSecondPartCanBeRetypedWithoutASecondFetch)
{
    const std::string code = codeOf(*publish());
    // Changes the last character only, to another one the format allows: "...EFGH" becomes
    // "...EFGa", and a code ending in "a" gets "b". The parts before it stay right.
    const std::string wrong = code.substr(0, code.size() - 1) + (code.back() == 'a' ? 'b' : 'a');
    runTask(PersoPairingStories::checkCode(joining(wrong, "Laptop")));
    EXPECT_THAT(calls, ElementsAre("bad code"));
    // The server gave the data once: the corrected code opens what the device kept.
    runTask(PersoPairingStories::checkCode(joining(code, "Laptop")));
    EXPECT_THAT(calls, ElementsAre("bad code", "joined Laptop without password"));

    // Consumed now: the same code is refused by the server.
    calls.clear();
    runTask(PersoPairingStories::checkCode(joining(code, "Desk")));
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0], HasSubstr("user exception"));
    EXPECT_THAT(reportContexts(), ::testing::Contains("PersoPairingStories.checkCode"));
    expectNoSecretInLogs({code.substr(code.find('-') + 1)});
}

// Opening `first` with a wrong end fetches its data and fails only at decryption, so the device
// then holds the copy. The refused attempt that follows must not drop it.
TEST_F(PersoPairing, ARefusedFetchKeepsTheTransferWaitingToBeOpened)
{
    const std::string first = codeOf(*publish());
    const std::string second = codeOf(*publish());
    const auto wrongLast = [](const std::string& code) {
        return code.substr(0, code.size() - 1) + (code.back() == 'a' ? 'b' : 'a');
    };
    const auto open = [](const std::string& code) {
        return runTask(PhysicalTransferStories::checkPhysicalDataTransferCode(code, PhysicalDataTransferType::devicePairing));
    };
    EXPECT_THROW(open(wrongLast(first)), DecryptionException);
    // Another transfer under a wrong first part: the server refuses and the first one stays kept.
    const std::size_t dash = second.find('-');
    // Replaces the middle part alone: "abc-12345678-ABCDEFGH" becomes "abc-WRONG123-ABCDEFGH". The
    // second search starts behind the first dash, so it finds the one before the last part.
    EXPECT_THROW(open(second.substr(0, dash) + "-WRONG123" + second.substr(second.find('-', dash + 1))),
                 PhysicalTransferBadCode);
    EXPECT_FALSE(open(first).empty());
    // This text has one dash and so two parts where a code has three, which is reported as a
    // StateError and not as a bad code.
    EXPECT_THROW(open("no-dashes"), StateError);
    // The refused attempt did not use up the second transfer either.
    EXPECT_FALSE(open(second).empty());
}

TEST_F(PersoPairing, APublicationTheServerDoesNotCreateShowsTheErrorOnTheScreen)
{
    // The status is 200 and only the empty JSON object is wrong, so success must not be read from
    // the status alone.
    addFault({{"action", "error"}, {"status", 200}, {"endpoint", "sendEncryptedDataForOneTimeSync"}, {"body", "{}"}});
    auto state = PairingCodeStateNotifier::ready();
    runTask(state->generateCode(0));
    const auto* error = std::get_if<PairingCodeError>(&state->value());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(failureAs<UnexpectedApiResult>(error->exception));
    EXPECT_THAT(reportContexts(), ::testing::Contains("PairingCodeState.generateCode"));
}

TEST_F(PersoPairing, ATakenNameEndsTheJoinBeforeAnyRequest)
{
    const std::string code = codeOf(*publish());
    runTask(PersoPairingStories::checkCode(joining(code, "Sender")));
    EXPECT_THAT(calls, ElementsAre("taken Sender"));
    // Nothing was fetched: the transfer still waits.
    EXPECT_EQ(runTask(PhysicalTransferStories::getPhysicalDataTransferStatus(code)), PhysicalDataTransferStatus::pending);
}

TEST_F(PersoPairing, CancellingThePasswordPromptCreatesNoVault)
{
    runTask(sender->registerPassword(kSenderPassword));
    const std::string code = codeOf(*publish());
    const std::size_t vaults = vaultListOrchestrator().value().size();
    // The only answer is refused, so `askPassword` returns an empty optional and the story ends
    // without calling a callback.
    runTask(PersoPairingStories::checkCode(joining(code, "Laptop", {"wrong password"})));
    EXPECT_THAT(calls, ElementsAre("prompt"));
    EXPECT_EQ(vaultListOrchestrator().value().size(), vaults);
    // This path ends in neither a join nor an error, yet the loading state has to be cleared on it
    // too.
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST_F(PersoPairing, LeavingTheSendingScreenFollowsTheTransferState)
{
    // Nothing published: the screen is left without a request.
    runTask(PersoPairingStories::onQuitPairingFromInviter(quitting(PairingCodeStateNotifier::ready(), true)));
    EXPECT_THAT(calls, ElementsAre("leave"));

    // Pending and the user stays: the transfer still waits.
    calls.clear();
    const auto kept = publish();
    runTask(PersoPairingStories::onQuitPairingFromInviter(quitting(kept, false)));
    EXPECT_THAT(calls, ElementsAre("confirm?"));
    EXPECT_EQ(runTask(PhysicalTransferStories::getPhysicalDataTransferStatus(codeOf(*kept))),
              PhysicalDataTransferStatus::pending);

    // Pending and the user leaves: the transfer is withdrawn.
    calls.clear();
    runTask(PersoPairingStories::onQuitPairingFromInviter(quitting(kept, true)));
    EXPECT_THAT(calls, ElementsAre("confirm?", "cancelled"));
    // A withdrawn transfer gives the exception for an unknown identifier, not the one for a wrong
    // code.
    EXPECT_THROW(runTask(PhysicalTransferStories::checkPhysicalDataTransferCode(codeOf(*kept),
                                                                               PhysicalDataTransferType::devicePairing)),
                 PhysicalTransferBadId);

    // Expired: left without asking.
    calls.clear();
    const auto late = publish();
    // One hour is enough to expire the transfer. The clock stays moved; the transfer published
    // further down is created after the jump.
    advanceServerClock(3600);
    runTask(PersoPairingStories::onQuitPairingFromInviter(quitting(late, true)));
    EXPECT_THAT(calls, ElementsAre("leave"));

    // A status the server refuses: shown, and the screen stays.
    calls.clear();
    addFault({{"action", "error"}, {"status", 200}, {"endpoint", "getOneTimeSyncStatus"}});
    // The fault names the status endpoint alone, so publishing still works and the failure comes
    // when the screen asks for the state.
    runTask(PersoPairingStories::onQuitPairingFromInviter(quitting(publish(), true)));
    EXPECT_THAT(calls, ElementsAre("status error"));
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST(PersoPairingLinks, LinksAndScannedCodes)
{
    EXPECT_EQ(PersoPairingStories::buildPairingLink("abc-12345678-ABCDEFGH"),
              "tessaly://device-protocol?code=abc-12345678-ABCDEFGH");
    // The three expectations are independent. `pairingLink` does not look at the scheme,
    // `validScan` does, and `code` is read whatever the host: the backup-protocol row is no
    // pairing link but still yields "abc-1-2".
    struct Case {
        std::string text;
        bool pairingLink;
        bool validScan;
        std::string code;
    };
    // The row with "a%2Db-c" shows that the code is found behind another parameter and
    // percent-decoded, which gives "a-b-c".
    const std::vector<Case> cases = {
        {"tessaly://device-protocol?code=abc-12345678-ABCDEFGH", true, true, "abc-12345678-ABCDEFGH"},
        {"other://device-protocol?code=abc-1-2", true, false, "abc-1-2"},
        {"tessaly://device-protocol", false, false, ""},
        {"tessaly://device-protocol?other=1", false, false, ""},
        {"tessaly://backup-protocol?code=abc-1-2", false, false, "abc-1-2"},
        {"tessaly://device-protocol?x=1&code=a%2Db-c", true, true, "a-b-c"},
        {"not a link", false, false, ""},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Uri> link = Uri::parse(c.text);
        // Text that does not parse counts as no pairing link; the check also keeps an empty
        // optional from being dereferenced.
        EXPECT_EQ(link && PersoPairingStories::isDevicePairingLink(*link), c.pairingLink);
        EXPECT_EQ(PersoPairingStories::validateScannedCode(c.text), c.validScan);
        EXPECT_EQ(PersoPairingStories::getCodeFromScannedUri(c.text), c.code);
    }

    std::vector<std::string> opened;
    PersoPairingStories::goToPairing = [&opened](const std::string& code) { opened.push_back(code); };
    PersoPairingStories::handlePersoDevicePairingLink(*Uri::parse("tessaly://device-protocol?code=abc-1-2"));
    // The callback refers to the local `opened`, and this test has no TearDown to remove it.
    PersoPairingStories::goToPairing = nullptr;
    EXPECT_THAT(opened, ElementsAre("abc-1-2"));
}

}  // namespace
}  // namespace tessaly::testing
