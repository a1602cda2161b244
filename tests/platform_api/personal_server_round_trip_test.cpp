// The personal server client against the local personal server.

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/json_read.h"
#include "core/uuid.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/http/proxied_request.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Pair;

constexpr const char* kProUrl = "https://pro.example/acme";
constexpr const char* kPartnerUrl = "https://partner.example";

// Matches an event by its index and encrypted data alone. The return type is auto because the type
// of a combined matcher is an implementation detail of GoogleMock.
auto event(std::int64_t index, const std::string& data)
{
    return AllOf(Field(&ServerEventResponse::eventIndex, index), Field(&ServerEventResponse::encryptedData, data));
}

// One server process serves the whole suite, and its state carries over from test to test. Tests
// stay apart by making their own vaults, while the api client is built anew for each of them.
class PersonalServerRoundTrip : public ApiTest {
protected:
    static void SetUpTestSuite()
    {
        // The tests lean on these options: 7.0.0 lies between the versions 6.9.9 and 7.5.0 that
        // the clients claim, and the two URLs are the ones the server must recognise.
        server = std::make_unique<LocalPersonalServer>(std::vector<std::string>{
            "--min-app-version", "7.0.0", "--pro-url", kProUrl, "--partner-url", kPartnerUrl});
    }
    static void TearDownTestSuite() { server.reset(); }

    // A vault registered on the server: its synchronisation identifier and code.
    struct Vault {
        std::string id;
        std::string code;
    };

    Vault newVault() const
    {
        // The random part makes each code new, so vaults of different tests do not meet on the
        // shared server.
        Vault vault{"", "code-" + uuidV4()};
        vault.id = runTask(api.getVaultSyncID(vault.code));
        return vault;
    }

    // A request to the server's test controls.
    boost::json::object control(const std::string& name, boost::json::object body) const
    {
        const TessalyApiResponse response =
            runTask(ProxiedRequest::postForJSON(Uri::parse(server->baseUrl() + "/__test__/" + name).value(), body));
        return json::parseObject(response.body);
    }

    // Static because SetUpTestSuite has no fixture object to work on; it fills the pointer before
    // the first fixture is built, which lets the member below read baseUrl().
    static inline std::unique_ptr<LocalPersonalServer> server;
    const TessalyApi api{"7.5.0", server->baseUrl()};
};

