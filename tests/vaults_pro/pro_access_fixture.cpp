/*
 * Runs vault access tests against two local servers and offers a simplified vault for them. A test
 * enrols a device by e-mail, confirms the mailed code, then unlocks through scripted prompts whose
 * outcome gathers in `screens`. TestProVault does real encryption and real server calls, but
 * records each step in `calls` and keeps its content in memory. SetUp swaps process-wide state
 * (API, orchestration, estimator, hooks) and TearDown undoes it, so the helpers work only between
 * the two. The servers live for the whole suite, which is why addresses must differ and faults are
 * cleared around each test.
 */
#include "pro_access_fixture.h"

#include <chrono>
#include <deque>
#include <stdexcept>

#include <boost/json/serialize.hpp>

#include "core/json_read.h"
#include "core/uuid.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/native/device_metadata_service.h"
#include "model/strength/password_strength_estimator.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/text/lower_case.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly::testing {

namespace {

// Plays the user at one password prompt. Takes the next list from the shared queue and checks its
// passwords in turn until one succeeds. With {"bad", "good", "other"}, two checks are recorded,
// "good" is returned and "other" is not tried. Returning nullopt stands for cancelling.
QCoro::Task<std::optional<std::string>> answerPrompt(UnlockScreens* screens,
                                                     std::shared_ptr<std::deque<std::vector<std::string>>> prompts,
                                                     PasswordPromptRequest request)
{
    screens->prompts.push_back(request);
    std::vector<std::string> candidates;
    // An exhausted queue leaves the candidates empty, so an unexpected extra prompt is cancelled
    // at once instead of blocking the test.
    if (!prompts->empty()) {
        candidates = prompts->front();
        prompts->pop_front();
    }
    for (const std::string& candidate : candidates) {
        QCoro::Task<CheckPasswordResult> check = request.onCheckPassword(candidate);
        const CheckPasswordResult result = co_await std::move(check);
        screens->checks.push_back(result);
        // Looked up again after each check, because the check may change the vault. One entry is
        // pushed per check, so it shares its index with `checks`; a vault that is not found counts
        // as false.
        const auto proVault = vaultListOrchestrator().proVaults().find(request.vaultIndex);
        screens->passwordKeptAfterCheck.push_back(proVault && proVault->proApi()->masterPassword().has_value());
        if (std::holds_alternative<CheckPasswordSuccess>(result)) co_return candidate;
    }
    co_return std::nullopt;
}

// Counts the request and gives the scripted answer; nullopt means that no new password was chosen.
QCoro::Task<std::optional<std::string>> answerNewPassword(UnlockScreens* screens, std::optional<std::string> password)
{
    ++screens->newPasswordRequests;
    co_return password;
}

// Every password rates unknown: the statistics of an upload only need a rating.
class UnknownStrength final : public PasswordStrengthEstimator {
public:
    DetailedStrength getAccountDTOPasswordStrength(const InternetAccountDTO&, std::optional<std::int64_t>) const override
    {
        return {};
    }
};

}  // namespace

// `m_description` is declared before `m_api`, so the copy is made before the parameter is moved
// into the client. Swapping the two members in the class would copy from a moved-from description.
TestProVault::TestProVault(ProVaultPublicDescription description)
    : m_description(description), m_api(TessalyProApi::create(std::move(description)))
{
}

// The content is stored first because the published state is rebuilt from the member, not from the
// parameter.
void TestProVault::publishUnlocked(RawProVaultContent opened)
{
    content = std::move(opened);
    setValue(ProVaultStateUnlocked::rebuild(*content, {}));
}

