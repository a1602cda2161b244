/*
 * Sets up each test with a fresh device key pair, a scripted server and a client whose HTTP
 * requests travel over real sockets to it. SetUp puts the shared static state in place (request
 * channel, app version, SSO) before it creates the client, and TearDown drops the client before it
 * clears the channel. The script helpers queue the replies of a sign-in, while isSignedChallenge
 * and expectedPasswordResponse work out independently whether the client answered the challenges
 * correctly.
 */
#include "pro_api_fixture.h"

#include <sodium.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoronetworkreply.h>

#include "core/base64.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/pro_device_key_pair_persistor.h"
#include "platform/http/native_proxied_http_request.h"
#include "platform/sso/sso.h"
#include "support/run_task.h"

namespace tessaly::testing {

namespace {

constexpr const char* kSalt = "c2FsdHNhbHRzYWx0c2FsdA==";  // 16 bytes
// Both the scripted challenge body and expectedPasswordResponse use this value and kSalt, so the
// two sides stay in step.
constexpr const char* kPasswordChallenge = "Y2mfwSpxmffhZ0apuGjdxklkZ5kifKrkniveFKSxXM==";

}  // namespace

QCoro::Task<std::optional<ChannelMap>> ProApiTest::requestOverSocket(NativeHttpRequest request)
{
    // Created on the first request and never deleted, so it is shared by later tests and not torn
    // down during static destruction.
    static QNetworkAccessManager* manager = new QNetworkAccessManager();
    const QUrl url(QString::fromStdString(request.scheme + "://" + request.host + ":" +
                                          std::to_string(request.port) + request.path));
    QNetworkRequest networkRequest(url);
    // The plug-in never follows redirections: 301 reaches the client.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(QByteArray::fromStdString(name),
                                    QByteArray::fromStdString(value));
    }
    // Any method other than POST is sent as a GET, without its data.
    QNetworkReply* reply = request.method == "POST"
                               ? manager->post(networkRequest,
                                               QByteArray::fromStdString(request.data.value_or("")))
                               : manager->get(networkRequest);
    co_await reply;
    // The deletion waits for the event loop, so the reply can still be read below as long as no
    // co_await comes in between.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP response the attribute is missing and toInt() gives 0, as for a refused
    // connection. An HTTP error such as 401 still counts as success here and carries its status
    // code.
    if (status == 0) {
        co_return ChannelMap{{"success", false}, {"error", reply->errorString().toStdString()}};
    }
    co_return ChannelMap{{"success", true},
                         {"responseStatusCode", std::int32_t(status)},
                         {"responseContent", reply->readAll().toStdString()}};
}

void ProApiTest::SetUp()
{
    DataFolderTest::SetUp();
    TessalyCryptographyV2::init();
    setAppVersionCacheForTesting(std::string(kAppVersion));
    NativeProxiedHttpRequest::setNativeRequestChannel(requestOverSocket);
    SSO::resetForTesting();

    m_deviceKeys = TessalyCryptographyV2::generateSigningKeyPair();
    // Stored under the index that description() also gives the client, and before that client
    // exists.
    runTask(ProDeviceAuthenticationKeyPairPersistor::set(kIndex, m_deviceKeys));
    m_api = TessalyProApi::create(description(m_server.url()));
}

void ProApiTest::TearDown()
{
    m_api.reset();
    SSO::resetForTesting();
    NativeProxiedHttpRequest::setNativeRequestChannel({});
    DataFolderTest::TearDown();
}

ProVaultPublicDescription ProApiTest::description(const std::string& serverUrl) const
{
    return ProVaultPublicDescription(kIndex, kDeviceId, kEmail, ProVaultConfig{"Acme Bank", false, {}},
                                     serverUrl, ProVaultDeviceMetadata{});
}

std::string ProApiTest::fullChallengesBody(const std::string& deviceChallenge)
{
    // The derivation settings, cost 1 and memory 8192 among them, must match the arguments in
    // expectedPasswordResponse.
    return R"({"deviceChallenge":")" + deviceChallenge + R"(","passwordChallenge":")" +
           kPasswordChallenge + R"(","passwordDerivationSalt":")" + kSalt +
           R"(","dataFormat":"formatP003","derivationAlgorithm":"argon2id13","cpuCost":1,)"
           R"("memoryCost":8192,"hasPasswordBackup":true})";
}

void ProApiTest::scriptFullReauth(const std::string& session, const std::string& deviceChallenge)
{
    // Each call queues one reply per endpoint, which covers a single sign-in. An empty
    // deviceChallenge is replaced by a random one; pass your own to check its signature
    // afterwards.
    m_server.script("get-authentication-challenges",
                    {{200, fullChallengesBody(deviceChallenge.empty() ? newChallenge()
                                                                      : deviceChallenge)}});
    m_server.script("authenticate", {{200, R"({"deviceSession":")" + session + R"("})"}});
}

void ProApiTest::scriptDeviceOnlyAuth(const std::string& session)
{
    // The status is 200 although the body carries an error: "empty_data" comes with a device
    // challenge and no password challenge.
    m_server.script("get-authentication-challenges",
                    {{200, R"({"error":"empty_data","deviceChallenge":")" + newChallenge() +
                               R"("})"}});
    m_server.script("authenticate-device-only",
                    {{200, R"({"deviceOnlySession":")" + session + R"("})"}});
}

std::string ProApiTest::newChallenge()
{
    return base64Encode(TessalyCryptographyV2::generateSecureRandomBytes(32));
}

bool ProApiTest::isSignedChallenge(const boost::json::value& response,
                                   const std::string& challenge) const
{
    if (!response.is_string()) return false;
    const Bytes signedMessage = base64Decode(std::string(response.get_string()));
    const Bytes publicKey = base64Decode(m_deviceKeys.publicKey);
    Bytes message(signedMessage.size());
    unsigned long long messageSize = 0;
    // The signed message is a 64-byte signature followed by the message, so a 32-byte challenge
    // arrives as 96 bytes. The buffer is sized for all 96 and cut to the 32 that libsodium
    // reports.
    if (crypto_sign_open(message.data(), &messageSize, signedMessage.data(), signedMessage.size(),
                         publicKey.data()) != 0) {
        return false;
    }
    message.resize(messageSize);
    // A valid signature is not enough: the signed message must also be this very challenge.
    return message == base64Decode(challenge);
}

std::string ProApiTest::expectedPasswordResponse(const std::string& password) const
{
    return runTask(TessalyCryptographyV2::computePasswordChallengeResponse(
        kPasswordChallenge, kSalt, PasswordEncryptedDataFormat::p003, "argon2id13", 1, 8192,
        password));
}

std::vector<std::string> ProApiTest::diagnosticTexts()
{
    // Starts from a copy, so the reporter's own logs are not changed by what is appended.
    std::vector<std::string> texts = m_reporter->logs;
    for (const auto& report : m_reporter->reports) texts.push_back(report.message);
    for (const std::string& line : logLines()) texts.push_back(line);
    return texts;
}

}  // namespace tessaly::testing
