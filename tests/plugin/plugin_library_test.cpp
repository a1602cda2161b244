/*
 * Loads the built plug-in library into an engine host at run time and calls it as the app does,
 * through an AppMethodChannel awaited from coroutines. The first tests cover how the library path
 * is chosen and how a failed load is reported. The others send real HTTP requests to servers on
 * the local machine, one of which shares the GUI thread with the caller, so that a blocking call
 * would never get its answer.
 */
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "host/app_method_channel.h"
#include "host/engine_host.h"
#include "host/plugin_loader.h"
#include "plugin_test_support.h"
#include "support/run_task.h"
#include "support/test_http_server.h"

namespace tessaly {
namespace {

using plugin::testing::ScopedEnvironment;
using testing::ReceivedRequest;
using testing::runTask;
using testing::TestHttpServer;

TEST(PluginLoader, PathComesFromTheBuildUnlessTheEnvironmentSaysOtherwise)
{
    {
        // The variable is set to an empty value here, not removed; pluginPath() must treat that as
        // no override and fall back to the build's path.
        ScopedEnvironment unset("TESSALY_PLUGIN_PATH", "");
        EXPECT_TRUE(PluginLoader::pluginPath().endsWith(QStringLiteral("/libtessaly_core_windows_plugin.so")));
        EXPECT_TRUE(QFile::exists(PluginLoader::pluginPath()));
    }
    ScopedEnvironment set("TESSALY_PLUGIN_PATH", "/opt/elsewhere/plugin.so");
    EXPECT_EQ(PluginLoader::pluginPath(), QStringLiteral("/opt/elsewhere/plugin.so"));
}

TEST(PluginLoader, MissingLibraryOrExportIsReported)
{
    EngineHost host;
    EXPECT_THROW(PluginLoader::load(host, QStringLiteral("/nonexistent/libnothing.so")), PluginLoadException);
    // Here the library itself is present, so the exception has to come from looking up the export.
    EXPECT_THROW(PluginLoader::load(host, PluginLoader::pluginPath(), "NoSuchExport"), PluginLoadException);
}

ChannelMap pingArguments(quint16 port)
{
    return ChannelMap{{"host", "127.0.0.1"},           {"scheme", "http"},
                      {"port", static_cast<std::int32_t>(port)},
                      {"path", "/api/ping"},           {"method", "GET"},
                      {"acceptHeader", "application/json"}, {"timeoutSeconds", 30}};
}

// The app's way: a coroutine on the GUI thread awaits the plug-in's reply.
QCoro::Task<MethodReply> requestFrom(AppMethodChannel channel, quint16 port)
{
    // The channel comes in by value, so the coroutine frame owns it while the call is suspended; a
    // caller may therefore pass a temporary.
    ChannelMap arguments = pingArguments(port);
    co_return co_await channel.invokeMethod("makeProxiedNativeRequest", std::move(arguments));
}

TEST(PluginLibrary, AppCallsTheLoadedLibraryFromACoroutine)
{
    TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::reply(200, R"({"pong":1})"); });
    EngineHost host;
    PluginLoader::load(host);
    const AppMethodChannel channel(host, "tessaly_core_windows");

    EXPECT_EQ(runTask(channel.invokeMethod("isKeychainSecure")), MethodReply(MethodSuccess{true}));
    EXPECT_EQ(runTask(channel.invokeMethod("getDeviceType")), MethodReply(MethodSuccess{"Linux.Desktop"}));
    const MethodReply reply = runTask(requestFrom(channel, server.port()));
    // With an acceptHeader the body is returned as text and the byte entry stays empty. No header
    // names were asked for, so that map is empty too.
    EXPECT_EQ(reply, MethodReply(MethodSuccess{ChannelMap{{"success", true},
                                                          {"responseStatusCode", 200},
                                                          {"responseContent", R"({"pong":1})"},
                                                          {"responseContentAsBytes", Bytes()},
                                                          {"responseHeaders", ChannelMap()},
                                                          {"error", ""}}}));
}

TEST(PluginLibrary, RequestDoesNotHoldUpTheGuiEventLoop)
{
    // The server lives on the GUI thread and answers only after the GUI's timer fired three
    // times: the reply can only come if the event loop keeps running during the request.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() gives to the request below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        // Connected after the counting slot, and Qt runs slots in connection order, so ticks
        // already includes the current timeout. With socket as the context object the connection
        // ends when the socket is destroyed.
        QObject::connect(&timer, &QTimer::timeout, socket, [&, socket] {
            // Timeouts one and two pass without an answer; a socket no longer open is left alone.
            if (ticks < 3 || !socket->isOpen()) return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
            socket->disconnectFromHost();
        });
    });

    EngineHost host;
    PluginLoader::load(host);
    // Started only once the library is loaded; the ticks that release the answer can fire only
    // while runTask keeps the event loop turning.
    timer.start(10);
    const MethodReply reply = runTask(requestFrom(AppMethodChannel(host, "tessaly_core_windows"), server.serverPort()));
    timer.stop();

    const auto* success = std::get_if<MethodSuccess>(&reply);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(*success->value.get<ChannelMap>().find("responseStatusCode"), ChannelValue(200));
    EXPECT_EQ(*success->value.get<ChannelMap>().find("responseContent"), ChannelValue("{}"));
    EXPECT_GE(ticks, 3);
}

}  // namespace
}  // namespace tessaly
