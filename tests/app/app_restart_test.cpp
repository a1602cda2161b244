// The real program, run offscreen without a tray (a minimised window stays on screen), locking
// its unlocked vault: the run ends and exactly one new run takes its place.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "browser/extension_client.h"
#include "browser/pairing/quick_mode_cache.h"
#include "core/base64.h"
#include "core/json_read.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::ExtensionClient;
using testing::runTask;
using testing::spinUntil;
using namespace std::chrono_literals;

std::string procFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The runs of the app program whose environment holds `assignment`.
std::vector<pid_t> appRunsWith(const std::string& assignment)
{
    const std::string program = QFileInfo(QStringLiteral(TESSALY_APP_BINARY)).canonicalFilePath().toStdString();
    std::vector<pid_t> runs;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric) continue;
        const std::string folder = "/proc/" + entry.toStdString();
        if (QFileInfo(QString::fromStdString(folder + "/exe")).canonicalFilePath().toStdString() != program) continue;
        const std::string environment = procFileText(folder + "/environ");
        if (environment.find(assignment + '\0') == std::string::npos) continue;
        // A run that ended but was not yet reaped holds nothing.
        if (procFileText(folder + "/stat").find(") Z ") != std::string::npos) continue;
        runs.push_back(pid);
    }
    return runs;
}

std::optional<boost::json::object> answerTo(ExtensionClient& client, std::int64_t requestId, const Bytes& key)
{
    // The app tells the extensions to refresh between the answers.
    for (int frames = 0; frames < 20; ++frames) {
        const boost::json::object frame = client.nextFrame();
        const auto* id = frame.if_contains("requestId");
        const auto* encrypted = frame.if_contains("encryptedResponse");
        if (!id || !encrypted || !id->is_int64() || id->as_int64() != requestId) continue;
        const std::optional<std::string> text = ExtensionClient::decrypt(std::string(encrypted->as_string()), key);
        if (!text) return std::nullopt;
        return json::parseObject(*text);
    }
    return std::nullopt;
}

class AppRestartTest : public testing::VaultPagesTest {
protected:
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        for (const pid_t pid : restartedRuns) ::kill(pid, SIGKILL);
        VaultPagesTest::TearDown();
    }

    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome().string()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESSALY_KEYRING"), QStringLiteral("off"));
        environment.insert(QStringLiteral("TESSALY_PERSONAL_SERVER_URL"), QString::fromStdString(server->baseUrl()));
        return environment;
    }

    static int freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    QTemporaryDir runtime;
    QTemporaryDir config;
    QProcess app;
    std::vector<pid_t> restartedRuns;
};

TEST_F(AppRestartTest, ALockEndsTheRunAndExactlyOneNewRunTakesItsPlace)
{
    ASSERT_TRUE(runtime.isValid() && config.isValid());
    ASSERT_EQ(::chmod(runtime.path().toLocal8Bit().constData(), 0700), 0);
    // A vault without a password of its own, which an extension's request unlocks without a
    // prompt, and an extension the app knows from an earlier quick set-up.
    openNewVault(QStringLiteral("Family"));
    const std::int64_t vault = onlyVault();
    waitIdle();
    const int port = freePort();
    ASSERT_NE(port, 0);
    const std::string sessionId = "restart-test-session";
    Bytes key(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), key.size());
    runTask(BrowserExtensionUnsafeConfigPersistor::setCache(port, {{sessionId, base64Encode(key), BrowserApp::googlechrome}}));

    app.setProcessEnvironment(appEnvironment());
    // The new run inherits the outputs of the run it replaces: they must outlive that run.
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(QStringLiteral(TESSALY_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    const QString instanceSocket = QDir(runtime.path()).filePath(QStringLiteral("tessaly-prod.sock"));
    std::unique_ptr<ExtensionClient> client;
    spinUntil([&] {
        if (app.state() == QProcess::NotRunning) return true;
        client = std::make_unique<ExtensionClient>(port, sessionId);
        return client->isConnected();
    }, 90s);
    ASSERT_EQ(app.state(), QProcess::Running);

    client->send(ExtensionClient::requestFrame(sessionId, 1, {{"request", "unlockVault"}, {"vaultId", vault}}, key));
    const std::optional<boost::json::object> unlocked = answerTo(*client, 1, key);
    ASSERT_TRUE(unlocked);
    ASSERT_EQ(*unlocked, json::parseObject(R"({"success":true})"));

    const qint64 firstRun = app.processId();
    client->send(ExtensionClient::requestFrame(sessionId, 2, {{"request", "lockVault"}, {"vaultId", vault}}, key));
    spinUntil([&] { return app.state() == QProcess::NotRunning; }, 90s);
    ASSERT_EQ(app.state(), QProcess::NotRunning) << "the run that locked keeps going";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    // The new run is the only one, and it is the app's single instance.
    const std::string runtimeAssignment = "XDG_RUNTIME_DIR=" + runtime.path().toStdString();
    spinUntil([&] {
        restartedRuns = appRunsWith(runtimeAssignment);
        if (restartedRuns.size() != 1) return false;
        QLocalSocket probe;
        probe.connectToServer(instanceSocket);
        return probe.waitForConnected(1000);
    }, 90s);
    ASSERT_EQ(restartedRuns.size(), 1u);
    EXPECT_NE(restartedRuns[0], firstRun);
    const std::string commandLine = procFileText("/proc/" + std::to_string(restartedRuns[0]) + "/cmdline");
    EXPECT_NE(commandLine.find("--restart-window="), std::string::npos) << "the window's place and size went along";
    EXPECT_EQ(commandLine.find("--restart-closed-open-work"), std::string::npos) << "nothing was open in the vault";
    // It took the browser port back, which the run before let go of, and the extension with it.
    std::unique_ptr<ExtensionClient> again;
    spinUntil([&] {
        again = std::make_unique<ExtensionClient>(port, sessionId);
        return again->isConnected();
    });
    again->send(ExtensionClient::requestFrame(sessionId, 3, {{"request", "ping"}}, key));
    const std::optional<boost::json::object> pong = answerTo(*again, 3, key);
    ASSERT_TRUE(pong);
    EXPECT_EQ(*pong, json::parseObject(R"({"pong":true})"));
}

}  // namespace
}  // namespace tessaly
