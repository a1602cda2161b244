/*
 * Reads HTTP requests off local TCP sockets and answers them with canned replies. Bytes are
 * gathered in one buffer per socket, takeRequest cuts complete requests out of it, and each
 * request is recorded before answer picks its reply. That reply is either written straight away or
 * parked under its tag until release sends it. The work happens in Qt signal handlers, so a test
 * has to keep the event loop running for a request to be answered.
 */
#include "organisation_responder.h"

#include <stdexcept>

#include <QHostAddress>

#include <boost/json/parse.hpp>

namespace tessaly::testing {

namespace {

// The request complete in `buffer`, or nothing yet.
std::optional<OrganisationResponder::Request> takeRequest(QByteArray& buffer)
{
    // Until the blank line after the headers has arrived, the buffer is left untouched, so a later
    // readyRead can add to it and try again.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    qsizetype contentLength = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            // Without this header the length stays 0 and the body is empty. The trimming also
            // takes off the '\r' that splitting at '\n' leaves behind.
            contentLength = line.mid(colon + 1).trimmed().toLongLong();
        }
    }
    // The 4 is the length of the "\r\n\r\n" separator: with headerEnd 60 and a body of 10 bytes,
    // 74 bytes must be there.
    if (buffer.size() < headerEnd + 4 + contentLength) return std::nullopt;

    OrganisationResponder::Request request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0).toStdString();
    request.path = requestLine.value(1).toStdString();
    // The query goes first so that a '/' inside it is not taken for a path separator:
    // "/api/authenticate?x=1" gives "authenticate". Without a '?' or a '/', npos makes both steps
    // keep the whole text.
    const std::string withoutQuery = request.path.substr(0, request.path.find('?'));
    request.endpoint = withoutQuery.substr(withoutQuery.rfind('/') + 1);
    request.body = buffer.mid(headerEnd + 4, contentLength).toStdString();
    boost::system::error_code error;
    boost::json::value json = boost::json::parse(request.body, error);
    if (!error) request.json = std::move(json);
    // Bytes after this request stay in the buffer for the next call.
    buffer.remove(0, headerEnd + 4 + contentLength);
    return request;
}

}  // namespace

boost::json::value OrganisationResponder::Request::at(std::string_view key) const
{
    // An explicit null and an absent key look the same here; has() tells them apart.
    if (!json.is_object()) return nullptr;
    const boost::json::value* value = json.get_object().if_contains(key);
    return value != nullptr ? *value : boost::json::value(nullptr);
}

bool OrganisationResponder::Request::has(std::string_view key) const
{
    return json.is_object() && json.get_object().contains(key);
}

std::optional<std::string> OrganisationResponder::Request::text(std::string_view key) const
{
    const boost::json::value value = at(key);
    if (!value.is_string()) return std::nullopt;
    return std::string(value.get_string());
}

std::vector<std::string> OrganisationResponder::Request::keys() const
{
    std::vector<std::string> names;
    if (!json.is_object()) return names;
    for (const auto& entry : json.get_object()) names.emplace_back(entry.key());
    return names;
}

OrganisationResponder::OrganisationResponder()
{
    // Port 0 lets the system choose a free port, which url() reads back.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("the scripted server could not listen");
    }
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                m_buffers.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

OrganisationResponder::~OrganisationResponder()
{
    // Sockets still open signal their end while they die: not to this object any more.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        // Deleting the sockets here, while the members still exist, matters because m_buffers is
        // destroyed before m_server, and the disconnected handler erases from m_buffers.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
    m_server.close();
}

std::string OrganisationResponder::url() const
{
    return "http://127.0.0.1:" + std::to_string(m_server.serverPort());
}

void OrganisationResponder::script(const std::string& endpoint, std::vector<Reply> replies)
{
    auto& queue = m_scripts[endpoint];
    queue.insert(queue.end(), replies.begin(), replies.end());
}

void OrganisationResponder::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void OrganisationResponder::release(const std::string& tag)
{
    auto [first, last] = m_held.equal_range(tag);
    // The replies are copied out and their entries erased before anything is sent, so sending
    // never works on iterators into m_held. Replies under one tag go out in the order they were
    // held.
    std::vector<std::pair<QPointer<QTcpSocket>, Reply>> ready;
    for (auto it = first; it != last; ++it) ready.push_back(it->second);
    m_held.erase(first, last);
    for (const auto& [socket, reply] : ready) {
        // The QPointer is null once the client has gone and its socket was deleted; that reply is
        // dropped.
        if (socket) send(socket, reply);
    }
}

std::size_t OrganisationResponder::heldCount(const std::string& tag) const
{
    return m_held.count(tag);
}

std::vector<OrganisationResponder::Request> OrganisationResponder::requestsTo(const std::string& endpoint) const
{
    std::vector<Request> matching;
    for (const Request& request : m_requests) {
        if (request.endpoint == endpoint) matching.push_back(request);
    }
    return matching;
}

std::vector<std::string> OrganisationResponder::endpoints() const
{
    std::vector<std::string> names;
    for (const Request& request : m_requests) names.push_back(request.endpoint);
    return names;
}

void OrganisationResponder::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (std::optional<Request> request = takeRequest(buffer)) {
        m_requests.push_back(*request);
        answer(socket, *request);
    }
}

void OrganisationResponder::answer(QTcpSocket* socket, const Request& request)
{
    std::optional<Reply> reply;
    auto scripted = m_scripts.find(request.endpoint);
    // A used-up queue counts as no script, so the fallback takes over; a fallback that returns
    // nothing leads to the 599.
    if (scripted != m_scripts.end() && !scripted->second.empty()) {
        reply = scripted->second.front();
        scripted->second.pop_front();
    } else if (m_fallback) {
        reply = m_fallback(request);
    }
    if (!reply) reply = Reply{599, "{\"error\":\"not scripted\"}"};
    // A held reply has already left its queue, so the next request to the endpoint gets the
    // following one.
    if (!reply->heldUntil.empty()) {
        m_held.emplace(reply->heldUntil, std::make_pair(QPointer<QTcpSocket>(socket), *reply));
        return;
    }
    send(socket, *reply);
}

void OrganisationResponder::send(QTcpSocket* socket, const Reply& reply)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(qsizetype(reply.body.size())) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += QByteArray::fromStdString(reply.body);
    socket->write(response);
    // Qt closes the connection only after the pending bytes are written, so the response is not
    // cut short.
    socket->disconnectFromHost();
}

}  // namespace tessaly::testing
