/*
 * Serves browser extensions over WebSockets on the loopback address. A connection goes through
 * onTcpConnection, inspectHandshake and onWebSocket; each text message then runs secureProtocol,
 * which takes a set-up one step further or has answerRequest decrypt, dispatch and encrypt a
 * request. m_channelKeys holds the sessions that are authorised and m_channels the socket of those
 * that have one, so a key can exist without a channel. Coroutines share both maps, and other
 * events run during each suspended co_await, so what was looked up before one must be looked up
 * again after it.
 */
#include "browser/server/socket_server.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <qcorosignal.h>
#include <sodium.h>

#include "browser/server/channel_envelope.h"
#include "browser/server/client_frame_screen.h"
#include "browser/server/handshake_screen.h"
#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/async/frame_linkage.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

const SocketCloseReason SocketCloseReason::getSetupProtectedChannelSecret{
    4010, "getSetupProtectedChannelSecret error"};
const SocketCloseReason SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey{
    4011, "checkExtensionPrivateKeyAndGetChannelKey error"};
const SocketCloseReason SocketCloseReason::otherError{4012, "otherProtocolError"};
const SocketCloseReason SocketCloseReason::cancelled{4001, "cancelled"};
const SocketCloseReason SocketCloseReason::revoked{4002, "revoked"};
// Shares its code with `revoked`: a client can tell the two apart only by the text.
const SocketCloseReason SocketCloseReason::revokedForSecurity{4002, "revoked_for_security"};
const SocketCloseReason SocketCloseReason::proofDeadlinePassed{1008, "No session key proved in time"};

namespace {

using namespace std::chrono_literals;

// A socket that does not answer a close in this time is dropped.
constexpr std::chrono::milliseconds kCloseWait = 5s;

// secureProtocol pairs this answer with closeShortlyAfter, whose delay lets the answer leave
// before the socket closes.
boost::json::object willCloseAnswer(const char* error)
{
    boost::json::object answer;
    answer["error"] = error;
    answer["willClose"] = true;
    return answer;
}

// Meant for use after a co_await too: the QPointer is null once the socket is destroyed, and a
// socket already closing does not count as open.
bool isOpen(const QPointer<QWebSocket>& channel)
{
    return channel && channel->state() == QAbstractSocket::ConnectedState;
}

std::string sessionText(const std::optional<std::string>& sessionId)
{
    return sessionId.value_or("null");
}

// Gives the session id named in the path the client connected to, which is not proof that the
// client holds that session's key.
std::optional<std::string> sessionIdOf(const QWebSocket& channel)
{
    // The same reading as the screening of the request, from the path Qt kept.
    const std::string path = channel.requestUrl().path(QUrl::FullyEncoded).toStdString();
    // The made-up request has no headers, so its verdict is notFound; only the session id is used.
    // The path is passed fully encoded because the screening decodes it.
    return screenHandshake("GET " + (path.empty() ? std::string("/") : path) +
                           " HTTP/1.1\r\n\r\n")
        .sessionId;
}

std::shared_ptr<SocketServer>& sharedServer()
{
    // A local static is built on first use, so it does not depend on the order in which other
    // globals are initialised.
    static std::shared_ptr<SocketServer> server;
    return server;
}

}  // namespace

// What the screen of one client's bytes knows: the frames so far, and how many of the bytes
// waiting in the socket it has read (the WebSocket reads them after it, each time some arrive).
struct SocketServer::WireScreen {
    ClientFrameScreen frames;
    qint64 seenInBuffer = 0;
    // Null until onWebSocket has matched the socket to its WebSocket; before that a refusal can
    // only be remembered, as there is nothing to close yet.
    QPointer<QWebSocket> channel;
};

std::shared_ptr<SocketServer> SocketServer::create()
{
    // The coroutines call shared_from_this, which needs the server to be owned by a shared_ptr.
    return std::make_shared<SocketServer>(Token{});
}

SocketServer::SocketServer(Token)
    : m_tcpServer(new QTcpServer(this)),
      m_webSocketServer(new QWebSocketServer(QStringLiteral("Tessaly"),
                                             QWebSocketServer::NonSecureMode, this))
{
    // Only m_tcpServer listens. The WebSocket server gets its sockets from inspectHandshake
    // through handleConnection, and so does not see a refused request.
    connect(m_tcpServer, &QTcpServer::newConnection, this, &SocketServer::onTcpConnection);
    connect(m_webSocketServer, &QWebSocketServer::newConnection, this, &SocketServer::onWebSocket);
}

SocketServer::~SocketServer()
{
    // Overwrites the keys before the map gives their memory back.
    for (auto& [sessionId, key] : m_channelKeys) sodiumWipe(key);
}

std::optional<int> SocketServer::port() const
{
    if (!m_tcpServer->isListening()) return std::nullopt;
    return m_tcpServer->serverPort();
}

int SocketServer::randomPort()
{
    if (m_randomPort) return m_randomPort();
    // randombytes_uniform gives 0 up to kRandomPortCount - 1, so the highest port drawn is
    // kFirstRandomPort + kRandomPortCount - 1.
    return kFirstRandomPort + static_cast<int>(randombytes_uniform(kRandomPortCount));
}

void SocketServer::setRandomPortForTesting(std::function<int()> randomPort)
{
    m_randomPort = std::move(randomPort);
}