// Creates the first content, uploads it and unlocks. Both device key pairs must already be stored
// under this vault's index, otherwise value() throws. The state is published last, so a refused
// upload leaves the vault as it was, although the client already holds the password.
QCoro::Task<> TestProVault::setupVirginData(DeviceChallenge challenge, std::string masterPassword)
{
    calls.push_back("virgin");
    const std::int64_t index = vaultIndex();
    m_api->setMasterPassword(masterPassword);
    const Base64KeyPair sharing = TessalyCryptographyV2::generateEncryptionKeyPair();
    const Base64KeyPair signing = TessalyCryptographyV2::generateSigningKeyPair();
    const Base64KeyPair backupKeys = (co_await ProDevicePasswordBackupKeyPairPersistor::get(index)).value();
    // The content receives both whole key pairs and is encrypted before the upload; beside it, the
    // server gets just their public keys.
    RawProVaultContent empty = RawProVaultContent::empty(m_description.deviceId(), backupKeys.publicKey, sharing, signing);
    const std::string encrypted =
        co_await TessalyCryptographyV2::encryptWithPassword(boost::json::serialize(empty.toJson()), masterPassword, true);
    const Base64KeyPair deviceKeys = (co_await ProDeviceAuthenticationKeyPairPersistor::get(index)).value();
    // Answers the server's challenge with the device's authentication key, a different pair from
    // the signing pair generated above for the vault.
    const std::string signedChallenge =
        TessalyCryptographyV2::signWithPrivateKey(challenge.deviceChallenge, deviceKeys.privateKey);
    // One backup, for this device: the master password encrypted for the backup public key, so the
    // stored private half can recover it.
    std::vector<ProPasswordBackup> backups{
        {TessalyCryptographyV2::encryptWithPublicKey(masterPassword, backupKeys.publicKey), m_description.deviceId()}};
    co_await m_api->addProVaultData(signedChallenge, encrypted, std::move(backups), sharing.publicKey, signing.publicKey);
    publishUnlocked(std::move(empty));
}

// Downloads, decrypts with the password the client already holds, refreshes the offline copy and
// then unlocks. The caller sets that password beforehand; the returned list of errors is empty
// because failures are thrown.
QCoro::Task<std::vector<std::exception_ptr>> TestProVault::initVaultData(bool)
{
    calls.push_back("online");
    const ProDataResponse data = co_await m_api->getVaultData();
    const DecryptionResult opened =
        co_await TessalyCryptographyV2::decryptWithPassword(data.encryptedData, m_api->masterPassword().value_or(""));
    // Thrown before the cache is written and the state published, so a wrong password changes
    // neither.
    if (!opened.authenticationSuccess) throw WrongMasterPasswordException();
    co_await ProVaultOfflineCache::updateFullOfflineCache(data.allowedOffline, data.allowedToExport, data.lastUpdatedAt,
                                                          data.encryptedData, data.sharedVaults, vaultIndex());
    publishUnlocked(RawProVaultContent::fromJson(json::parseObject(*opened.value)));
    co_return std::vector<std::exception_ptr>{};
}

// Same opening as online, but from the cached copy: it makes no server call and does not rewrite
// the cache.
QCoro::Task<std::vector<std::exception_ptr>> TestProVault::initVaultDataOffline(RawProVaultOfflineCacheContent cache)
{
    calls.push_back("offline");
    const DecryptionResult opened = co_await TessalyCryptographyV2::decryptWithPassword(
        cache.encryptedDataWithoutChallenge, m_api->masterPassword().value_or(""));
    if (!opened.authenticationSuccess) throw WrongMasterPasswordException();
    publishUnlocked(RawProVaultContent::fromJson(json::parseObject(*opened.value)));
    co_return std::vector<std::exception_ptr>{};
}

QCoro::Task<BiometryAuthResult> TestProVault::proAuthenticateWithBiometry(bool forceMasterPassword)
{
    if (forceMasterPassword || !biometrySetUp) co_return BiometryAuthCancelled{};
    co_return BiometryAuthResult(biometryAnswer);
}

// Refreshes the offline copy from the server, without decrypting the data or touching `content`
// and the published state. The flag changes the recorded text, not the work done.
QCoro::Task<> TestProVault::launchFullSynchro(bool onlyIfNeededAfterOfflineChanges, bool)
{
    calls.push_back(std::string("sync ") + (onlyIfNeededAfterOfflineChanges ? "onlyIfNeeded" : "full"));
    // The exchange empties the field before throwing, so one failure is used once and the
    // following synchronisation goes through. The call has already been recorded by then.
    if (syncFailure) std::rethrow_exception(std::exchange(syncFailure, nullptr));
    const ProDataResponse data = co_await m_api->getVaultData();
    co_await ProVaultOfflineCache::updateFullOfflineCache(data.allowedOffline, data.allowedToExport, data.lastUpdatedAt,
                                                          data.encryptedData, data.sharedVaults, vaultIndex());
}