TEST_F(PersonalServerRoundTrip, DevicesSynchroniseOneVault)
{
    const Vault vault = newVault();
    EXPECT_EQ(vault.id.size(), 32u);

    // Each pair maps the index an event had in this call to the index it got in the log. The two
    // agree here only because the log was empty.
    EXPECT_THAT(runTask(api.updatePersoVaultEvents(vault.id, vault.code, 0, {{0, "e0"}, {1, "e1"}}, {})),
                ElementsAre(Pair(0, 0), Pair(1, 1)));

    // A second device reads the log, then reports that it could not apply event 0.
    const PersoVaultEventsResponse fresh = runTask(api.getPersoVaultEvents(vault.id, vault.code, -1, 1));
    // Reading after index -1 gives the log from its first event, so both events come back.
    EXPECT_THAT(fresh.events, ElementsAre(event(0, "e0"), event(1, "e1")));
    EXPECT_THAT(fresh.otherDevicesMissingEventIndices, IsEmpty());
    runTask(api.updateDeviceSyncStatus(vault.id, vault.code, 1, 1, {0}));

    // The first device sees what is missing, sends it again with a new event.
    const PersoVaultEventsResponse seen = runTask(api.getPersoVaultEvents(vault.id, vault.code, 1, 0));
    // Nothing lies after index 1 yet, so there are no events, but the gap reported by device 1 is
    // passed on to device 0.
    EXPECT_THAT(seen.events, IsEmpty());
    EXPECT_THAT(seen.otherDevicesMissingEventIndices, ElementsAre(0));
    // The new event is number 0 in this call and number 2 in the log, hence the pair (0, 2). The
    // event sent again keeps its index and gets no pair.
    EXPECT_THAT(runTask(api.updatePersoVaultEvents(vault.id, vault.code, 0, {{0, "e2"}}, {{0, "e0 again"}})),
                ElementsAre(Pair(0, 2)));

    // Device 1 asks for what follows index 1. It receives event 2 as new and event 0 because it
    // had reported it missing; event 1 is left out.
    EXPECT_THAT(runTask(api.getPersoVaultEvents(vault.id, vault.code, 1, 1)).events,
                ElementsAre(event(0, "e0 again"), event(2, "e2")));
    // The event sent again replaced the old data at index 0, so the log holds three events and not
    // four.
    EXPECT_THAT(runTask(api.getAllPersoVaultEvents(vault.id, vault.code)),
                ElementsAre(event(0, "e0 again"), event(1, "e1"), event(2, "e2")));

    const std::vector<DeviceSyncStatusResponse> devices = runTask(api.listDeviceSyncStatuses(vault.id, vault.code, 0));
    // ASSERT guards the element accesses that follow.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].deviceIndex, 0);
    EXPECT_EQ(devices[0].appVersion, "7.5.0");
    // Device 1 has since read event 2 and the new event 0, yet its status is unchanged: reading
    // does not move it, a call of updateDeviceSyncStatus does.
    EXPECT_EQ(devices[1].lastEventIndex, 1);
    EXPECT_THAT(devices[1].missingEventIndices, ElementsAre(0));

    // The first device removes the second one, which is refused from then on.
    runTask(api.revokeDevice(0, 1, vault.code, vault.id));
    EXPECT_THROW(runTask(api.getPersoVaultEvents(vault.id, vault.code, 2, 1)), PersoDeviceRevokedException);
    // The removed device also leaves the list, so one of the two remains.
    EXPECT_EQ(runTask(api.listDeviceSyncStatuses(vault.id, vault.code, 0)).size(), 1u);

    EXPECT_THROW(runTask(api.getAllPersoVaultEvents(vault.id, "another code")), UnexpectedApiResult);
    // Vault, code and device 0 are all still valid here, so the refusal comes from the version:
    // 6.9.9 is below the minimum of 7.0.0.
    const TessalyApi outdated("6.9.9", server->baseUrl());
    EXPECT_THROW(runTask(outdated.getPersoVaultEvents(vault.id, vault.code, -1, 0)), DeprecatedAppException);
}