QCoro::Task<> SocketServer::initOnMainThread(Delegate delegate, PortChosen onPortChosen,
                                             SessionCallback onConnectionClosed)
{
    // Keeps the server alive while onPortChosen is awaited.
    auto self = shared_from_this();
    m_delegate = std::move(delegate);
    m_onConnectionClosed = std::move(onConnectionClosed);
    int attempts = 0;
    // When the server already listens, a further call only replaces the delegate and the closing
    // callback: the port stays and onPortChosen is not called.
    while (!m_tcpServer->isListening() && attempts < kMaxBindAttempts) {
        const int candidate = cachedPort ? *cachedPort : randomPort();
        bool failed = false;
        try {
            if (!m_tcpServer->listen(QHostAddress::LocalHost, static_cast<quint16>(candidate))) {
                throw std::runtime_error(m_tcpServer->errorString().toStdString());
            }
            errorReporter().addLog("- Serving websocket server at ws://" +
                                   m_tcpServer->serverAddress().toString().toStdString() + ":" +
                                   std::to_string(candidate));
            if (onPortChosen) {
                auto chosen = onPortChosen(candidate);
                co_await chosen;
            }
        } catch (...) {
            failed = true;
        }
        if (failed) {
            errorReporter().addLog("⚠️ Port " + std::to_string(candidate) +
                                   " is occupied. Trying next one...");
            // A cached port gets one try; once it is dropped, the following rounds draw random
            // ones.
            cachedPort.reset();
            ++attempts;
        }
    }
    if (!m_tcpServer->isListening()) {
        errorReporter().reportException(
            std::make_exception_ptr(std::runtime_error(
                "Could not open socket server after tyring 50 random ports.")),
            "SocketServer.initOnMainThread");
    }
}

// --- Connections -------------------------------------------------------------------------------

void SocketServer::onTcpConnection()
{
    // One newConnection signal may stand for several waiting connections.
    while (m_tcpServer->hasPendingConnections()) {
        QTcpSocket* socket = m_tcpServer->nextPendingConnection();
        // The deadline starts before the first byte is read, so a client that connects and sends
        // nothing is timed as well.
        admitUnproved(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectHandshake(socket); });
        // A client that leaves before its request was read.
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
        // Bytes that came before readyRead was connected would otherwise wait until the client
        // sends more.
        if (socket->bytesAvailable() > 0) inspectHandshake(socket);
    }
}

void SocketServer::admitUnproved(QTcpSocket* socket)
{
    // Entries whose socket has been destroyed are cleared here, so the list does not grow with
    // connections long gone.
    std::erase_if(m_unproved, [](const Unproved& connection) { return !connection.wire; });
    QPointer<QTcpSocket> wire(socket);
    m_unproved.push_back({wire, bridgeClock().startTimer(kProofDeadline, [this, wire] { onProofDeadline(wire); })});
    const auto waiting = [this](const Unproved& connection) {
        return connection.wire && !isSetUpWire(connection.wire);
    };
    // New entries go to the back, so find_if meets the oldest waiting one first: when the list is
    // full, a newcomer pushes that one out. The set-up's socket is neither counted nor dropped.
    // The count is taken anew each round because the erase shifts the entries.
    while (static_cast<std::size_t>(std::count_if(m_unproved.begin(), m_unproved.end(), waiting)) >
           kMaxUnprovedConnections) {
        dropUnproved(std::find_if(m_unproved.begin(), m_unproved.end(), waiting));
    }
}

// Can run twice for one connection: the first time it asks an open WebSocket to close and sets a
// shorter timer, the second time it aborts the TCP socket. A connection that has no open WebSocket
// yet is aborted the first time.
void SocketServer::onProofDeadline(QPointer<QTcpSocket> wire)
{
    if (!wire) {
        std::erase_if(m_unproved, [](const Unproved& connection) { return !connection.wire; });
        return;
    }
    const auto connection = std::find_if(m_unproved.begin(), m_unproved.end(),
                                         [&wire](const Unproved& unproved) { return unproved.wire == wire; });
    // No entry means that the connection proved its key, or was dropped, in the meantime.
    if (connection == m_unproved.end()) return;
    if (isSetUpWire(wire)) {
        // The set-up's own socket waits for the user; once the set-up is over it is timed again.
        connection->deadline = bridgeClock().startTimer(kProofDeadline, [this, wire] { onProofDeadline(wire); });
        return;
    }
    const auto screen = m_screens.find(wire.data());
    const QPointer<QWebSocket> channel = screen != m_screens.end() ? screen->second->channel : nullptr;
    if (!connection->closing && isOpen(channel)) {
        // Makes the next run go on to the abort instead of asking for a close again.
        connection->closing = true;
        connection->deadline = bridgeClock().startTimer(kCloseWait, [this, wire] { onProofDeadline(wire); });
        channel->close(static_cast<QWebSocketProtocol::CloseCode>(SocketCloseReason::proofDeadlinePassed.code),
                       QString::fromLatin1(SocketCloseReason::proofDeadlinePassed.text));
        return;
    }
    dropUnproved(connection);
}

void SocketServer::dropUnproved(std::vector<Unproved>::iterator connection)
{
    // Copied out because the erase destroys the entry. The abort comes last: it emits disconnected
    // at once, and the handlers then find the list already up to date.
    const QPointer<QTcpSocket> wire = connection->wire;
    m_unproved.erase(connection);
    // At once: a socket that would wait for its peer to close still holds its descriptor.
    if (wire) wire->abort();
}