// The call is recorded even when the vault is locked already, in which case nothing else happens.
// The client disconnects before the content is dropped, so an exception there leaves the vault
// unlocked. The biometry fields survive a lock.
QCoro::Task<> TestProVault::lock(const SyncLockGuard*)
{
    calls.push_back("lock");
    if (!isUnlocked()) co_return;
    co_await m_api->disconnect();
    content.reset();
    setValue(std::make_shared<const ProVaultStateLocked>());
}

// Copies whatever password the client holds now, so it belongs after an unlock; with none held,
// the stored value is empty while biometry still counts as set up.
QCoro::Task<> TestProVault::setupAuthenticationWithBiometrics()
{
    biometryPassword = m_api->masterPassword();
    biometrySetUp = true;
    co_return;
}

QCoro::Task<> TestProVault::setupAuthenticationWithoutBiometrics()
{
    biometryPassword.reset();
    biometrySetUp = false;
    co_return;
}

QCoro::Task<std::vector<ProAuthorizedDevice>> TestProVault::getAuthorizedDevices()
{
    co_return co_await m_api->getAuthorizedDevices();
}

void ProAccessTest::SetUpTestSuite()
{
    // Started first because its URLs are start arguments of the personal server.
    organisation = std::make_unique<LocalOrganisationServer>();
    // The product's server knows the first organisation, at its set-up URL and as typed bare.
    personal = std::make_unique<LocalPersonalServer>(
        std::vector<std::string>{"--pro-url", organisation->setupUrl(), "--pro-url", organisation->baseUrl()});
}

void ProAccessTest::TearDownTestSuite()
{
    organisation.reset();
    personal.reset();
}

void ProAccessTest::SetUp()
{
    DataFolderTest::SetUp();
    createFolder();
    reporter.emplace();
    m_nativePath.emplace();
    TessalyCryptographyV2::init();
    setAppVersionCacheForTesting("7.5.0");
    setOperatingSystemInfoReaderForTesting([] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "test-pc"}; });
    registerTessalyApi(std::make_shared<TessalyApi>("7.5.0", personal->baseUrl()));
    setProVaultOrchestration(std::make_shared<ProVaultOrchestration>());
    setPasswordStrengthEstimator(std::make_shared<UnknownStrength>());
    // Copies taken before the toast hook is replaced, so that TearDown can put the earlier hooks
    // back.
    m_savedHooks = vaultAppHooks();
    m_savedOrchestrationHooks = proVaultOrchestrationHooks();
    vaultAppHooks().showErrorToast = [this](std::string text) { toasts.push_back(std::move(text)); };
    // The organisation server outlives a test, so faults left on it would hit the next one.
    clearOrganisationFaults();
}

// Undoes SetUp. The vaults leave the list while the orchestration is still registered, and the
// base class, which was set up first, comes last.
void ProAccessTest::TearDown()
{
    proVaultOrchestrationHooks() = m_savedOrchestrationHooks;
    clearOrganisationFaults();
    auto& list = vaultListOrchestrator();
    for (const auto& orchestrator : list.proVaults().values()) list.removeProVault(orchestrator->vaultIndex());
    // Back to the default list once the orchestrators are gone; the state is then recomputed from
    // both.
    list.setRawVaultList(PersistableVaultList::defaultList());
    list.recomputeState();
    currentVault().setValue(std::nullopt);
    hideLoader();
    syncLoaderSuccess();
    vaultAppHooks() = m_savedHooks;
    setProVaultOrchestration(nullptr);
    setPasswordStrengthEstimator(nullptr);
    registerTessalyApi(nullptr);
    setOperatingSystemInfoReaderForTesting({});
    m_nativePath.reset();
    reporter.reset();
    DataFolderTest::TearDown();
}

std::string ProAccessTest::newEmail(const std::string& name)
{
    return name + "-" + uuidV4().substr(0, 8) + "@example.com";
}

