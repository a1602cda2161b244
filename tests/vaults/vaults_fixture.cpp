/*
 * Builds the world a vault test runs in and offers the operations and checks the tests share.
 * SetUp puts the process-wide state (vault list, app hooks, registered client, system information
 * reader) into a known condition around a local server, and TearDown takes it back. Helpers drive
 * asynchronous vault operations to their end with runTask, so a test reads as plain sequential
 * code. What the code under test did is then read back from the hook record, the server's log, the
 * data files or the recorded reports. TestSharedVault stands in for a real shared vault and
 * follows the fields a test sets on it.
 */
#include "vaults_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

#include <QTcpSocket>
#include <QUrl>
#include <boost/json/parse.hpp>

#include "core/base64.h"
#include "core/uri.h"
#include "model/events/folder_events.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/http/proxied_request.h"
#include "platform/native/device_metadata_service.h"
#include "platform/settings/simple_storage.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/devices/perso_devices.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "vaults/perso/remote_events.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly::testing {

namespace {

// The shared pointer is taken by value, so the coroutine frame keeps the record alive for as long
// as the task exists. The callback runs first: a test that looks at calls from inside onRestart
// does not find "restart" there yet, and a callback that throws leaves no entry.
QCoro::Task<bool> recordRestart(std::shared_ptr<HookCalls> hooks)
{
    if (hooks->onRestart) hooks->onRestart();
    hooks->calls.push_back("restart");
    co_return true;
}

}  // namespace

long HookCalls::count(const std::string& call) const
{
    return std::count(calls.begin(), calls.end(), call);
}

void resetVaultState()
{
    currentVault().setValue(std::nullopt);
    auto& list = vaultListOrchestrator();
    for (const auto& orchestrator : list.persoVaults().values()) list.removePersoVault(orchestrator->vaultIndex());
    for (const auto& orchestrator : list.proVaults().values()) list.removeProVault(orchestrator->vaultIndex());
    list.setRawVaultList(PersistableVaultList::defaultList());
    // Comes after both the orchestrators and the stored list were replaced, so that the state is
    // computed from the emptied list and not from the vaults of the previous test.
    list.recomputeState();
    persoDeviceStatusesState().setValue({});
    hideLoader();
    syncLoaderSuccess();
}

void PersoVaultTest::SetUp()
{
    // The base fixture goes first, because the folder and everything stored in it build on its
    // set-up.
    DataFolderTest::SetUp();
    createFolder();
    m_reporter.emplace();
    m_nativePath.emplace();
    TessalyCryptographyV2::init();
    setAppVersionCacheForTesting("7.5.0");
    setOperatingSystemInfoReaderForTesting([] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "test-pc"}; });
    // Clears what an earlier test in the same process may have left, before the recording hooks
    // are in place, so nothing this causes lands in the new test's record.
    resetVaultState();

    // The hooks capture this copy of the pointer and not the fixture, so a hook called late still
    // writes to a living record.
    const std::shared_ptr<HookCalls> calls = hooks;
    // Saved before the assignments below overwrite the fields; TearDown puts this copy back.
    m_savedHooks = vaultAppHooks();
    VaultAppHooks& appHooks = vaultAppHooks();
    appHooks.broadcastRefreshVaultsInBrowserExtensions = [calls] { calls->calls.push_back("broadcast"); };
    appHooks.restartApp = [calls] { return recordRestart(calls); };

    // The server must run before the client is made, since the client takes its address from it.
    server = std::make_unique<LocalPersonalServer>();
    m_api = std::make_shared<TessalyApi>("7.5.0", server->baseUrl());
    registerTessalyApi(m_api);
}

void PersoVaultTest::TearDown()
{
    // Runs while the recording hooks, the client and the server are still there, so whatever
    // removing the vaults sets off meets the test's doubles and not the real hooks.
    resetVaultState();
    vaultAppHooks() = m_savedHooks;
    // The client is unregistered before its server stops, so later code cannot pick up a client
    // whose address no longer answers.
    registerTessalyApi(nullptr);
    server.reset();
    setOperatingSystemInfoReaderForTesting({});
    m_nativePath.reset();
    m_reporter.reset();
    DataFolderTest::TearDown();
}

std::shared_ptr<PersoVaultOrchestrator> PersoVaultTest::createVault(std::int64_t index, const std::string& name,
                                                                    bool synchronise)
{
    auto vault = runTask(PersoVaultCreateMethod::createViriginVault({index, name}));
    if (synchronise) runTask(vault->launchDeviceSynchro());
    return vault;
}