bool SocketServer::isSetUpWire(const QTcpSocket* wire) const
{
    if (!wire || !m_connectionBeingSetUp) return false;
    // The link is made in onWebSocket, so a connection still in its handshake does not count as
    // the set-up's.
    const auto setUp = m_wires.find(m_connectionBeingSetUp.data());
    return setUp != m_wires.end() && setUp->second == wire;
}

void SocketServer::inspectHandshake(QTcpSocket* socket)
{
    // The four extra bytes let a head of exactly 16384 bytes be seen together with its "\r\n\r\n".
    // A full window without that ending is over the limit, so the verdict cannot stay incomplete
    // forever.
    const QByteArray received = socket->peek(static_cast<qint64>(kMaxRequestHeadSize) + 4);
    const ScreenedRequest screened =
        screenHandshake(std::string_view(received.constData(), static_cast<std::size_t>(received.size())));
    // The readyRead connection stays in place and brings the next bytes here.
    if (screened.verdict == HandshakeVerdict::incomplete) return;
    // Ends both handlers set in onTcpConnection: the request must not be inspected twice, and an
    // upgraded socket must not be deleted by the early-leaver handler. A refused one gets its own
    // deletion below.
    disconnect(socket, nullptr, this, nullptr);
    errorReporter().addLog("📡 New WebSocket connection received for session " +
                           sessionText(screened.sessionId));
    if (screened.verdict != HandshakeVerdict::upgrade) {
        const std::string response = refusalResponse(screened.verdict);
        socket->write(response.data(), static_cast<qint64>(response.size()));
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Closes only once the waiting bytes are written, so the refusal still reaches the client.
        socket->disconnectFromHost();
        return;
    }
    // The WebSocket server reads the request itself: it was only peeked at. The socket stays a
    // child of the server, so that one the WebSocket leaves behind still goes with it.
    std::erase_if(m_upgrading, [](const QPointer<QTcpSocket>& upgrading) { return !upgrading; });
    // onWebSocket searches this list to find the TCP socket behind a new WebSocket.
    m_upgrading.emplace_back(socket);
    // Connected before the WebSocket server's and the WebSocket's own: it sees every byte first.
    auto screen = std::make_shared<WireScreen>();
    m_screens[socket] = screen;
    // The key is a bare address that a later socket may be given again, so the entry must go with
    // its socket.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_screens.erase(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, screen] { screenIncoming(socket, *screen); });
    m_webSocketServer->handleConnection(socket);
    // The request was already in the buffer, so no new readyRead would announce it. The signal is
    // raised by hand, and queued, to make the screen and the WebSocket server read it.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }
}

void SocketServer::onWebSocket()
{
    while (m_webSocketServer->hasPendingConnections()) {
        QWebSocket* channel = m_webSocketServer->nextPendingConnection();
        // Besides ownership, this is what lets cancelOtherSetUpSockets find the channel among the
        // server's direct children.
        channel->setParent(this);
        const std::optional<std::string> pathSessionId = sessionIdOf(*channel);
        // From here on the connection is spared the deadline and the limit on unproved
        // connections, for as long as the set-up lasts.
        if (pathSessionId && pathSessionId == sessionIdBeingSetUp) m_connectionBeingSetUp = channel;

        // Its TCP socket is the one at the same peer address and port.
        const auto wire = std::find_if(m_upgrading.begin(), m_upgrading.end(), [channel](const QPointer<QTcpSocket>& socket) {
            return socket && socket->peerPort() == channel->peerPort() && socket->peerAddress() == channel->peerAddress();
        });
        if (wire != m_upgrading.end()) {
            QTcpSocket* socket = *wire;
            // sendFrame writes through this link; a channel left without one has its frames sent
            // by sendTextMessage.
            m_wires[channel] = socket;
            m_upgrading.erase(wire);
            connect(channel, &QObject::destroyed, this, [this, channel] { m_wires.erase(channel); });
            if (const auto found = m_screens.find(socket); found != m_screens.end()) {
                const std::shared_ptr<WireScreen> screen = found->second;
                // Gives the screen something to close when it meets an unmasked frame.
                screen->channel = channel;
                // The request head is read; what waits was all screened.
                screen->seenInBuffer = socket->bytesAvailable();
                // After the WebSocket's reading: what it left was screened already.
                connect(socket, &QTcpSocket::readyRead, this,
                        [socket, screen] { screen->seenInBuffer = socket->bytesAvailable(); });
                // A frame sent right behind the request head may have been refused before there
                // was a channel to close.
                if (screen->frames.refused()) refuseUnmaskedFrame(socket, *screen);
            }
        }
        channel->setMaxAllowedIncomingFrameSize(kMaxIncomingFrameSize);
        channel->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageSize);

        // handleFrame is a coroutine that can outlast the socket, so it gets a pointer that turns
        // null rather than a bare one.
        QPointer<QWebSocket> guarded(channel);
        connect(channel, &QWebSocket::textMessageReceived, this, [this, guarded](const QString& text) {
            handleFrame(guarded, text.toStdString());
        });
        connect(channel, &QWebSocket::binaryMessageReceived, this, [](const QByteArray&) {
            errorReporter().reportException(
                std::make_exception_ptr(std::runtime_error("A socket sent a frame that is not text.")),
                "WebSocket.stream.listen callback");
        });
        connect(channel, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, channel](QAbstractSocket::SocketError) {
            // The first error ends the listening; the end of the channel still comes.
            disconnect(channel, &QWebSocket::textMessageReceived, this, nullptr);
            disconnect(channel, &QWebSocket::binaryMessageReceived, this, nullptr);
            errorReporter().reportException(
                std::make_exception_ptr(std::runtime_error(channel->errorString().toStdString())),
                "SocketServer.initOnMainThread.onError");
        });
        // onChannelEnded compares addresses, so it runs while the channel still exists;
        // deleteLater puts the deletion off until the channel's own signal has returned.
        connect(channel, &QWebSocket::disconnected, this, [this, channel, pathSessionId] {
            errorReporter().addLog("📴 WebSocket connection closed for session " +
                                   sessionText(pathSessionId));
            onChannelEnded(channel);
            channel->deleteLater();
        });
    }
}