std::int64_t ProAccessTest::enrol(const std::string& email, std::optional<std::string> serverUrl)
{
    std::optional<std::int64_t> index;
    // Stays empty when the story ends through the second callback, which reports just an index. An
    // empty optional differs from mailSent, so no code is looked up in that case.
    std::optional<DeviceAccessRequestResult> answer;
    runTask(ProSetupStory::createProVaultWithEmailSubStory(
        ProVaultConfig{"Tessaly Demo", false, {}}, email,
        [&](DeviceAccessRequestResult result, std::int64_t vaultIndex) {
            answer = result;
            index = vaultIndex;
        },
        [&](std::int64_t vaultIndex) { index = vaultIndex; }, std::nullopt,
        serverUrl.value_or(organisation->baseUrl())));
    if (answer == DeviceAccessRequestResult::mailSent) {
        runTask(vault(*index)->proApi()->checkDevice(organisation->lastMail(lowerCase(email), "device_validation")));
    }
    // Throws if neither callback ran, so a failed enrolment cannot pass for a vault index.
    return index.value();
}

std::int64_t ProAccessTest::enrolAnotherDevice(const std::string& email)
{
    // As the set-up story does, but with a device identifier of its own: the story gives every
    // vault of one server this device's identifier.
    VaultListOrchestrator& list = vaultListOrchestrator();
    const std::int64_t index = list.getNextVaultIndex();
    const ProVaultPublicDescription description(index, uuidV4(), lowerCase(email), ProVaultConfig{"Tessaly Demo", false, {}},
                                                organisation->setupUrl(), ProVaultDeviceMetadata{});
    const Base64KeyPair authentication = TessalyCryptographyV2::generateSigningKeyPair();
    // Both pairs are stored under the new index, where the vault's code reads them; the request
    // below sends the authentication public key alone.
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(index, authentication));
    runTask(ProDevicePasswordBackupKeyPairPersistor::set(index, TessalyCryptographyV2::generateEncryptionKeyPair()));
    const auto orchestrator = proVaultOrchestration().createProVaultOrchestrator(description);
    runTask(orchestrator->proApi()->requestDeviceAccess("Other desk", authentication.publicKey, "desktop",
                                                        InstallType::msi, std::nullopt, "Debian 12"));
    runTask(orchestrator->proApi()->checkDevice(organisation->lastMail(lowerCase(email), "device_validation")));
    std::vector<ProVaultPublicDescription> proVaults = list.rawVaultList().proVaultList;
    proVaults.push_back(description);
    list.setRawVaultList(list.rawVaultList().copyWith(index + 1, std::nullopt, std::move(proVaults)));
    // Listed and registered after the code was accepted, so a refused device does not appear in
    // the list. The state is recomputed once both are in place.
    list.registerProVault(orchestrator);
    list.recomputeState();
    return index;
}

std::int64_t ProAccessTest::enrolUnlocked(const std::string& email)
{
    const std::int64_t index = enrol(email);
    // The empty prompt script means that a password prompt would be cancelled: the unlock has to
    // go through the new-password request.
    if (!unlock(index, {}, kPassword)) throw std::runtime_error("the first content was not created");
    return index;
}

std::int64_t ProAccessTest::enrolWithContent(const std::string& email)
{
    const std::int64_t index = enrolUnlocked(email);
    runTask(vault(index)->lock(nullptr));
    // Forgets what the first unlock showed, so a test sees the screens of its own unlocks.
    screens = {};
    return index;
}

// Builds the callbacks without starting anything. With {{"a", "b"}, {"c"}}, the first prompt tries
// a then b, the second tries c, and a third is cancelled.
ProUnlockRequest ProAccessTest::unlockRequest(std::int64_t index, std::vector<std::vector<std::string>> passwords,
                                              std::optional<std::string> newPassword)
{
    // Shared, so that copies of the callback use up one queue instead of each starting from the
    // first list.
    auto prompts = std::make_shared<std::deque<std::vector<std::string>>>(passwords.begin(), passwords.end());
    // Points into the fixture: the request must not outlive the test, while assigning `screens =
    // {}` keeps the pointer valid.
    UnlockScreens* shown = &screens;
    ProUnlockRequest request;
    request.vaultIndex = index;
    request.unlockTitle = "Unlock";
    request.cancelLabel = "Cancel";
    // Forwards to a free coroutine instead of being one: parameters are kept in the coroutine
    // frame, whereas a coroutine lambda's captures go away with the lambda object.
    request.askPassword = [shown, prompts](PasswordPromptRequest prompt) {
        return answerPrompt(shown, prompts, std::move(prompt));
    };
    request.onError = [shown](UiStoryOnSelectVaultForUnlockErrors error) { shown->errors.push_back(error); };
    request.showEmailConfirmation = [shown](std::int64_t vaultIndex) { shown->emailConfirmations.push_back(vaultIndex); };
    request.askNewMasterPassword = [shown, newPassword](bool) { return answerNewPassword(shown, newPassword); };
    return request;
}