// The order is that of the real exchange: the inviter's code yields the contact data, the invitee
// accepts with it, and only then can the inviter's synchronisation find the answer. Each step is
// finished before the next one starts.
std::string PersoVaultTest::becomeContacts(PersoVaultOrchestrator& inviter, const std::string& inviterName,
                                          PersoVaultOrchestrator& invitee, const std::string& inviteeName)
{
    const PhysicalDataTransferDTO code =
        runTask(inviter.generateTrustedContactInvitation(inviterName, inviteeName, false));
    const TrustedContactData data = runTask(invitee.retrieveContactDataFromPairingCode(code.physicalTransferCodes));
    runTask(invitee.acceptTrustedContactRelationship(data, inviterName));
    runTask(inviter.launchFullSynchro());
    return data.contactRelationshipID;
}

// Only the public description is handed over; the open session of the given vault, with its
// content and password, stays behind.
std::shared_ptr<PersoVaultOrchestrator> PersoVaultTest::reloaded(const PersoVaultOrchestrator& vault)
{
    return std::make_shared<PersoVaultOrchestrator>(vault.description());
}

std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> PersoVaultTest::serverLog(
    const PersoVaultOrchestrator& vault)
{
    // The vault must be unlocked, because contentOf answers null for a vault without a session.
    // For a locked vault, keep its metadata beforehand and use the other overload.
    return serverLog(contentOf(vault)->metadata);
}

std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> PersoVaultTest::serverLog(
    const PersoVaultMetadata& metadata)
{
    const GuardedBytes key = guardedSecretKey(metadata.syncKey);
    std::vector<std::pair<std::int64_t, std::optional<TessalyEvent>>> log;
    for (const ServerEventResponse& remote :
         runTask(m_api->getAllPersoVaultEvents(metadata.syncID.value(), metadata.syncAuthCode))) {
        // An event that cannot be read keeps its place in the log with an empty optional, so
        // indices and length still match the server's.
        log.emplace_back(remote.eventIndex, readRemoteEvent(remote.encryptedData, key));
    }
    return log;
}

void PersoVaultTest::addFault(boost::json::object fault) const
{
    const Uri uri = Uri::parse(server->baseUrl() + "/__test__/faults").value();
    const TessalyApiResponse response = runTask(ProxiedRequest::postForJSON(uri, std::move(fault)));
    // ASSERT leaves only this function, not the test that called it; the test is marked as failed
    // but runs on.
    ASSERT_EQ(response.statusCode, 201) << response.body;
}