// Runs ahead of the WebSocket on each readyRead. Bytes left in the buffer from last time were
// screened then, so only the surplus is new: with 25 available and 10 seen, 15 are fresh.
void SocketServer::screenIncoming(QTcpSocket* socket, WireScreen& screen)
{
    if (screen.frames.refused()) {
        // Thrown away before the WebSocket can read them. While there is no channel yet they are
        // left in place, since the handshake may still need them.
        if (screen.channel) socket->skip(socket->bytesAvailable());
        return;
    }
    const qint64 available = socket->bytesAvailable();
    qint64 fresh = available - screen.seenInBuffer;
    // Holds until the WebSocket has read; the handler connected in onWebSocket then lowers it to
    // what is left.
    screen.seenInBuffer = available;
    if (fresh <= 0) return;
    // A payload's bytes are passed over unread; only frame heads are looked at.
    const auto passed = static_cast<qint64>(std::min<std::uint64_t>(screen.frames.payloadLeft(), static_cast<std::uint64_t>(fresh)));
    screen.frames.skipPayload(static_cast<std::uint64_t>(passed));
    fresh -= passed;
    if (fresh > 0) {
        const QByteArray buffered = socket->peek(available);
        // peek starts at the front of the buffer, so the fresh bytes are its last ones: with 100
        // buffered and 30 fresh, reading starts at 70.
        const qsizetype from = buffered.size() - static_cast<qsizetype>(fresh);
        if (from >= 0) screen.frames.read(std::string_view(buffered.constData() + from, static_cast<std::size_t>(fresh)));
    }
    // Without a channel the refusal waits in `frames` until onWebSocket looks at it.
    if (screen.frames.refused() && screen.channel) refuseUnmaskedFrame(socket, screen);
}

void SocketServer::refuseUnmaskedFrame(QTcpSocket* socket, WireScreen& screen)
{
    // Empties the buffer before the WebSocket's own handler runs, so that it gets nothing of the
    // unmasked frame.
    socket->skip(socket->bytesAvailable());
    // Must match the emptied buffer, or the next bytes to arrive would be taken for ones already
    // seen.
    screen.seenInBuffer = 0;
    if (isOpen(screen.channel)) {
        screen.channel->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("Client frames must be masked."));
    }
}

// Looks for the channel rather than for its session id: when a newer socket has taken the session
// over, that entry stays and no closing is reported. The callback comes last, when the maps no
// longer show the channel.
void SocketServer::onChannelEnded(QWebSocket* channel)
{
    std::optional<std::string> closedSession;
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (it->second == channel) {
            if (!closedSession) closedSession = it->first;
            it = m_channels.erase(it);
        } else {
            ++it;
        }
    }
    // sessionIdBeingSetUp is kept, so a client that reconnects during the set-up is recognised by
    // its path.
    if (m_connectionBeingSetUp == channel) m_connectionBeingSetUp = nullptr;
    m_wires.erase(channel);
    // With no authorised channel left, the buffers kept for reuse, which may have grown to
    // megabytes, are given back.
    if (m_channels.empty()) {
        m_spareSealed = std::string();
        m_frameBytes = QByteArray();
        releaseMessageBuffer();
    }
    // The session keeps its key: it may connect again.
    if (closedSession && m_onConnectionClosed) m_onConnectionClosed(*closedSession);
}

// --- Frames ------------------------------------------------------------------------------------

QCoro::Task<> SocketServer::handleFrame(QPointer<QWebSocket> channel, std::string text)
{
    auto self = shared_from_this();
    auto protocol = secureProtocol(channel, std::move(text));
    // secureProtocol turns a request that fails into an error answer, so what the handler below
    // reports is a failure to send.
    ChannelFrame answer = co_await protocol;
    try {
        if (!isOpen(channel)) throw std::runtime_error("The socket closed before its answer was sent.");
        sendFrame(channel, answer);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "WebSocket.stream.listen callback");
    }
    // Keeps the larger of the two buffers for answerRequest to reuse. With no channel left nothing
    // is kept, or the release in onChannelEnded would be undone.
    if (answer.sealed.capacity() > m_spareSealed.capacity() && !m_channels.empty()) m_spareSealed = std::move(answer.sealed);
}

