/*
 * Supplies the two fakes and the fixture that the API tests stand on. Each fake hands a handler to
 * the code that receives requests and shares its changeable data with it through a shared_ptr, so
 * the data lives as long as either holds it. A mutex guards what the test and the handler both
 * touch. The fixture sets up the data folder first, then the error recorder and the native path,
 * and takes them down in reverse.
 */
#include "api_test_support.h"

#include <stdexcept>
#include <utility>

#include "core/exception_text.h"

namespace tessaly::testing {

ScriptedNativePath::ScriptedNativePath(Script script) : m_state(std::make_shared<State>())
{
    m_state->script = std::move(script);
    std::shared_ptr<State> state = m_state;
    NativeProxiedHttpRequest::setNativeRequestChannel(
        [state](NativeHttpRequest request) -> QCoro::Task<std::optional<ChannelMap>> {
            {
                // The lock ends with this block, before the script runs, so a script may call
                // requests() without locking the mutex twice.
                const std::lock_guard lock(state->mutex);
                state->requests.push_back(request);
            }
            co_return state->script(request);
        });
}

ScriptedNativePath::~ScriptedNativePath()
{
    NativeProxiedHttpRequest::setNativeRequestChannel({});
}

std::vector<NativeHttpRequest> ScriptedNativePath::requests() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

ChannelMap ScriptedNativePath::response(int status, std::string content, std::string error, ChannelMap headers)
{
    return ChannelMap{{"success", true},
                      {"responseStatusCode", static_cast<std::int32_t>(status)},
                      {"responseContent", std::move(content)},
                      {"responseContentAsBytes", Bytes()},
                      {"responseHeaders", std::move(headers)},
                      {"error", std::move(error)}};
}

ScriptedServer::ScriptedServer() : m_answer(std::make_shared<Answer>())
{
    std::shared_ptr<Answer> answer = m_answer;
    m_server = std::make_unique<TestHttpServer>([answer](const ReceivedRequest&) {
        const std::lock_guard lock(answer->mutex);
        return TestHttpServer::reply(answer->status, answer->body);
    });
}

void ScriptedServer::answer(int status, QByteArray body)
{
    const std::lock_guard lock(m_answer->mutex);
    m_answer->status = status;
    m_answer->body = std::move(body);
}

std::string ScriptedServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_server->port());
}

const ReceivedRequest& ScriptedServer::lastRequest()
{
    const std::vector<ReceivedRequest> all = requests();
    if (all.empty()) throw std::logic_error("no request reached the server");
    // The copy in m_last keeps the returned reference valid after the local list is gone; the next
    // call overwrites it.
    m_last = all.back();
    return m_last;
}

void ApiTest::SetUp()
{
    DataFolderTest::SetUp();
    m_reporter.emplace();
    m_nativePath.emplace();
}

void ApiTest::TearDown()
{
    m_nativePath.reset();
    m_reporter.reset();
    DataFolderTest::TearDown();
}

std::vector<std::string> ApiTest::logTexts() const
{
    std::vector<std::string> texts;
    for (const std::string& line : logLines()) {
        // "<version> - HH:mm:ss.mmm - <text>"
        const std::size_t first = line.find(" - ");
        // For "7.5.0 - 12:00:00.000 - a - b" the text is "a - b", as no third separator is looked
        // for. A line with fewer than two separators is kept whole.
        const std::size_t second = first == std::string::npos ? first : line.find(" - ", first + 3);
        texts.push_back(second == std::string::npos ? line : line.substr(second + 3));
    }
    return texts;
}

}  // namespace tessaly::testing