// Follows one relationship through its life. The order matters, as each step needs the state the
// previous ones left on the server.
TEST_F(PersonalServerRoundTrip, TrustedContactsShareAVault)
{
    const Vault inviter = newVault();
    const Vault invitee = newVault();

    const std::string relationship = runTask(api.createTrustedContactRelationship(inviter.id, inviter.code, 0));
    const TrustedContactInvitationResponse invitation = runTask(
        api.generateContactInvitation(inviter.id, inviter.code, 0, "sealed contact", "P1P1P1P1", relationship));
    EXPECT_GT(invitation.expirationDate, DateTime::now());
    // The code is right, so the refusal is about who asks: the vault that made the invitation may
    // not answer it.
    EXPECT_THROW(runTask(api.getContactInvitationData(inviter.id, inviter.code, 0, invitation.invitationId, "P1P1P1P1")),
                 SelfInvitationException);
    // A wrong code is answered like a revoked invitation, but does not use it up: the invitee
    // succeeds with the right code below.
    EXPECT_THROW(runTask(api.getContactInvitationData(invitee.id, invitee.code, 0, invitation.invitationId, "wrong")),
                 ContactInvitationRevokedException);
    // The relationship stays pending until the invitee has fetched the invitation data, which the
    // next call does.
    EXPECT_THROW(runTask(api.getContactMessages(relationship, inviter.id, inviter.code, 0)), PendingInvitationException);
    EXPECT_EQ(runTask(api.getContactInvitationData(invitee.id, invitee.code, 0, invitation.invitationId, "P1P1P1P1")),
              "sealed contact");
    // Each side is given the vault id of the other, not its own.
    EXPECT_EQ(runTask(api.getContactVaultId(relationship, invitee.id, invitee.code, 0)), inviter.id);
    EXPECT_EQ(runTask(api.getContactVaultId(relationship, inviter.id, inviter.code, 0)), invitee.id);

    runTask(api.sendMessageToTrustedContact(inviter.id, inviter.code, 0, relationship, "message 1"));
    EXPECT_THAT(runTask(api.getContactMessages(relationship, invitee.id, invitee.code, 0)), ElementsAre("message 1"));
    // The receiver clears the messages, and the next read finds none.
    runTask(api.cleanUpContactMessages(relationship, invitee.id, invitee.code, 0));
    EXPECT_THAT(runTask(api.getContactMessages(relationship, invitee.id, invitee.code, 0)), IsEmpty());

    runTask(api.entrustContactWithDataBackups(relationship, inviter.id, inviter.code, 0, "backup block"));
    EXPECT_EQ(runTask(api.getContactDataBackups(relationship, invitee.id, invitee.code, 0)), "backup block");
    runTask(api.stopTrustingContactWithDataBackups(relationship, inviter.id, inviter.code, 0));
    // Once the trust is withdrawn the backup reads as absent; it is not an error.
    EXPECT_EQ(runTask(api.getContactDataBackups(relationship, invitee.id, invitee.code, 0)), std::nullopt);

    // A shared vault seeded with its log, read by the contact until the owner removes it.
    const std::string shared = runTask(api.createSharedVault(inviter.id, inviter.code, 0));
    // The owner writes event 0 to the shared log first, and the invitation then carries the same
    // event for the contact.
    EXPECT_THAT(runTask(api.updateSharedVaultEvents(inviter.id, inviter.code, 0, shared, {{0, "s0"}}, {})),
                ElementsAre(Pair(0, 0)));
    runTask(api.inviteContactToSharedVault(inviter.id, inviter.code, 0, shared, relationship, {{0, "s0"}}));
    EXPECT_THAT(runTask(api.getSharedVaultEvents(invitee.id, invitee.code, -1, 0, shared)).events,
                ElementsAre(event(0, "s0")));
    runTask(api.updateSharedVaultDeviceSyncStatus(invitee.id, invitee.code, shared, 0, 0, {}));
    runTask(api.removeRecipientFromSharedVault(inviter.id, inviter.code, 0, shared, invitee.id));
    // The contact was removed while the vault still exists, which gives a different exception from
    // a vault that is gone.
    EXPECT_THROW(runTask(api.getSharedVaultEvents(invitee.id, invitee.code, 0, 0, shared)),
                 SharedVaultAccessRevokedException);
    runTask(api.acknowledgeSharedVaultRevocation(invitee.id, invitee.code, 0, shared));
    // The owner removes itself last. With no member left the vault counts as missing, even for its
    // former owner.
    runTask(api.removeRecipientFromSharedVault(inviter.id, inviter.code, 0, shared, inviter.id));
    EXPECT_THROW(runTask(api.getSharedVaultEvents(inviter.id, inviter.code, 0, 0, shared)), SharedVaultMissingException);

    runTask(api.revokeContactRelationship(relationship, inviter.id, inviter.code, 0));
    // The inviter ended the relationship, and the other side learns of it by the same exception
    // whether it reads or sends. Its own cleanup call is still accepted afterwards.
    EXPECT_THROW(runTask(api.getContactVaultId(relationship, invitee.id, invitee.code, 0)), RevokedContactException);
    EXPECT_THROW(runTask(api.sendMessageToTrustedContact(invitee.id, invitee.code, 0, relationship, "late")),
                 RevokedContactException);
    runTask(api.cleanupContactRelationship(relationship, invitee.id, invitee.code, 0));
}