// Sorts a message into one of four cases: the two set-up steps, a session without a key, and an
// ordinary request. The set-up steps are tested first because a session being set up has no key
// yet and would be turned away as unauthorised. A failure in any of them ends in the same error
// answer and a delayed close.
QCoro::Task<ChannelFrame> SocketServer::secureProtocol(QPointer<QWebSocket> channel,
                                                              std::string text)
{
    std::exception_ptr failure;
    try {
        const boost::json::object frame = json::parseObject(text);
        const std::optional<std::string> sessionId = json::readOptional<json::Text>(frame, "sessionId");
        if (!sessionId) throw std::runtime_error("SessionId cannot be null.");
        // Used only where nothing has been awaited yet, so it cannot be out of date.
        const bool known = m_channelKeys.contains(*sessionId);
        const auto extensionPublicKey = json::readOptional<json::Text>(frame, "extensionPublicKey");
        const auto extensionSetupCheck = json::readOptional<json::Text>(frame, "extensionSetupCheck");

        if (extensionPublicKey) {
            // A session that has a key cannot be set up again over a socket; its key must be
            // removed first.
            if (known) throw std::runtime_error("A socket is already authorized for sessionId " + *sessionId);
            if (!getSetupProtectedChannelSecret || !setExtensionPublicKey) {
                throw std::logic_error("No secure set-up has been started.");
            }
            // Both values are taken before the await, to tell afterwards whether the set-up
            // changed hands or ended while the hook ran.
            const QPointer<QWebSocket> previous = m_connectionBeingSetUp;
            const bool setUpTracked = isTrackingSetUp();
            m_connectionBeingSetUp = channel;
            // A copy, so that replacing the hook during the await does not destroy the function
            // being run.
            const auto getSecret = getSetupProtectedChannelSecret;
            auto request = getSecret(*sessionId, *extensionPublicKey);
            const std::optional<std::string> secret = co_await request;
            if (!secret) {
                if (m_connectionBeingSetUp == channel) {
                    // A refused newcomer takes nothing over from the set-up in progress.
                    m_connectionBeingSetUp = previous;
                } else if (setUpTracked && !isTrackingSetUp()) {
                    // The set-up was tracked before the hook ran and is no longer, so this refusal
                    // ended it.
                    cancelOtherSetUpSockets(*sessionId, channel);
                }
                closeShortlyAfter(channel, SocketCloseReason::getSetupProtectedChannelSecret);
                co_return willCloseAnswer("cancelled");
            }
            // Reached only once a secret was granted, so a refused extension's key is not stored.
            setExtensionPublicKey(*extensionPublicKey);
            boost::json::object answer;
            answer["protectedChannelSecret"] = *secret;
            co_return answer;
        }

        if (extensionSetupCheck) {
            if (!checkExtensionPrivateKeyAndGetChannelKey) {
                throw std::logic_error("No secure set-up has been started.");
            }
            const bool setUpTracked = isTrackingSetUp();
            const auto check = checkExtensionPrivateKeyAndGetChannelKey;
            auto verification = check(*sessionId, *extensionSetupCheck);
            std::optional<Bytes> key = co_await verification;
            if (!key) {
                if (setUpTracked && !isTrackingSetUp()) cancelOtherSetUpSockets(*sessionId, channel);
                closeShortlyAfter(channel, SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey);
                co_return willCloseAnswer("cancelled");
            }
            // The key is stored before the hooks in markConnectionAsAuthorized run: a push made
            // from them needs both the key and the channel.
            authorizeSessionDirectly(std::move(*key), *sessionId);
            // A socket gone during the check leaves the session authorised, without a channel.
            if (isOpen(channel)) markConnectionAsAuthorized(channel, *sessionId);
            boost::json::object answer;
            answer["status"] = "ok";
            co_return answer;
        }

        if (!known) {
            closeShortlyAfter(channel, SocketCloseReason::otherError);
            if (const auto rejected = onSessionRejected) rejected(*sessionId);
            // `known` was false, so a key found here was stored while the hook ran; it is removed
            // along with the rest of the session.
            if (auto it = m_channelKeys.find(*sessionId); it != m_channelKeys.end()) {
                sodiumWipe(it->second);
                m_channelKeys.erase(it);
            }
            m_channels.erase(*sessionId);
            co_return willCloseAnswer("unauthorized");
        }

        auto answering = answerRequest(channel, *sessionId, frame);
        ChannelFrame answer = co_await answering;
        co_return answer;
    } catch (...) {
        // Only kept here; the report, the close and the answer follow once the handler is left.
        failure = std::current_exception();
    }
    errorReporter().reportException(failure, "SocketServer._secureProtocolWrapper");
    closeShortlyAfter(channel, SocketCloseReason::otherError);
    co_return willCloseAnswer("Incorrect request. This socket will be closed.");
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<ChannelFrame> SocketServer::answerRequest(QPointer<QWebSocket> channel,
                                                             std::string sessionId,
                                                             boost::json::object frame)
{
    // Reads the field afresh on each call, so moving the text out does not rob the second call,
    // which opens the same request after the proof.
    const auto readEncryptedRequest = [&]() -> std::string {
        std::optional<std::string> encrypted = json::readOptional<json::Text>(frame, "encryptedRequest");
        if (!encrypted || encrypted->empty()) throw std::runtime_error("Request contained no encryptedRequest.");
        return std::move(*encrypted);
    };

    if (liveChannelOf(sessionId, channel)) {
        // Knowing a session id is not enough to displace its socket: the newcomer must prove the
        // session's key first, else it alone is refused.
        bool proved = false;
        // A missing request, a key that is gone (`at` throws) and a failed decryption all leave
        // `proved` false.
        try {
            auto decrypt = decryptForChannel(readEncryptedRequest(), m_channelKeys.at(sessionId));
            const DecryptionResult opened = co_await decrypt;
            proved = opened.authenticationSuccess;
        } catch (...) {
        }
        if (!proved) {
            // Caught in secureProtocol, which closes only the newcomer; the session keeps its key
            // and its older socket.
            throw std::runtime_error("A second socket for session " + sessionId +
                                     " did not prove the session's key.");
        }
        // Ends by throwing, so a newcomer that proved the key is not served either: the older
        // socket is closed there and this one by secureProtocol.
        auto displacing = displaceSession(sessionId);
        co_await displacing;
    }

    const std::optional<std::int64_t> requestId = json::readOptional<json::Integer>(frame, "requestId");
    if (!requestId) throw std::runtime_error("RequestId cannot be null.");
    std::string encryptedRequest = readEncryptedRequest();
    const auto keyIt = m_channelKeys.find(sessionId);
    if (keyIt == m_channelKeys.end()) throw std::runtime_error("The session has no channel key any more.");
    // A copy, because a revocation during the awaits below wipes the map's entry while this
    // request still has to encrypt its answer.
    Bytes key = keyIt->second;
    auto decrypt = decryptForChannel(std::move(encryptedRequest), key);
    const DecryptionResult decrypted = co_await decrypt;
    if (!decrypted.authenticationSuccess || !decrypted.value) {
        sodiumWipe(key);
        throw std::runtime_error("Decryption authentication failed.");
    }
    // Only a socket that proved the key becomes the session's channel: one that merely knows the
    // session id (and sends anything) takes nothing over from the extension that reconnects.
    if (!m_channelKeys.contains(sessionId)) {
        // The key was there before the decryption, so it was revoked while that ran.
        sodiumWipe(key);
        throw std::runtime_error("The session has no channel key any more.");
    }
    if (liveChannelOf(sessionId, channel)) {
        // Another socket proved the key while this one's request was being opened.
        sodiumWipe(key);
        auto displacing = displaceSession(sessionId);
        co_await displacing;
    }
    // A socket gone meanwhile leaves the session authorised, without a channel.
    if (isOpen(channel) && !m_channels.contains(sessionId)) markConnectionAsAuthorized(channel, sessionId);

    ChannelFrame answer;
    // Set before the dispatch, so that an error answer can be matched to its request too.
    answer.fields["requestId"] = *requestId;
    std::exception_ptr failure;
    // From here on a failure becomes an answer with an "error" field and the socket stays open,
    // whereas those above reach secureProtocol and close it.
    try {
        if (!m_delegate) throw std::logic_error("No request dispatcher has been installed.");
        // A copy, since initOnMainThread may install another delegate while this one is running.
        const Delegate delegate = m_delegate;
        const boost::json::object request = json::parseObject(*decrypted.value);
        auto dispatch = delegate(request);
        RequestAnswer response = co_await dispatch;
        // Takes the spare buffer out of the member: a second request answered meanwhile finds an
        // empty string and allocates its own, so the two do not share memory.
        auto encrypt = encryptForChannel(response.takeCompactJson(), key, std::exchange(m_spareSealed, {}));
        answer.sealed = co_await encrypt;
        answer.sealedKey = "encryptedResponse";
    } catch (...) {
        failure = std::current_exception();
    }
    sodiumWipe(key);
    if (failure) {
        // Without a sealed key the frame consists of its fields alone, here requestId and error.
        answer.sealedKey = {};
        answer.sealed.clear();
        answer.fields["error"] = exceptionText(failure);
    }
    co_return answer;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

bool SocketServer::liveChannelOf(const std::string& sessionId, QWebSocket* other)
{
    // True only for a different socket that is not yet unconnected. One that is still closing
    // counts as live, and the session's own socket is no conflict.
    auto existing = m_channels.find(sessionId);
    if (existing == m_channels.end()) return false;
    if (!existing->second || existing->second->state() == QAbstractSocket::UnconnectedState) {
        // A channel that ended without its end being seen is no connection to displace.
        m_channels.erase(existing);
        return false;
    }
    return existing->second != other;
}

// Ends the session for both sockets: it drops the key, closes the older one and then throws, which
// makes secureProtocol close the newcomer. It does not return normally, so callers need no code
// after awaiting it.
QCoro::Task<> SocketServer::displaceSession(std::string sessionId)
{
    if (const auto rejected = onSessionRejected) rejected(sessionId);
    // Removed before the wait for the close, which can take five seconds, so that no further
    // request is accepted under this key in that time.
    if (auto key = m_channelKeys.find(sessionId); key != m_channelKeys.end()) {
        sodiumWipe(key->second);
        m_channelKeys.erase(key);
    }
    QPointer<QWebSocket> older = m_channels.contains(sessionId) ? m_channels.at(sessionId) : nullptr;
    auto closing = closeAndWait(older, SocketCloseReason::revokedForSecurity);
    co_await closing;
    // onChannelEnded may have erased the entry during the wait, or another socket may have taken
    // it; only the older socket's own entry is removed.
    if (auto entry = m_channels.find(sessionId); entry != m_channels.end() && entry->second == older) {
        m_channels.erase(entry);
    }
    throw std::runtime_error(
        "Another connection is already opened for this session. This could be a hack attempt. "
        "Previous session has been closed for security.");
}

// --- Sessions ----------------------------------------------------------------------------------

void SocketServer::authorizeSessionDirectly(Bytes key, std::string sessionId)
{
    // The session now has its key, so its socket is no longer treated as one waiting on the
    // set-up.
    resetConnectionBeingSetup();
    Bytes& stored = m_channelKeys[sessionId];
    // When the session already had a key, the old bytes are overwritten before the move replaces
    // them.
    sodiumWipe(stored);
    stored = std::move(key);
}

void SocketServer::markConnectionAsAuthorized(QWebSocket* channel, std::string sessionId)
{
    if (const auto wire = m_wires.find(channel); wire != m_wires.end()) {
        // Ends the connection's time limit: onProofDeadline finds no entry for it any more.
        std::erase_if(m_unproved, [&wire](const Unproved& connection) { return connection.wire == wire->second; });
    }
    m_channels[sessionId] = channel;
    // Copies: a hook may replace itself while it runs.
    if (const auto authorized = onQuickSetupSessionAuthorized) authorized(sessionId);
    if (const auto opened = onSessionOpened) opened(sessionId);
}

QCoro::Task<> SocketServer::revokeSession(std::string sessionId)
{
    auto self = shared_from_this();
    try {
        // The key goes first: a message that arrives while the socket is closing is then answered
        // as unauthorised.
        if (auto key = m_channelKeys.find(sessionId); key != m_channelKeys.end()) {
            sodiumWipe(key->second);
            m_channelKeys.erase(key);
        }
        if (auto entry = m_channels.find(sessionId); entry != m_channels.end()) {
            // A copy, because onChannelEnded erases the map's entry while the close is awaited.
            QPointer<QWebSocket> channel = entry->second;
            auto closing = closeAndWait(channel, SocketCloseReason::revoked);
            co_await closing;
        }
        // Usually gone already through onChannelEnded; erasing by id does nothing then.
        m_channels.erase(sessionId);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "SocketServer.revokeSession");
    }
}

QCoro::Task<> SocketServer::revokeAllSessions()
{
    auto self = shared_from_this();
    for (auto& [sessionId, key] : m_channelKeys) sodiumWipe(key);
    // Done before the first await, so that no session can have a request accepted while the
    // sockets are closed one by one.
    m_channelKeys.clear();
    // A separate list, because onChannelEnded erases from m_channels during the awaits and would
    // invalidate an iterator into it.
    std::vector<QPointer<QWebSocket>> open;
    for (const auto& [sessionId, channel] : m_channels) open.push_back(channel);
    for (QPointer<QWebSocket> channel : open) {
        // Inside the loop, so that one failed close does not leave the remaining sockets open. The
        // closes follow one another: three sockets that do not answer take up to 3 × 5 = 15
        // seconds.
        try {
            auto closing = closeAndWait(channel, SocketCloseReason::revoked);
            co_await closing;
        } catch (...) {
            errorReporter().reportException(std::current_exception(), "SocketServer.revokeAllSessions");
        }
    }
    m_channels.clear();
}

void SocketServer::cancelConnectionBeingSetup()
{
    try {
        if (isOpen(m_connectionBeingSetUp)) {
            m_connectionBeingSetUp->close(
                static_cast<QWebSocketProtocol::CloseCode>(SocketCloseReason::cancelled.code),
                QString::fromLatin1(SocketCloseReason::cancelled.text));
        }
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "SocketServer.cancelConnectionBeingSetup");
    }
    // Outside the try, so that the set-up is forgotten even when closing its socket failed.
    resetConnectionBeingSetup();
}

