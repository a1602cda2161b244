#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "browser/manual_clock.h"
#include "browser/server/socket_server.h"
#include "support/data_folder_fixture.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "support/test_http_server.h"

namespace tessaly::testing {

// A scripted server whose answer to each endpoint (the last path segment) the test sets; the
// others get 200 with {}.
class EndpointServer {
public:
    EndpointServer();
    void answer(const std::string& endpoint, int status, const std::string& body);
    std::string baseUrl() const;
    // The bodies received for the endpoint, in order.
    std::vector<boost::json::object> bodies(const std::string& endpoint) const;

private:
    struct Script {
        mutable std::mutex mutex;
        std::vector<std::tuple<std::string, int, std::string>> answers;
    };
    std::shared_ptr<Script> m_script;
    std::unique_ptr<TestHttpServer> m_server;
};

// The bridge on a fresh shared socket server: a temporary data folder, the native path of the
// plug-in, a hand-moved clock, a recording reporter, and a scripted personal server.
class BridgeTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server through the pairing stories with a dispatcher that answers
    // {"echo": request}; the port it bound.
    int startBridge();
    // A server as after a restart of the app: a new instance, started the same way.
    int restartBridge();

    RecordingErrorReporter& recorder() { return **m_reporter; }
    bool reported(const std::string& context);
    std::string allLogsAndReports();

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SocketServer> server;
    std::optional<EndpointServer> personalServer;

private:
    std::optional<ScopedRecordingReporter> m_reporter;
    std::optional<PluginNativePath> m_nativePath;
};

// A dispatcher that answers {"echo": the request}, or fails with the request's "fail" text.
SocketServer::Delegate echoDispatcher();

}  // namespace tessaly::testing