// Returns what the orchestration reports. `screens` is not cleared here, so successive unlocks add
// up in it.
bool ProAccessTest::unlock(std::int64_t index, std::vector<std::vector<std::string>> passwords,
                           std::optional<std::string> newPassword)
{
    ProUnlockRequest request = unlockRequest(index, std::move(passwords), std::move(newPassword));
    return runTask(proVaultOrchestration().createOrUnlockProVault(std::move(request)), std::chrono::seconds(60));
}

std::shared_ptr<ProVaultOrchestratorInterface> ProAccessTest::vault(std::int64_t index)
{
    return vaultListOrchestrator().proVaults().find(index);
}

std::shared_ptr<ProVaultOrchestrator> ProAccessTest::realVault(std::int64_t index)
{
    return std::dynamic_pointer_cast<ProVaultOrchestrator>(vault(index));
}

std::shared_ptr<ProVaultOrchestrator> ProAccessTest::startAgain(std::int64_t index, const std::string& password)
{
    VaultListOrchestrator& list = vaultListOrchestrator();
    // Taken by value before the removal, since the old orchestrator may be destroyed by it. No
    // lock is called, so what is on disk stays as the abrupt end left it.
    const ProVaultPublicDescription description = list.proVaults().find(index)->description();
    list.removeProVault(index);
    list.registerProVault(proVaultOrchestration().createProVaultOrchestrator(description));
    if (!unlock(index, {{password}})) throw std::runtime_error("the vault did not open again");
    return realVault(index);
}

// Uses a separate client, so the tested vault's session and state are not involved. The password
// must be set before the reauthentication; if it does not decrypt the reply, value() throws.
RawProVaultContent ProAccessTest::contentOnServer(const ProVaultPublicDescription& description,
                                                  const std::string& password) const
{
    const auto api = TessalyProApi::create(description);
    api->setMasterPassword(password);
    runTask(api->fullReauth(), kServerDeadline);
    const ProDataResponse reply = runTask(api->getVaultData(), kServerDeadline);
    QCoro::Task<DecryptionResult> opening = TessalyCryptographyV2::decryptWithPassword(reply.encryptedData, password);
    const DecryptionResult opened = runTask(std::move(opening), kServerDeadline);
    return RawProVaultContent::fromJson(json::parseObject(opened.value.value()));
}

boost::json::value ProAccessTest::user(const std::string& email) const
{
    return organisation->control("POST", "user", {{"email", email}});
}

// The object is sent as given. Faults add up on the server until they are cleared.
void ProAccessTest::addOrganisationFault(boost::json::object fault) const
{
    organisation->control("POST", "faults", fault);
}

void ProAccessTest::clearOrganisationFaults() const
{
    organisation->control("DELETE", "faults");
}

// Adds up the "seen" counters: two faults seen 2 and 1 times give 3. Clearing the faults also
// drops their counts.
std::int64_t ProAccessTest::organisationFaultMatches() const
{
    std::int64_t seen = 0;
    // Kept in a local because the loop walks an array inside it.
    const boost::json::value faults = organisation->control("GET", "faults");
    for (const boost::json::value& fault : faults.at("faults").as_array()) {
        seen += fault.at("seen").as_int64();
    }
    return seen;
}

std::vector<std::string> ProAccessTest::reportContexts()
{
    std::vector<std::string> contexts;
    for (const auto& report : (*reporter)->reports) contexts.push_back(report.context);
    return contexts;
}

// Reads through the persistor rather than the list in memory, so a test can tell what was really
// written.
std::vector<ProVaultPublicDescription> storedProVaults()
{
    return runTask(RawVaultListPersistor::read()).proVaultList;
}

}  // namespace tessaly::testing