bool SocketServer::isTrackingSetUp() const
{
    // Either one is enough: the id may be known before a socket connects, and a socket may start a
    // set-up without its path having named that id.
    return m_connectionBeingSetUp || sessionIdBeingSetUp;
}

void SocketServer::cancelOtherSetUpSockets(const std::string& sessionId, QWebSocket* except)
{
    // The refusal ended the set-up: the session's other sockets, none of them authorised, go
    // too, so that none keeps waiting on a set-up that is no more.
    for (QWebSocket* other : findChildren<QWebSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        // `except` is the refused socket itself, which closeShortlyAfter closes once its answer is
        // out. The others are matched by the path they connected to, as they have no entry in
        // m_channels.
        if (other == except || !isOpen(other) || sessionIdOf(*other) != sessionId) continue;
        const bool authorised = std::any_of(m_channels.begin(), m_channels.end(),
                                            [&](const auto& entry) { return entry.second == other; });
        if (authorised) continue;
        other->close(static_cast<QWebSocketProtocol::CloseCode>(SocketCloseReason::cancelled.code),
                     QString::fromLatin1(SocketCloseReason::cancelled.text));
    }
}

void SocketServer::resetConnectionBeingSetup()
{
    // Cleared together, since isTrackingSetUp reports a set-up while either is left.
    m_connectionBeingSetUp = nullptr;
    sessionIdBeingSetUp.reset();
}

