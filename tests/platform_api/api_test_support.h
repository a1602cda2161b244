#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "platform/http/native_proxied_http_request.h"
#include "support/data_folder_fixture.h"
#include "support/local_personal_server.h"
#include "support/recording_error_reporter.h"
#include "support/test_http_server.h"
#include "support/outcome.h"

namespace tessaly::testing {

// A native path that answers from a script and keeps the arguments it was given.
class ScriptedNativePath {
public:
    using Script = std::function<std::optional<ChannelMap>(const NativeHttpRequest&)>;

    explicit ScriptedNativePath(Script script);
    ~ScriptedNativePath();

    std::vector<NativeHttpRequest> requests() const;

    // A reply with success, a status and a content, as the plug-in gives one.
    static ChannelMap response(int status, std::string content, std::string error = {},
                               ChannelMap headers = {});

private:
    struct State {
        Script script;
        mutable std::mutex mutex;
        std::vector<NativeHttpRequest> requests;
    };
    std::shared_ptr<State> m_state;
};

// A scripted HTTP server on 127.0.0.1 whose every answer is the one last set.
class ScriptedServer {
public:
    ScriptedServer();

    void answer(int status, QByteArray body);
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"
    std::vector<ReceivedRequest> requests() const { return m_server->requests(); }
    const ReceivedRequest& lastRequest();

private:
    struct Answer {
        std::mutex mutex;
        int status = 200;
        QByteArray body;
    };
    std::shared_ptr<Answer> m_answer;
    std::unique_ptr<TestHttpServer> m_server;
    ReceivedRequest m_last;
};

// A test with a temporary app data folder (the local log), a recording error reporter and the
// real native path.
class ApiTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The lines of the local log without their version and time prefix.
    std::vector<std::string> logTexts() const;
    RecordingErrorReporter& recorder() { return **m_reporter; }

    std::optional<ScopedRecordingReporter> m_reporter;
    std::optional<PluginNativePath> m_nativePath;
};


}  // namespace tessaly::testing
