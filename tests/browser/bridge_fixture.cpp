/*
 * Sets up the browser bridge for tests, with a scripted HTTP server standing in for the personal
 * server. SetUp() replaces the process-wide pieces the bridge relies on (clock, API registry,
 * registered socket server), and TearDown() withdraws them before the objects behind them go. A
 * test sets its answers, calls startBridge(), and afterwards reads the request bodies, reports and
 * logs. restartBridge() changes the socket server and clears what is held in memory while the data
 * folder stays.
 */
#include "browser/bridge_fixture.h"

#include <stdexcept>

#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/pairing/setup_page_opener.h"
#include "core/json_read.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/native/platform_string_key_cipher.h"
#include "platform/settings/simple_storage.h"
#include "state/app/app_flags.h"
#include "support/run_task.h"

namespace tessaly::testing {

// The handler shares ownership of the script and does not capture `this`, and both sides take the
// mutex, so a test can change answers while requests come in. The endpoint is the text after the
// last slash: "/api/ping" gives "ping", and a target without a slash is taken whole.
EndpointServer::EndpointServer() : m_script(std::make_shared<Script>())
{
    m_server = std::make_unique<TestHttpServer>([script = m_script](const ReceivedRequest& request) {
        const std::string target = request.target.toStdString();
        const std::string endpoint = target.substr(target.rfind('/') + 1);
        std::lock_guard lock(script->mutex);
        for (const auto& [name, status, body] : script->answers) {
            if (name == endpoint) return TestHttpServer::reply(status, QByteArray::fromStdString(body));
        }
        return TestHttpServer::reply(200, "{}");
    });
}

void EndpointServer::answer(const std::string& endpoint, int status, const std::string& body)
{
    std::lock_guard lock(m_script->mutex);
    // The handler returns the first match, so an older answer for the same endpoint has to go
    // before the new one is appended, or it would keep winning.
    std::erase_if(m_script->answers, [&](const auto& entry) { return std::get<0>(entry) == endpoint; });
    m_script->answers.emplace_back(endpoint, status, body);
}

std::string EndpointServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_server->port());
}

std::vector<boost::json::object> EndpointServer::bodies(const std::string& endpoint) const
{
    std::vector<boost::json::object> found;
    for (const ReceivedRequest& request : m_server->requests()) {
        const std::string target = request.target.toStdString();
        if (target.substr(target.rfind('/') + 1) == endpoint) {
            found.push_back(json::parseObject(request.body.toStdString()));
        }
    }
    return found;
}

void BridgeTest::SetUp()
{
    DataFolderTest::SetUp();
    TessalyCryptographyV2::init();
    m_reporter.emplace();
    m_nativePath.emplace();
    SafariCompatibleCryptography::setStringKeyCipher(std::make_shared<PlatformStringKeyCipher>());
    clock = std::make_shared<ManualClock>();
    setBridgeClock(clock);
    BrowserExtensionConfigStories::resetForTesting();
    DeviceUUID::uuid = "0d7b5a52-3c31-4d2a-9d0c-2f4f0b9c1e11";
    personalServer.emplace();
    // Needs `personalServer` to exist already, since its port is part of the address.
    registerTessalyApi(std::make_shared<TessalyApi>("9.9.9", personalServer->baseUrl()));
    server = SocketServer::create();
    server->setRandomPortForTesting([] { return static_cast<int>(closedPort()); });
    registerSocketServer(server);
}

// Unregisters the socket server before dropping it, then undoes the rest, ending with the data
// folder that SetUp() made first.
void BridgeTest::TearDown()
{
    registerSocketServer(nullptr);
    server.reset();
    BrowserExtensionConfigStories::resetForTesting();
    setBrowserLauncher(nullptr);
    setBridgeClock(nullptr);
    personalServer.reset();
    m_nativePath.reset();
    m_reporter.reset();
    DataFolderTest::TearDown();
}

int BridgeTest::startBridge()
{
    runTask(BrowserExtensionConfigStories::startServerSocket(echoDispatcher()));
    // Throws because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    if (!server->port()) throw std::runtime_error("the bridge did not bind");
    return *server->port();
}

int BridgeTest::restartBridge()
{
    registerSocketServer(nullptr);
    server.reset();
    BrowserExtensionConfigStories::resetForTesting();
    // Forgets the settings held in memory, so the new instance has to read them from the data
    // folder.
    SimpleStorage::resetForTesting();
    server = SocketServer::create();
    server->setRandomPortForTesting([] { return static_cast<int>(closedPort()); });
    registerSocketServer(server);
    // As at start-up: the local preference first.
    runTask(BrowserExtensionConfigStories::getPersoVaultsBrowserSetupPreferences());
    return startBridge();
}

bool BridgeTest::reported(const std::string& context)
{
    for (const auto& report : (*m_reporter)->reports) {
        if (report.context == context) return true;
    }
    return false;
}

// Joins logs, report contexts and messages into one text, so a single search can show whether
// something was written anywhere.
std::string BridgeTest::allLogsAndReports()
{
    std::string all;
    for (const std::string& line : (*m_reporter)->logs) all += line + "\n";
    for (const auto& report : (*m_reporter)->reports) all += report.context + ": " + report.message + "\n";
    for (const std::string& line : logLines()) all += line + "\n";
    return all;
}

SocketServer::Delegate echoDispatcher()
{
    // The request is taken by value, so it lives in the coroutine's own frame. A throw before
    // co_return reaches whoever awaits the task.
    return [](boost::json::object request) -> QCoro::Task<RequestAnswer> {
        if (const auto fail = json::readOptional<json::Text>(request, "fail")) throw std::runtime_error(*fail);
        boost::json::object answer;
        answer["echo"] = request;
        co_return answer;
    };
}

}  // namespace tessaly::testing