bool SocketServer::hasChannelKey(const std::string& sessionId) const
{
    return m_channelKeys.contains(sessionId);
}

std::optional<Bytes> SocketServer::channelKey(const std::string& sessionId) const
{
    const auto it = m_channelKeys.find(sessionId);
    if (it == m_channelKeys.end()) return std::nullopt;
    // A copy of the secret that the caller owns; wiping the server's entry later does not reach
    // it.
    return it->second;
}

std::vector<std::string> SocketServer::connectedSessionIds() const
{
    std::vector<std::string> ids;
    for (const auto& [sessionId, channel] : m_channels) ids.push_back(sessionId);
    return ids;
}

// --- Pushes and closes -------------------------------------------------------------------------

void SocketServer::broadcast(boost::json::object message)
{
    // Goes over a copy of the ids, so a map changed by a send does not disturb the loop. The sends
    // are not awaited, so they do not wait for one another.
    for (const std::string& sessionId : connectedSessionIds()) sendMessageToBrowser(message, sessionId);
}

QCoro::Task<> SocketServer::sendMessageToBrowser(boost::json::object message, std::string sessionId)
{
    auto self = shared_from_this();
    try {
        const auto channel = m_channels.find(sessionId);
        const auto key = m_channelKeys.find(sessionId);
        // A push needs both a channel and a key; for a session lacking either, the message is
        // dropped without a report.
        if (channel == m_channels.end() || key == m_channelKeys.end()) co_return;
        // Taken before the await, after which the iterator may no longer be valid.
        QPointer<QWebSocket> target = channel->second;
        ChannelFrame pushed;
        auto encrypt = encryptForChannel(json::serialize(message), key->second);
        pushed.sealed = co_await encrypt;
        pushed.sealedKey = "encryptedMessage";
        if (isOpen(target)) sendFrame(target, pushed);
    } catch (...) {
        // Pushes are best effort.
    }
}

