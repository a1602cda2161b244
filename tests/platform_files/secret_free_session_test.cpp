/*
 * Plays one long user session against the real persistors, log and error reporter, then searches
 * all the text it produced for known marker values. Reports leave through a replaced native sender
 * that stores each body and answers 200, so nothing depends on a network. The sender and the
 * reporter are process-wide, so they are installed before the first step and removed in TearDown.
 * The markers pass through files, exception texts and server replies, and the closing checks first
 * prove that logging and reporting took place.
 */
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/app_version/app_version.h"
#include "platform/errors/sentry_error_reporter.h"
#include "platform/files/gpo_configuration.h"
#include "platform/files/perso_shared_vault_persistor.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/files/pro_vault_offline_cache_persistor.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "platform/log/local_logger.h"
#include "platform/settings/has_password_persistor.h"
#include "platform/settings/lock_delay_persistor.h"
#include "reporter_support.h"
#include "support/data_folder_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// None of these values holds a quote, a backslash or a control character, so JSON escaping leaves
// them unchanged and a plain substring search can find them in a report. Keep to that when
// changing one, and add any new value to the loop at the end of the test.
constexpr const char* kMasterPassword = "Tr0ub4dor&3-horse";
constexpr const char* kPrivateKey = "U0VDUkVULVBSSVZBVEUtS0VZLTAwMQ==";
constexpr const char* kCardNumber = "4970101234567890";
constexpr const char* kSessionToken = "sess-5f1c9a0e77b24e1e";
constexpr const char* kVaultData = "formatP003:c2FsdA==:RU5DUllQVEVE";

class SecretFreeSessionTest : public DataFolderTest {
protected:
    void TearDown() override
    {
        // Both settings outlive the fixture, so they are cleared here; otherwise a later test in
        // the same process would still report through this one's sender.
        setErrorReporter(nullptr);
        SentryNativeHttpClient::setNativeRequestSender({});
        DataFolderTest::TearDown();
    }
};

// A session of a user with a personal and a professional vault, with damaged files, failed
// server calls and reported errors: neither the local log nor what is sent to the reporting
// service may hold any of the user's secrets.
TEST_F(SecretFreeSessionTest, NoSecretReachesTheLogOrTheReports)
{
    setAppVersionCacheForTesting("6.2.1");
    // Shared with the sender, which stays installed until TearDown, after the test body's own
    // variables are gone.
    auto sentBodies = std::make_shared<std::vector<std::string>>();
    SentryNativeHttpClient::setNativeRequestSender(
        [sentBodies](NativeHttpRequest request) -> QCoro::Task<std::optional<NativeHttpReply>> {
            sentBodies->emplace_back(request.dataBytes->begin(), request.dataBytes->end());
            NativeHttpReply reply;
            reply.success = true;
            reply.responseStatusCode = 200;
            co_return reply;
        });
    auto reporter = runTask(initializeErrorReporter(
        [] {}, ErrorReportingConfiguration{"https://0123456789abcdef0123456789abcdef@errors.example.org/42",
                                           "tessaly.example"}));
    // Stops here if reporting is off, because the search for secrets would then say nothing about
    // reports.
    ASSERT_TRUE(reporter->enabled());

    // Start-up: vault list, settings, data files.
    PersistableVaultList list = runTask(RawVaultListPersistor::read());
    // The session uses vault 1 as the personal and vault 2 as the professional one, so the next
    // free index is 3.
    list.nextVaultIndex = 3;
    list.persoVaultList.push_back({1, "Home"});
    runTask(RawVaultListPersistor::persist(list));
    runTask(HasPasswordPersistor::setHasPassword(1, true));
    // The delay itself is not needed: the closing checks look for this call's name in the
    // collected text.
    runTask(LockDelayPersistor::getAutolockDelayInSeconds(1));
    runTask(PersoVaultPersistor::write(1, std::string(kVaultData) + "\n" + kCardNumber));
    runTask(PersoVaultPersistor::read(1));
    runTask(PersoSharedVaultPersistor::write(1, "sv1", kCardNumber));
    runTask(ProVaultOfflineCachePersistor::write(2, kMasterPassword));
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(2, {"cHVibGlj", kPrivateKey}));
    runTask(ProDeviceAuthenticationKeyPairPersistor::get(2));

    // A key-pair file cut short: reading it fails, the app reports it and writes a new pair.
    writeFile(stored("vault2.devicePasswordBackupKeyPair.txt"),
              std::string(R"({"public":"cHVi","private":")") + kPrivateKey);
    // The file ends inside the private key's string, with no closing quote or brace, so an error
    // text that quoted its input would carry the key. The report is made inside the handler
    // because std::current_exception() returns null outside it.
    try {
        runTask(ProDevicePasswordBackupKeyPairPersistor::get(2));
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "ProVaultOrchestrator.unlock");
    }
    runTask(ProDevicePasswordBackupKeyPairPersistor::set(2, {"cHVi", kPrivateKey}));

    // Server exchanges and their failures.
    addLog("POST https://api.tessaly.example/api2/sync -> 200");
    // The reply text passed to the exception holds the session token and the password, so a report
    // that copied it whole would fail the final loop.
    errorReporter().reportException(
        std::make_exception_ptr(UnexpectedApiResult(
            "https://api.tessaly.example/api2/sync", 400, "Bad Request",
            std::string(R"({"error":"bad","sessionToken":")") + kSessionToken +
                R"(","password":")" + kMasterPassword + R"("})")),
        "PersoVaultOrchestrator.sync");
    // The same check for a server error, this time with vault data in the reply.
    errorReporter().reportException(
        std::make_exception_ptr(ServerInternalErrorException(
            500, std::string(R"({"encryptedData":")") + kVaultData + R"("})",
            "https://api.tessaly.example/api2/sync")),
        "PersoVaultOrchestrator.sync");
    errorReporter().reportException(std::make_exception_ptr(WrongMasterPasswordException()),
                                    "PersoVaultOrchestrator.unlock");
    errorReporter().reportException(
        std::make_exception_ptr(HttpTransportException("GET", "https://pro.acme.org/api", "timeout")),
        "ProVaultOrchestrator.refresh");

    // An unreadable pre-configuration.
    writeFile(stored("gpo-configuration.json"), "{not json");
    // The result is ignored: the step is here for what reading the broken file may add to the log
    // or the reports.
    runTask(GpoConfiguration::get());

    // Log texts and report bodies are joined, so one search covers both; a match does not tell
    // which of them held it.
    std::string everything;
    for (const auto& [name, text] : LocalLogger::readLogsLimited()) everything += text;
    for (const std::string& body : *sentBodies) everything += body;

    // The session was logged and reported ...
    EXPECT_THAT(everything, HasSubstr("USER ERROR: WrongMasterPasswordException"));
    EXPECT_THAT(everything, HasSubstr("PROGRAMMING ERROR: DamagedFileException"));
    EXPECT_THAT(everything, HasSubstr("PROGRAMMING ERROR: UnexpectedApiResult"));
    EXPECT_THAT(everything, HasSubstr("Log: - getAutolockDelayInSeconds"));
    EXPECT_GE(sentBodies->size(), 4u);
    // ... without a single secret.
    for (const char* secret : {kMasterPassword, kPrivateKey, kCardNumber, kSessionToken, kVaultData}) {
        EXPECT_THAT(everything, Not(HasSubstr(secret))) << secret;
    }
}

}  // namespace
}  // namespace tessaly::testing
