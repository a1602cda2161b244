#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QThread>

namespace tessaly::testing {

struct ReceivedRequest {
    QByteArray raw;  // every byte the connection sent, also when it is not HTTP
    QByteArray method;
    QByteArray target;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, ignoring letter case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

struct ScriptedResponse {
    QByteArray bytes;    // written as they are, then the connection is closed
    bool answer = true;  // false: never answer and keep the connection open
};

// A small HTTP/1.1 server on 127.0.0.1, in a thread of its own so that a blocking client on the
// test's thread can talk to it. Serves TLS when given a configuration with a certificate.
class TestHttpServer {
public:
    using Responder = std::function<ScriptedResponse(const ReceivedRequest&)>;

    explicit TestHttpServer(Responder responder, std::optional<QSslConfiguration> tls = std::nullopt);
    ~TestHttpServer();

    quint16 port() const { return m_port; }
    std::vector<ReceivedRequest> requests() const;

    // A complete response with Content-Length and the given headers.
    static ScriptedResponse reply(int status, const QByteArray& body,
                                  const std::vector<std::pair<QByteArray, QByteArray>>& headers = {});

private:
    class Worker;
    friend class Worker;

    void record(ReceivedRequest request);

    Responder m_responder;
    QThread m_thread;
    QObject m_anchor;  // lives in m_thread: the worker is made and destroyed there
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
};

// A certificate for 127.0.0.1 that no one trusts, made with the openssl tool; none when the
// tool is missing.
std::optional<QSslConfiguration> untrustedServerTls();

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

}  // namespace tessaly::testing
