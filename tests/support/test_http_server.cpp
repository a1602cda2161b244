/*
 * Accepts loopback connections on a thread of its own, gathers the bytes of each until a whole
 * request is there, asks the responder for an answer and records the request. The responder runs
 * on that thread, not on the test's; recorded requests reach the test as copies taken under a
 * mutex. A connection serves one request, then is closed or left unanswered. The free functions at
 * the end make a self-signed TLS configuration and find a port without a listener.
 */
#include "support/test_http_server.h"

#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace tessaly::testing {

std::optional<QByteArray> ReceivedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

class TestHttpServer::Worker : public QObject {
public:
    Worker(TestHttpServer& owner, std::optional<QSslConfiguration> tls) : m_owner(owner)
    {
        if (tls) {
            auto* server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &Worker::accept);
        // Port 0 lets the system pick a free one, which port() reports afterwards.
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server->serverPort(); }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            // Bytes that came in before readyRead was connected would raise no signal of their
            // own; with nothing there yet, read() just returns.
            read(socket);
        }
    }

    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // More bytes may follow an answered request; without m_done they would record it a second
        // time.
        if (buffer.isEmpty() || m_done.contains(socket)) return;
        ReceivedRequest request;
        request.raw = buffer;
        // The default response is an empty answer, so the raw bytes are recorded and the
        // connection closes with nothing written.
        if (!std::isalpha(static_cast<unsigned char>(buffer[0]))) {  // not HTTP (a TLS hello, say)
            finish(socket, std::move(request), ScriptedResponse{});
            return;
        }
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        // The buffer keeps what has come so far, and the next readyRead parses it again from the
        // start.
        if (headerEnd < 0) return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) request.headers.emplace_back(lines[i].left(colon), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.header("Content-Length").value_or("0").toLongLong();
        // The blank line takes 4 bytes: with headerEnd at 40 and a length of 10, the request is
        // whole at 54 bytes.
        if (buffer.size() < headerEnd + 4 + length) return;
        request.body = buffer.mid(headerEnd + 4, length);
        const ScriptedResponse response = m_owner.m_responder(request);
        finish(socket, std::move(request), response);
    }

    void finish(QTcpSocket* socket, ReceivedRequest request, const ScriptedResponse& response)
    {
        m_done.insert(socket);
        m_owner.record(std::move(request));
        // The socket stays open as a child of the worker, until the worker is deleted.
        if (!response.answer) return;
        socket->write(response.bytes);
        // Closes once the bytes still waiting have been written.
        socket->disconnectFromHost();
    }

    TestHttpServer& m_owner;
    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QSet<QTcpSocket*> m_done;
};

TestHttpServer::TestHttpServer(Responder responder, std::optional<QSslConfiguration> tls)
    : m_responder(std::move(responder))
{
    // Calls queued to the anchor run on m_thread. The thread must be running before the blocking
    // call below, which otherwise would wait for ever.
    m_anchor.moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        &m_anchor, [this, tls] { m_worker = new Worker(*this, tls); }, Qt::BlockingQueuedConnection);
    m_port = m_worker->port();
}

TestHttpServer::~TestHttpServer()
{
    // The server and its sockets belong to m_thread and are deleted there, which needs its event
    // loop: this has to come before quit().
    QMetaObject::invokeMethod(&m_anchor, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

std::vector<ReceivedRequest> TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TestHttpServer::record(ReceivedRequest request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

ScriptedResponse TestHttpServer::reply(int status, const QByteArray& body,
                                       const std::vector<std::pair<QByteArray, QByteArray>>& headers)
{
    // For status 200 and body "ok" this gives "HTTP/1.1 200 Status", "Content-Length: 2",
    // "Connection: close", a blank line and "ok".
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
    return {bytes + "\r\n" + body, true};
}

std::optional<QSslConfiguration> untrustedServerTls()
{
    const QString openssl = QStringLiteral("/usr/bin/openssl");
    QTemporaryDir dir;
    if (!QFile::exists(openssl) || !dir.isValid()) return std::nullopt;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = dir.filePath(QStringLiteral("certificate.pem"));
    QProcess process;
    process.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-keyout", key, "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                            "subjectAltName=IP:127.0.0.1"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    QFile keyFile(key);
    if (!keyFile.open(QIODevice::ReadOnly)) return std::nullopt;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Certificate and key are loaded here because dir deletes both files on return.
    tls.setLocalCertificate(QSslCertificate::fromPath(certificate).value(0));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

quint16 closedPort()
{
    // The listening server gets a free port from the system and gives it up when it is destroyed
    // on return.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace tessaly::testing
