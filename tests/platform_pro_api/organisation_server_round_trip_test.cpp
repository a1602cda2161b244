// The organisation server client against the local organisation server: enrolment, first upload,
// silent re-authentication with the real password challenge, and the server's refusals as the
// client's exceptions.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "core/uuid.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "pro_api_fixture.h"
#include "support/local_organisation_server.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

// Starts one LocalOrganisationServer for the whole suite and runs real clients against it. Each
// test still gets new device keys from the fixture's SetUp, but server state outlives a test:
// users, Shamir configurations and faults stay until something removes them. Tests keep apart by
// using fresh addresses, and the one that sets faults deletes them at its end.
class OrganisationServerRoundTrip : public ProApiTest {
protected:
    static void SetUpTestSuite() { server = std::make_unique<LocalOrganisationServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    // A client of a new user's vault on this device (the fixture's device key, index kIndex).
    std::shared_ptr<TessalyProApi> newClient(const std::string& name) const
    {
        const std::string email = name + "-" + uuidV4().substr(0, 8) + "@example.com";
        // Clients share kIndex, and so the one key pair the fixture stored under it. The fresh
        // device id and the address are what tell them apart.
        return TessalyProApi::create(ProVaultPublicDescription(
            kIndex, uuidV4(), email, ProVaultConfig{"Tessaly Demo", false, {}}, server->setupUrl(),
            ProVaultDeviceMetadata{}));
    }

    // A client of the same user's vault on a device of its own, enrolled and signed in.
    std::shared_ptr<TessalyProApi> anotherDevice(const TessalyProApi& api) const
    {
        const ProVaultPublicDescription& same = api.description();
        // The address is the same but the device id is new, which makes this a second device of
        // the same user.
        auto other = TessalyProApi::create(ProVaultPublicDescription(
            kIndex, uuidV4(), same.email(), same.config(), same.serverUrl(), ProVaultDeviceMetadata{}));
        EXPECT_EQ(requestAccess(*other), DeviceAccessRequestResult::mailSent);
        runTask(other->checkDevice(server->lastMail(same.email(), "device_validation")));
        // The password has to be set before fullReauth, which needs it to answer the password
        // challenge. It must be kPassword, so the user has to be enrolled with the default
        // password.
        other->setMasterPassword(std::string(kPassword));
        runTask(other->fullReauth());
        return other;
    }

    // How many requests reached `endpoint` from now on.
    static std::function<std::int64_t()> countRequestsTo(const std::string& endpoint)
    {
        // A delay fault with times 0 is registered for the sake of its "seen" field, which serves
        // as the counter. Each call registers a fault of its own, so counters for the same
        // endpoint start separately.
        const std::int64_t id =
            server->control("POST", "faults", {{"action", "delay"}, {"endpoint", endpoint}, {"times", 0}})
                .at("id")
                .as_int64();
        // The returned function asks the server anew at each call. A fault that is no longer
        // listed counts as 0, so read the counter before the faults are deleted.
        return [id] {
            const boost::json::value faults = server->control("GET", "faults");
            for (const boost::json::value& fault : faults.at("faults").as_array()) {
                if (fault.at("id").as_int64() == id) return fault.at("seen").as_int64();
            }
            return std::int64_t{0};
        };
    }

    DeviceAccessRequestResult requestAccess(TessalyProApi& api) const
    {
        // The public key sent here belongs to the private key that enrolAndCreate later signs the
        // device challenge with.
        return runTask(api.requestDeviceAccess("Desk", m_deviceKeys.publicKey, "desktop", InstallType::msi,
                                               std::nullopt, "Debian 12"));
    }

    // Enrols, confirms with the mailed code and uploads the first content; the client is then
    // signed in and keeps the password. Answers the first version stamp.
    std::string enrolAndCreate(TessalyProApi& api, const std::string& password = kPassword) const
    {
        // For tests that never sign as this user: the private half of the signing pair is dropped
        // after the call.
        return enrolAndCreate(api, TessalyCryptographyV2::generateSigningKeyPair(), password);
    }

    std::string enrolAndCreate(TessalyProApi& api, const Base64KeyPair& signing,
                               const std::string& password = kPassword) const
    {
        EXPECT_EQ(requestAccess(api), DeviceAccessRequestResult::mailSent);
        runTask(api.checkDevice(server->lastMail(api.description().email(), "device_validation")));
        const AuthenticationChallenges challenges = runTask(api.getAuthenticationChallenges());
        const auto* first = std::get_if<DeviceChallenge>(&challenges);
        // This throws instead of using an EXPECT, because a failed EXPECT would carry on and
        // dereference the null pointer below. The helper is meant for a vault that holds no data
        // yet.
        if (first == nullptr) throw std::runtime_error("a vault without data expects a device challenge only");
        const Base64KeyPair sharing = TessalyCryptographyV2::generateEncryptionKeyPair();
        // The password kept by the client and the one that encrypts the content below must be the
        // same, or a later silent sign-in could not answer the password challenge.
        api.setMasterPassword(password);
        // The upload carries the signed device challenge, an empty JSON object as content and a
        // backup whose text is "sealed". PasswordResetByMail expects that same text back.
        const AddProVaultDataResult added = runTask(api.addProVaultData(
            TessalyCryptographyV2::signWithPrivateKey(first->deviceChallenge, m_deviceKeys.privateKey),
            runTask(TessalyCryptographyV2::encryptWithPassword("{}", password, true)),
            {ProPasswordBackup{"sealed", api.description().deviceId()}}, sharing.publicKey, signing.publicKey));
        return added.lastUpdatedAt;
    }

    // The administrator adds the organisation's next Shamir configuration.
    static std::int64_t addShamirConfig(const std::vector<const TessalyProApi*>& holders, std::int64_t minShares)
    {
        boost::json::array list;
        // Each holder gets one share, so minShares must not exceed the number of holders: the
        // Shamir test uses 1 of 1, then 2 of 2.
        for (const TessalyProApi* holder : holders) list.push_back({{"email", holder->description().email()}, {"nbShares", 1}});
        return server
            ->control("POST", "shamir-config",
                      {{"name", "Policy"}, {"minShares", minShares}, {"supportEmail", "help@example.com"},
                       {"creatorEmail", "admin@example.com"}, {"holders", list}})
            .at("id")
            .as_int64();
    }

    static inline std::unique_ptr<LocalOrganisationServer> server;
};

TEST_F(OrganisationServerRoundTrip, EnrolmentUploadAndSilentReauthentication)
{
    const std::shared_ptr<TessalyProApi> api = newClient("ada");
    EXPECT_EQ(runTask(TessalyProApi::getProConfig(server->setupUrl())).bankName, "Tessaly Demo");

    EXPECT_EQ(requestAccess(*api), DeviceAccessRequestResult::mailSent);
    EXPECT_THROW(runTask(api->getAuthenticationChallenges()), PendingAuthorizationException);
    // A wrong code does not block the device: enrolAndCreate below asks for access again and
    // confirms with the latest mail.
    EXPECT_THROW(runTask(api->checkDevice("not the code")), WrongValidationCodeException);
    api->setMasterPassword(std::nullopt);

    const std::string stamp = enrolAndCreate(*api);
    const ProDataResponse data = runTask(api->getVaultData());
    EXPECT_EQ(data.lastUpdatedAt, stamp);
    EXPECT_FALSE(data.needsPasswordBackup);

    // Sessions lapse: the client signs in again with the device key and the kept password.
    server->control("POST", "expire-sessions");
    const std::string next = runTask(api->updateVaultData(
        runTask(TessalyCryptographyV2::encryptWithPassword("{\"v\":2}", kPassword, true)), stamp, {}, VaultStats{}));
    // The stamps are compared as strings, so this relies on a format in which a later stamp also
    // sorts later.
    EXPECT_GT(next, stamp);

    // An upload based on the former stamp is outdated.
    EXPECT_THROW(runTask(api->updateVaultData(
                     runTask(TessalyCryptographyV2::encryptWithPassword("{}", kPassword, true)), stamp, {},
                     VaultStats{})),
                 OutdatedDataException);
}

TEST_F(OrganisationServerRoundTrip, RefusalsReachTheClientAsItsExceptions)
{
    const std::shared_ptr<TessalyProApi> api = newClient("bob");
    enrolAndCreate(*api);

    // Only the client's password changes, the vault keeps the old one. Expiring the sessions then
    // forces a new sign-in, where the mismatch shows.
    api->setMasterPassword(std::string("wrong password"));
    server->control("POST", "expire-sessions");
    EXPECT_THROW(runTask(api->getVaultData()), WrongMasterPasswordException);

    server->control("POST", "revoke-user", {{"email", api->description().email()}});
    // Revocation is already reported at the first step of signing in, before any password is
    // involved.
    EXPECT_THROW(runTask(api->getAuthenticationChallenges()), RevokedByAdminException);
}

TEST_F(OrganisationServerRoundTrip, ASilentSignInRacedByAnotherDevicesUploadSucceeds)
{
    const std::shared_ptr<TessalyProApi> api = newClient("dee");
    const std::string stamp = enrolAndCreate(*api);
    // The password has opened a session once: the server knows it is the right one.
    runTask(api->fullReauth());
    // The second device signs in before the delay is set, so its own authenticate request is
    // neither slowed down nor counted.
    const std::shared_ptr<TessalyProApi> other = anotherDevice(*api);
    // Encrypted in advance, because deriving a key from the password takes time that would be lost
    // from the 1500 ms window.
    const std::string upload = runTask(TessalyCryptographyV2::encryptWithPassword("{\"v\":2}", kPassword, true));

    // The other device uploads while this one's answer to the challenges is on its way: the
    // password challenge it answered is no longer the vault's.
    server->control("POST", "faults", {{"action", "delay"}, {"endpoint", "authenticate"}, {"ms", 1500}});
    const auto authentications = countRequestsTo("authenticate");
    // A QCoro task starts running when it is created, so the sign-in is under way while the test
    // goes on.
    QCoro::Task<> signIn = api->fullReauth();
    // The upload must not start before the server has seen the authenticate request; an earlier
    // one could change the challenge before the client has fetched it, and there would be no race.
    spinUntil([&] { return authentications() == 1; });
    runTask(other->updateVaultData(upload, stamp, {}, VaultStats{}));
    runTask(std::move(signIn));
    // The first attempt answered the challenge that the upload replaced; the second one answered
    // the current challenge and succeeded.
    EXPECT_EQ(authentications(), 2);
    // The content is still what the other device uploaded, so the repeated sign-in did not disturb
    // it.
    EXPECT_EQ(runTask(api->getVaultData()).encryptedData, upload);

    // A password the server never accepted is not tried twice.
    api->setMasterPassword(std::string("wrong password"));
    const auto wrongAttempts = countRequestsTo("authenticate");
    EXPECT_THROW(runTask(api->fullReauth()), WrongMasterPasswordException);
    EXPECT_EQ(wrongAttempts(), 1);
    server->control("DELETE", "faults");
}

TEST_F(OrganisationServerRoundTrip, TheLastOwnerOfASharedVaultStays)
{
    const std::shared_ptr<TessalyProApi> owner = newClient("cy");
    enrolAndCreate(*owner);
    const CreatedProSharedVault created = runTask(owner->createProSharedVault("k002", "sealed", "Team"));
    // The rights call takes user ids, not addresses, so the owner's id is looked up through the
    // control interface.
    const std::int64_t ownerId = server->control("POST", "user", {{"email", owner->description().email()}})
                                     .at("id")
                                     .as_int64();
    // The vault has one owner, so lowering that user to reader would leave it with none.
    EXPECT_THROW(runTask(owner->updateRecipientsRightsOnSharedVault({ownerId}, created.sharedVaultId,
                                                                   AccessLevel::ReaderAccess)),
                 LastOwnerException);
    EXPECT_EQ(runTask(owner->getSharedVaultData(created.sharedVaultId)).name, "Team");
}

TEST_F(OrganisationServerRoundTrip, AShamirChangeSignedByAHolderVerifiesEverywhere)
{
    const std::shared_ptr<TessalyProApi> user = newClient("dee");
    const std::shared_ptr<TessalyProApi> holder = newClient("eve");
    const std::shared_ptr<TessalyProApi> other = newClient("fay");
    // This pair is kept because its private half signs the approval and its public half checks the
    // signature read back later.
    const Base64KeyPair holderSigning = TessalyCryptographyV2::generateSigningKeyPair();
    enrolAndCreate(*user);
    enrolAndCreate(*holder, holderSigning);
    enrolAndCreate(*other);
    // The first configuration needs 1 share from the holder alone. The second needs 2, from the
    // holder and the other user, and is the change that awaits approval.
    addShamirConfig({holder.get()}, 1);
    const std::int64_t proposed = addShamirConfig({holder.get(), other.get()}, 2);

    // The chain as the user's device reads and checks it.
    const std::vector<ShamirConfigForEndUser> configs = runTask(user->getShamirConfigs());
    // The server is shared by the suite, so the count of 2 holds only while no other test adds
    // configurations. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_TRUE(configs[0].isSelfMatching());
    EXPECT_TRUE(configs[1].isSelfMatching());
    EXPECT_FALSE(configs[0].change.previousShamirConfig.has_value());
    // The configurations form a chain: the first has no predecessor, and the second names the
    // first as its own.
    EXPECT_EQ(configs[1].change.previousShamirConfig, configs[0].change.thisShamirConfig);
    EXPECT_TRUE(configs[0].needsUpdate);

    // The holder of the seed configuration approves the change.
    const std::vector<ShamirConfigChangeToApprove> toApprove = runTask(holder->retrieveShamirConfigChangesToApprove());
    ASSERT_EQ(toApprove.size(), 1u);
    const ShamirConfigForChangeApprovers& change = toApprove[0].shamirConfigHistory.back();
    EXPECT_EQ(change.id, proposed);
    const std::string signedAt = "2026-12-14T10:00:00.123";
    // The signature covers the exact serialized text, and boost::json writes keys in insertion
    // order, so reordering these fields gives another statement. The same signedAt string must go
    // to signShamirConfigChange, which receives the signature but not the statement.
    const std::string statement = boost::json::serialize(boost::json::object{
        {"configChange", change.change}, {"shamirConfigId", proposed}, {"signedAt", signedAt}, {"approved", true}});
    const std::string signature = TessalyCryptographyV2::signStringWithPrivateKey(statement, holderSigning.privateKey);
    runTask(holder->signShamirConfigChange(true, proposed, signature, signedAt));
    // A holder can sign a change once; even an identical repeat is refused.
    EXPECT_THROW(runTask(holder->signShamirConfigChange(true, proposed, signature, signedAt)), AlreadySignedException);

    const std::vector<ShamirConfigForEndUser> signedConfigs = runTask(user->getShamirConfigs());
    ASSERT_EQ(signedConfigs[1].changeSignatures.size(), 1u);
    // The signature is checked as the user's device received it, against the holder's public key.
    EXPECT_TRUE(TessalyCryptographyV2::verifyStringSignature(
        statement, signedConfigs[1].changeSignatures[0].signature, holderSigning.publicKey));

    // No recovery yet, on the device-only frame.
    EXPECT_TRUE(std::holds_alternative<RecoveryNotStarted>(runTask(user->getShamirRecoveryStatus())));
}

TEST_F(OrganisationServerRoundTrip, PasswordResetByMail)
{
    const std::shared_ptr<TessalyProApi> api = newClient("gus");
    enrolAndCreate(*api);
    EXPECT_EQ(runTask(api->requestPasswordReset()), PasswordResetRequestStatus::mailSent);
    // A wrong token does not use up the request: the mailed token still works right after it.
    EXPECT_THROW(runTask(api->getPasswordBackup(std::string("not the token"), std::nullopt)),
                 PasswordResetRequestBadTokenException);
    EXPECT_EQ(runTask(api->getPasswordBackup(server->lastMail(api->description().email(), "password_reset"),
                                             std::nullopt)),
              "sealed");
    // The successful fetch has consumed the request, so the error is now that there is none, not
    // that the token is bad.
    EXPECT_THROW(runTask(api->getPasswordBackup(std::string("any"), std::nullopt)),
                 PasswordResetRequestNotFoundException);
}

}  // namespace
}  // namespace tessaly::testing