// Sends a frame by one of two ways: written straight to the TCP socket when the text is all ASCII
// and the socket is known and connected, through sendTextMessage otherwise.
void SocketServer::sendFrame(QWebSocket* channel, const ChannelFrame& frame)
{
    const auto wire = m_wires.find(channel);
    std::optional<ChannelFramePieces> pieces;
    if (wire != m_wires.end() && wire->second && wire->second->state() == QAbstractSocket::ConnectedState) {
        pieces = asciiChannelFramePieces(frame);
    }
    if (!pieces) {
        channel->sendTextMessage(channelFrameText(frame));
        return;
    }
    // The very frames sendTextMessage would write, without its three copies of megabytes (the
    // UTF-16 text, its UTF-8 and a copy of that): the text's bytes are framed once into a buffer
    // that the socket shares rather than copies. While a socket still holds the previous frames,
    // writing here gives this buffer new memory and leaves those as they are.
    const std::uint64_t fragmentSize = channel->outgoingFrameSize();
    const std::size_t textSize = pieces->head.size() + pieces->payload.size() + pieces->tail.size();
    // Two bytes and an eight-byte extended length; a server's frames carry no mask.
    constexpr std::size_t kLongestHeader = 10;
    // Unlike clear(), this keeps the memory already allocated for the next frame to reuse.
    m_frameBytes.truncate(0);
    // Room for the text and its frame heads, so that appending does not reallocate: 1000 bytes in
    // fragments of 400 make 1000 / 400 + 1 = 3 frames, hence 1030 bytes. An exact multiple
    // reserves for one head too many.
    m_frameBytes.reserve(static_cast<qsizetype>(textSize + (textSize / fragmentSize + 1) * kLongestHeader));
    writeTextMessage({pieces->head, pieces->payload, pieces->tail}, fragmentSize, [this](std::string_view bytes) {
        m_frameBytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    });
    wire->second->write(m_frameBytes);
}

void SocketServer::closeShortlyAfter(QPointer<QWebSocket> channel, SocketCloseReason reason)
{
    // Timers that have run are cleared on the next call; the list holds on to those still running.
    std::erase_if(m_pendingCloses, [](const std::unique_ptr<BridgeTimer>& timer) { return !timer->isActive(); });
    m_pendingCloses.push_back(bridgeClock().startTimer(1s, [channel, reason] {
        // The client may have left, or the socket been closed by another path, within that second.
        if (isOpen(channel)) {
            channel->close(static_cast<QWebSocketProtocol::CloseCode>(reason.code),
                           QString::fromLatin1(reason.text));
        }
    }));
}

QCoro::Task<> SocketServer::closeAndWait(QPointer<QWebSocket> channel, SocketCloseReason reason)
{
    // A socket that is gone or already closing is not waited for.
    if (!isOpen(channel)) co_return;
    channel->close(static_cast<QWebSocketProtocol::CloseCode>(reason.code), QString::fromLatin1(reason.text));
    // close() can end the connection at once. The disconnected signal has then passed, and waiting
    // for it would last the full kCloseWait.
    if (channel && channel->state() != QAbstractSocket::UnconnectedState) {
        co_await qCoro(channel.data(), &QWebSocket::disconnected, kCloseWait);
    }
    // No answer came in time. The abort emits disconnected, so onChannelEnded still runs for this
    // channel.
    if (channel && channel->state() != QAbstractSocket::UnconnectedState) channel->abort();
}

// --- Registry ----------------------------------------------------------------------------------

std::shared_ptr<SocketServer> socketServer()
{
    // Null while no server is registered, so callers must test it.
    return sharedServer();
}

void registerSocketServer(std::shared_ptr<SocketServer> server)
{
    sharedServer() = std::move(server);
    // Registering null takes the server away, and the hook with it.
    if (!sharedServer()) {
        vaultAppHooks().broadcastRefreshVaultsInBrowserExtensions = nullptr;
        return;
    }
    vaultAppHooks().broadcastRefreshVaultsInBrowserExtensions = [] {
        // Looks the server up at each call instead of capturing it, so the hook reaches the one
        // registered at that moment and does not keep a replaced one alive.
        if (const auto server = socketServer()) {
            boost::json::object message;
            message["msgFromApp"] = "forceRefresh";
            server->broadcast(std::move(message));
        }
    };
}

}  // namespace tessaly