// Uses blocking socket calls, which need no event loop. Throws when the server cannot be reached
// or sends no complete header.
std::int64_t PersoVaultTest::faultMatches() const
{
    QTcpSocket socket;
    const QUrl url(QString::fromStdString(server->baseUrl()));
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    if (!socket.waitForConnected(5000)) throw std::runtime_error("the test server does not answer");
    // HTTP/1.0 without keep-alive lets the end of the connection mark the end of the reply, so no
    // length or chunk has to be parsed.
    socket.write("GET /__test__/faults HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(5000)) reply += socket.readAll();
    // Takes what may still be buffered once the waiting has ended, by a closed connection or after
    // five seconds of silence.
    reply += socket.readAll();
    const qsizetype bodyStart = reply.indexOf("\r\n\r\n");
    if (bodyStart < 0) throw std::runtime_error("the test server gave no reply");
    // The 4 skips the blank line's own characters, so parsing starts at the first byte of the
    // body.
    const boost::json::value body = boost::json::parse(reply.mid(bodyStart + 4).toStdString());
    std::int64_t matches = 0;
    // Two faults seen once and twice give 3: the sum does not tell which fault matched.
    for (const auto& fault : body.at("faults").as_array()) matches += fault.at("seen").to_number<std::int64_t>();
    return matches;
}

void PersoVaultTest::expectNoSecretInLogs(const std::vector<std::string>& secrets)
{
    // EXPECT lets the search go on, so one run shows every leak. Pass no empty string: it is found
    // at position 0 of any text and would fail each check. Of a report only the message is
    // searched, not the context.
    for (const std::string& secret : secrets) {
        for (const auto& log : recorder().logs) EXPECT_EQ(log.find(secret), std::string::npos) << "a secret in the log";
        for (const auto& report : recorder().reports) {
            EXPECT_EQ(report.message.find(secret), std::string::npos) << "a secret in a report";
        }
    }
}

std::string checkOutcome(const CheckPasswordResult& result)
{
    if (std::holds_alternative<CheckPasswordSuccess>(result)) return "success";
    if (std::holds_alternative<CheckPasswordFailed>(result)) return "failed";
    if (std::holds_alternative<CheckPasswordTemporized>(result)) return "temporized";
    // Whatever is none of the three alternatives above counts as an error.
    return "error";
}

std::string PersoVaultTest::dataFile(std::int64_t index) const
{
    return readFile(stored("vault" + std::to_string(index) + ".DATA.txt"));
}

std::optional<bool> PersoVaultTest::hasPasswordSetting(std::int64_t index) const
{
    const auto value = runTask(SimpleStorage::get(SimpleStorage::buildKeyForVault(index, "HAS_PASSWORD")));
    // No stored value and a stored false are kept apart: the first answers nullopt, the second an
    // optional holding false.
    if (!value) return std::nullopt;
    return value->as_bool();
}

std::vector<std::string> PersoVaultTest::reportContexts()
{
    std::vector<std::string> contexts;
    for (const auto& report : (*m_reporter)->reports) contexts.push_back(report.context);
    return contexts;
}

QCoro::Task<bool> TestSharedVault::synchronizeSharedVault(const SyncLockGuard* syncLockHolder)
{
    // Counted before the failure is raised, so a failed synchronisation counts too.
    ++synchronisations;
    // Overwritten on each call, so it describes the latest one. It takes both a guard from the
    // caller and a lock that is really held.
    enteredThroughTheHolder = syncLockHolder != nullptr && syncLock().isLocked();
    if (failure) std::rethrow_exception(failure);
    co_return leavesTheVault;
}

QCoro::Task<> TestSharedVault::inviteTrustedContactToShareVaultWithSync(std::string contactRelationshipID, std::string,
                                                                        std::string, std::string)
{
    // Only the relationship is recorded; the other three arguments are ignored.
    calls.push_back("invite " + contactRelationshipID);
    co_return;
}

QCoro::Task<> TestSharedVault::removeRecipientWithSync(std::int64_t index)
{
    // A recipient may remove itself at any access level; removing someone else takes the owner.
    // With recipientIndex 1 and reader access, index 1 is recorded and index 2 throws. Without a
    // recipientIndex no index counts as its own. The throw precedes the recording, so a refused
    // call leaves no entry.
    if (index != recipientIndex && accessLevel.kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error("You must be owner to remove a recipient.");
    }
    calls.push_back("remove " + std::to_string(index));
    co_return;
}

QCoro::Task<> TestSharedVault::removeAllRecipients()
{
    if (accessLevel.kind() != AccessLevel::OwnerAccess) {
        throw std::runtime_error("You must be owner to revoke recipients from a vault.");
    }
    calls.push_back("remove all");
    co_return;
}

QCoro::Task<> TestSharedVault::cleanUpForRemoval()
{
    calls.push_back("clean up");
    co_return;
}

std::string TestSharedVault::nextSharedElementID()
{
    // The counter starts at -1 and is raised before use: with device 3 the first identifier is
    // "1_3_0", the next "1_3_1".
    return "1_" + std::to_string(device) + "_" + std::to_string(++m_counter);
}

std::shared_ptr<TestSharedVault> addSharedVault(PersoVaultOrchestrator& vault, const std::string& key)
{
    auto sharedVault = std::make_shared<TestSharedVault>();
    // The map and the caller share one object, so fields the test changes later take effect inside
    // the vault.
    PersoVaultOrchestratorTestAccess::sharedVaults(vault).insert(key, sharedVault);
    return sharedVault;
}

TessalyEvent folderCreation(const std::string& elId, const std::string& name)
{
    return FolderCreationEvent(elId, name, "0_0");
}

std::vector<std::string> createdFolders(const std::vector<TessalyEvent>& events)
{
    std::vector<std::string> ids;
    for (const TessalyEvent& event : events) {
        // Events of other kinds give null here and are skipped; order and duplicates are kept.
        if (const auto* creation = event.getIf<FolderCreationEvent>()) ids.push_back(creation->elId());
    }
    return ids;
}

std::vector<std::int64_t> indices(const EventList& events)
{
    std::vector<std::int64_t> keys;
    for (const auto& entry : events) keys.push_back(entry.first);
    return keys;
}

std::vector<std::string> tags(const std::vector<TessalyEvent>& events)
{
    std::vector<std::string> result;
    for (const TessalyEvent& event : events) result.emplace_back(event.tag());
    return result;
}

}  // namespace tessaly::testing