TEST_F(PersonalServerRoundTrip, OneTimeTransfers)
{
    const Vault vault = newVault();
    const auto pairing = PhysicalDataTransferType::devicePairing;

    const PhysicalDataTransferServerMetadata sent =
        runTask(api.sendPhysicalTransferEncryptedData("blob", "P1code", pairing, 0, vault.code, vault.id));
    EXPECT_EQ(runTask(api.getPhysicalTransferStatus(sent.syncId, "P1code")), PhysicalDataTransferStatus::pending);
    // Neither a wrong code nor a wrong transfer type consumes the data, as the correct fetch below
    // still gets it. The wrong type is reported as a bad id, not as a bad code.
    EXPECT_THROW(runTask(api.getPhysicalTransferEncryptedData(sent.syncId, "wrong", pairing)), PhysicalTransferBadCode);
    EXPECT_THROW(runTask(api.getPhysicalTransferEncryptedData(sent.syncId, "P1code", PhysicalDataTransferType::dataRecovery)),
                 PhysicalTransferBadId);
    EXPECT_EQ(runTask(api.getPhysicalTransferEncryptedData(sent.syncId, "P1code", pairing)), "blob");
    // The first successful fetch used the transfer up; the same arguments now fail, and the status
    // turns from pending to complete.
    EXPECT_THROW(runTask(api.getPhysicalTransferEncryptedData(sent.syncId, "P1code", pairing)),
                 PhysicalTransferAlreadyConsumed);
    EXPECT_EQ(runTask(api.getPhysicalTransferStatus(sent.syncId, "P1code")), PhysicalDataTransferStatus::complete);

    // A new transfer is needed, because the one above is already consumed.
    const PhysicalDataTransferServerMetadata cancelled =
        runTask(api.sendPhysicalTransferEncryptedData("blob", "P1code", pairing, 0, vault.code, vault.id));
    runTask(api.cancelPhysicalTransfer(cancelled.syncId, "P1code"));
    // A cancelled transfer has no status of its own: asking for it throws.
    EXPECT_THROW(runTask(api.getPhysicalTransferStatus(cancelled.syncId, "P1code")), UnexpectedApiResult);

    const PhysicalDataTransferServerMetadata expiring =
        runTask(api.sendPhysicalTransferEncryptedData("blob", "P1code", pairing, 0, vault.code, vault.id));
    // Moves the server's clock on by 3600 seconds, one hour, so that the transfer expires without
    // a real wait.
    control("clock", {{"advanceSeconds", 3600}});
    EXPECT_EQ(runTask(api.getPhysicalTransferStatus(expiring.syncId, "P1code")), PhysicalDataTransferStatus::expired);
    EXPECT_THROW(runTask(api.getPhysicalTransferEncryptedData(expiring.syncId, "P1code", pairing)),
                 PhysicalTransferExpired);
}

TEST_F(PersonalServerRoundTrip, AppWideEndpoints)
{
    // The server knows the addresses it was started with and answers false for others, without an
    // error.
    EXPECT_TRUE(runTask(api.checkIsPro(kProUrl)));
    EXPECT_FALSE(runTask(api.checkIsPro("https://unknown.example")));
    EXPECT_TRUE(runTask(api.checkIsPartner(kPartnerUrl)));
    EXPECT_FALSE(runTask(api.checkIsPartner("https://unknown.example")));
    EXPECT_EQ(runTask(api.getProServerRedirection(kProUrl)), std::nullopt);

    const AppVersionInformationsDto versions = runTask(api.fetchAppVersionInformations());
    // This is the value passed as --min-app-version when the suite started.
    EXPECT_EQ(versions.minimumAllowedAppVersion, "7.0.0");
    EXPECT_EQ(runTask(api.getEmergencyMessage()).emergencyMessageDto, std::nullopt);

    ContactSupportRequest request;
    request.appVersionWithBuildNumber = "7.5.0+12";
    request.emailMessage = "It works";
    request.logs = {{"v6-local-2026-01-01.log", "line"}};
    runTask(api.contactSupport(request));
    // Reads back what the server received through a test control, since the support call itself
    // returns nothing to check.
    const TessalyApiResponse received = runTask(
        ProxiedRequest::getForJSON(Uri::parse(server->baseUrl() + "/__test__/support-requests").value()));
    const boost::json::object seen = json::parseObject(received.body);
    const boost::json::array& requests = json::read<json::Array>(seen, "requests");
    // Must stop the test when the list is empty, because back() needs an element. The last entry
    // is the request just sent.
    ASSERT_FALSE(requests.empty());
    const boost::json::object& last = requests.back().as_object();
    // Boost.JSON objects keep the order in which keys were inserted, so this checks that
    // appVersion comes first in the body and not merely that it is there.
    EXPECT_EQ(last.begin()->key(), "appVersion");
    EXPECT_EQ(last.at("appVersion"), "7.5.0+12");
    EXPECT_EQ(last.at("osFamily"), "windows");
    EXPECT_EQ(last.at("logs").at("v6-local-2026-01-01.log"), "line");
}

}  // namespace
}  // namespace tessaly::testing
