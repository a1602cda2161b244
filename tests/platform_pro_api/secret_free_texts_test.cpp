// No password, session, challenge, key or code reaches a log line, a report or an exception text.

#include "model/exceptions/server_exceptions.h"
#include "platform/sso/sso.h"
#include "pro_api_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

// Drives the client through refused and accepted calls whose arguments and scripted replies carry
// recognisable marker texts, then searches what the run wrote for those markers. Exception texts
// are collected as the calls fail, and the reporter's and log's texts are added at the end. Each
// reply is scripted before the call that consumes it, so the order of the steps matters.
TEST_F(ProApiTest, NoSecretReachesADiagnosticText)
{
    std::vector<std::string> texts;
    // Keeps only the text of a thrown exception; a call that succeeds adds nothing, which the
    // count further down relies on.
    const auto failureText = [&](auto task) {
        try {
            runTask(std::move(task));
        } catch (const std::exception& error) {
            texts.emplace_back(error.what());
        }
    };
    const std::string challenge = newChallenge();
    m_api->setMasterPassword(std::string(kPassword));

    // A silent re-authentication, then refusals whose bodies hold sessions and data.
    m_server.script("get-vault-data", {{401, ""}, {200, R"({"error":"other","deviceSession":"session-secret-2"})"}});
    // The challenge is passed in rather than generated inside, so that its exact text can be
    // searched for later.
    scriptFullReauth("session-secret-1", challenge);
    failureText(m_api->getVaultData());
    m_server.script("authenticate", {{400, R"({"deviceSession":"session-secret-3"})"}});
    failureText(m_api->authenticate("device-answer-secret", "password-answer-secret"));
    m_server.script("update-shared-vault-data",
                    {{200, R"({"lastUpdatedAt":"s","encryptedData":"vault-data-secret"})"}});
    // Run without the catching helper because this call is expected to succeed; an exception here
    // fails the test.
    runTask(m_api->updateSharedVaultData({}, "s", "vault-data-secret", 4, VaultStats()));
    m_server.script("get-password-backup", {{200, R"({"encryptedPasswordBackup":3,"resetToken":"token-secret"})"}});
    failureText(m_api->getPasswordBackup(std::string("token-secret"), std::nullopt));

    // The device-only and search sessions.
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":")" + challenge + R"("})"}});
    m_server.script("authenticate-device-only", {{200, R"({"deviceOnlySession":"only-secret-1"})"}});
    m_server.script("abort-shamir-recovery", {{403, R"({"deviceOnlySession":"only-secret-1"})"}});
    failureText(m_api->abortShamirRecovery());
    m_server.script("get-matching-email-addresses-for-sharing",
                    {{200, R"({"emails":3,"searchSession":"search-secret-1"})"}});
    failureText(m_api->getMatchingEmailAddressesForSharing("bo"));

    // A single sign-on whose code exchange fails.
    SharedCompletion<std::string> failure;
    m_server.script("authenticate-with-openid-auth-code",
                    {{400, R"({"openidSession":"openid-secret","email":"ada@example.org"})"}});
    failureText(TessalyProApi::authenticateWithOpenidAuthCode(
        "code-secret", m_server.url(), "verifier-secret", "nonce-secret", failure, "https://idp.example.org"));

    // And a disconnection from a server that is gone.
    m_api->setNewServerUrl("http://127.0.0.1:1");
    runTask(m_api->disconnect());

    // Six calls go through failureText, so six texts prove that each one threw. The count comes
    // before the diagnostic texts are added, which could otherwise make up for a missing failure.
    ASSERT_GE(texts.size(), 6u);
    for (const std::string& text : diagnosticTexts()) texts.push_back(text);
    // Numbered markers are listed by their common stem: "session-secret" also finds
    // "session-secret-1" to "session-secret-3".
    const std::vector<std::string> secrets = {
        kPassword, "session-secret", "only-secret", "search-secret", "vault-data-secret",
        "token-secret", "openid-secret", "code-secret", "verifier-secret", "nonce-secret",
        "device-answer-secret", "password-answer-secret", challenge, m_deviceKeys.privateKey,
        expectedPasswordResponse(kPassword)};
    for (const std::string& text : texts) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in: " << text;
        }
    }
    EXPECT_FALSE(m_api->masterPassword().has_value());
}

}  // namespace
}  // namespace tessaly::testing
