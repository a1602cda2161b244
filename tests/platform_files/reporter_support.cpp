/*
 * Helpers for tests of error reporting: they record outgoing requests, take envelopes apart, and
 * exchange real HTTP messages over the loopback interface. The responder and the Qt sender both
 * need a running event loop, the first to gather bytes from readyRead signals, the second to
 * resume once its reply has finished.
 */
#include "reporter_support.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <boost/json/parse.hpp>
#include <qcoronetworkreply.h>

namespace tessaly::testing {

QCoro::Task<ErrorReportResponse> CapturingTransport::send(ErrorReportRequest request)
{
    requests.push_back(std::move(request));
    co_return ErrorReportResponse{200, {}};
}

std::string bodyText(const Bytes& body)
{
    return std::string(body.begin(), body.end());
}

Envelope parseEnvelope(const std::string& body)
{
    // The body needs two line ends, since the parts are cut at them. In "{}\n{}\n{}\n" they are
    // found at 2 and 5, so the event text starts at 6.
    const std::size_t first = body.find('\n');
    const std::size_t second = body.find('\n', first + 1);
    Envelope envelope;
    envelope.header = boost::json::parse(body.substr(0, first)).as_object();
    envelope.itemHeader = boost::json::parse(body.substr(first + 1, second - first - 1)).as_object();
    envelope.eventText = body.substr(second + 1);
    // Drops one closing line end, so that eventText is the event's JSON alone.
    if (!envelope.eventText.empty() && envelope.eventText.back() == '\n') envelope.eventText.pop_back();
    envelope.event = boost::json::parse(envelope.eventText).as_object();
    return envelope;
}

LocalResponder::LocalResponder()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        QTcpSocket* socket = m_server.nextPendingConnection();
        // A request may arrive in several reads, so each connection gathers its bytes in its own
        // buffer, kept alive by the handler.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer->left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 counts the blank line's "\r\n\r\n": with headers ending at 100 and a length of
            // 11, the answer waits for 115 bytes.
            if (buffer->size() < headerEnd + 4 + length) return;
            m_requests.push_back(*buffer);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 11\r\nConnection: close\r\n\r\n{\"id\":\"1\"}\n");
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
}

QCoro::Task<std::optional<NativeHttpReply>> sendWithQt(NativeHttpRequest request)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(QString::fromStdString(request.scheme + "://" + request.host + ":" +
                                          std::to_string(request.port) + request.path));
    QNetworkRequest httpRequest(url);
    for (const auto& [name, value] : request.headers) {
        httpRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    httpRequest.setTransferTimeout(request.timeoutSeconds * 1000);
    const Bytes& bytes = request.dataBytes.value();
    const QByteArray body(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    // Declared after the manager, so the reply is destroyed before its parent.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(
        httpRequest, QByteArray::fromStdString(request.method), body));
    co_await qCoro(reply.get()).waitForFinished();
    NativeHttpReply result;
    // Qt also reports HTTP statuses from 400 up as errors: success is then false, yet status and
    // content are still filled in. With no HTTP answer at all the status is 0.
    result.success = reply->error() == QNetworkReply::NoError;
    if (!*result.success) result.error = reply->errorString().toStdString();
    result.responseStatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray content = reply->readAll();
    result.responseContentAsBytes.assign(content.begin(), content.end());
    co_return result;
}

}  // namespace tessaly::testing
