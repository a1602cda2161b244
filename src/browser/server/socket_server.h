#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "browser/server/bridge_clock.h"
#include "browser/server/channel_frame.h"
#include "browser/server/request_answer.h"
#include "core/base64.h"

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace tessaly {

// Why the app closes a socket, as its close code and text.
struct SocketCloseReason {
    int code;
    const char* text;

    static const SocketCloseReason getSetupProtectedChannelSecret;          // 4010
    static const SocketCloseReason checkExtensionPrivateKeyAndGetChannelKey;  // 4011
    static const SocketCloseReason otherError;                              // 4012
    static const SocketCloseReason cancelled;                               // 4001
    static const SocketCloseReason revoked;                                 // 4002
    static const SocketCloseReason revokedForSecurity;                      // 4002
    // A connection that proved no session's key before the deadline (policy violation).
    static const SocketCloseReason proofDeadlinePassed;                     // 1008
};

// The one local WebSocket server of the browser extensions, bound to 127.0.0.1. Each browser
// session is a session id (the first segment of the socket's path, repeated in every frame) with
// a channel key; every request and answer of a session is encrypted with its key. Only browser
// extensions (or native clients, which send no Origin) may open a socket.
//
// A connection holds a descriptor from the moment it comes; until it proves a session's key (its
// first request opens with the key, or its pairing proof holds) it may be anyone's, so few are
// kept and not for long: see kMaxUnprovedConnections. The socket of the secure set-up in
// progress waits for the user instead, and ends with the set-up.
//
// Always held by a std::shared_ptr (create()): a frame's work keeps the server alive until it
// ends. Event loop only; nothing here waits on another thread.
class SocketServer : public QObject, public std::enable_shared_from_this<SocketServer> {
    Q_OBJECT
    struct Token {};

public:
    using Delegate = std::function<QCoro::Task<RequestAnswer>(boost::json::object request)>;
    using PortChosen = std::function<QCoro::Task<>(int port)>;
    using SessionCallback = std::function<void(std::string sessionId)>;
    using ProtectedSecretCallback = std::function<QCoro::Task<std::optional<std::string>>(
        std::string sessionId, std::string extensionPublicKey)>;
    using ChannelKeyCallback = std::function<QCoro::Task<std::optional<Bytes>>(
        std::string sessionId, std::string extensionSetupCheck)>;

    static constexpr int kMaxBindAttempts = 50;
    static constexpr int kFirstRandomPort = 49152;
    static constexpr int kRandomPortCount = 16384;
    // No request comes near these: a frame or a message announced larger closes its socket with
    // 1009 before any of it is buffered.
    static constexpr std::uint64_t kMaxIncomingFrameSize = std::uint64_t{8} << 20;
    static constexpr std::uint64_t kMaxIncomingMessageSize = std::uint64_t{8} << 20;
    // Connections that have not proved a session's key, whether their request head is still
    // coming or their socket waits: a newcomer past this many drops the oldest, and each is
    // dropped once kProofDeadline has passed since it came. An extension proves its key with its
    // first frame, at once; a local process holding connections open cannot take the
    // descriptors the app needs, nor keep an extension out. A WebSocket dropped at the deadline
    // is closed with SocketCloseReason::proofDeadlinePassed, so that an extension can tell why and
    // connect again at once; it counts against the cap until its connection has ended, and is
    // cut off should its close take longer than the close of a revoked session may.
    static constexpr std::size_t kMaxUnprovedConnections = 32;
    static constexpr std::chrono::milliseconds kProofDeadline{5000};

    static std::shared_ptr<SocketServer> create();
    explicit SocketServer(Token);
    ~SocketServer() override;

    // Binds the first free port (the cached one first, then random ones) and serves on it. Never
    // raises: after 50 failed attempts the failure is reported and port() stays empty.
    QCoro::Task<> initOnMainThread(Delegate delegate, PortChosen onPortChosen,
                                   SessionCallback onConnectionClosed);
    std::optional<int> port() const;

    // The secure set-up's callbacks; a pairing frame while one is missing is refused.
    ProtectedSecretCallback getSetupProtectedChannelSecret;
    SessionCallback setExtensionPublicKey;
    ChannelKeyCallback checkExtensionPrivateKeyAndGetChannelKey;
    // Hooks of the pairing stories; each optional.
    SessionCallback onQuickSetupSessionAuthorized;
    SessionCallback onSessionOpened;
    SessionCallback onSessionRejected;

    // The port to try first; dropped after the first failed bind.
    std::optional<int> cachedPort;
    // The session of the secure set-up in progress, once its address was handed out.
    std::optional<std::string> sessionIdBeingSetUp;

    // Forgets the set-up in progress, then trusts the session with the key.
    void authorizeSessionDirectly(Bytes key, std::string sessionId);
    void markConnectionAsAuthorized(QWebSocket* channel, std::string sessionId);
    // Forgets the key; closes the session's socket with 4002 "revoked" and waits for the close.
    // Failures are reported, never raised.
    QCoro::Task<> revokeSession(std::string sessionId);
    QCoro::Task<> revokeAllSessions();
    // Closes the set-up's socket with 4001 "cancelled", then forgets it.
    void cancelConnectionBeingSetup();
    void resetConnectionBeingSetup();

    // Pushes {"encryptedMessage"} of the message to every connected session, without waiting;
    // failures are dropped.
    void broadcast(boost::json::object message);

    bool hasChannelKey(const std::string& sessionId) const;
    std::optional<Bytes> channelKey(const std::string& sessionId) const;
    std::vector<std::string> connectedSessionIds() const;

    // Tests only: where random ports come from.
    void setRandomPortForTesting(std::function<int()> randomPort);

private:
    struct Channel;
    struct WireScreen;
    struct Unproved {
        QPointer<QTcpSocket> wire;
        std::unique_ptr<BridgeTimer> deadline;
        // Its close was sent at the deadline; the next deadline drops it.
        bool closing = false;
    };

    void onTcpConnection();
    void admitUnproved(QTcpSocket* socket);
    // Takes its own copy: the timer that calls it may go while it runs.
    void onProofDeadline(QPointer<QTcpSocket> wire);
    void dropUnproved(std::vector<Unproved>::iterator connection);
    bool isSetUpWire(const QTcpSocket* wire) const;
    void inspectHandshake(QTcpSocket* socket);
    void onWebSocket();
    // Runs on each arrival of bytes before the WebSocket reads them: a client frame without a
    // mask fails the socket with 1002, and nothing of it or after it reaches the protocol.
    void screenIncoming(QTcpSocket* socket, WireScreen& screen);
    void refuseUnmaskedFrame(QTcpSocket* socket, WireScreen& screen);
    QCoro::Task<> handleFrame(QPointer<QWebSocket> channel, std::string text);
    QCoro::Task<ChannelFrame> secureProtocol(QPointer<QWebSocket> channel, std::string text);
    QCoro::Task<ChannelFrame> answerRequest(QPointer<QWebSocket> channel,
                                                   std::string sessionId,
                                                   boost::json::object frame);
    // Whether the session's channel is a live socket other than `other`; forgets one that ended.
    bool liveChannelOf(const std::string& sessionId, QWebSocket* other);
    // A second socket proved the session's key: the session is revoked, its socket closed with
    // 4002 "revoked_for_security", and the newcomer is refused too (always raises).
    QCoro::Task<> displaceSession(std::string sessionId);
    QCoro::Task<> sendMessageToBrowser(boost::json::object message, std::string sessionId);
    void sendFrame(QWebSocket* channel, const ChannelFrame& frame);
    void onChannelEnded(QWebSocket* channel);
    void closeShortlyAfter(QPointer<QWebSocket> channel, SocketCloseReason reason);
    QCoro::Task<> closeAndWait(QPointer<QWebSocket> channel, SocketCloseReason reason);
    int randomPort();
    bool isTrackingSetUp() const;
    void cancelOtherSetUpSockets(const std::string& sessionId, QWebSocket* except);

    QTcpServer* m_tcpServer = nullptr;
    QWebSocketServer* m_webSocketServer = nullptr;
    Delegate m_delegate;
    SessionCallback m_onConnectionClosed;
    std::map<std::string, QPointer<QWebSocket>> m_channels;
    std::map<std::string, Bytes> m_channelKeys;
    QPointer<QWebSocket> m_connectionBeingSetUp;
    std::vector<std::unique_ptr<BridgeTimer>> m_pendingCloses;
    std::function<int()> m_randomPort;
    // The TCP sockets handed to the WebSocket server, until their WebSocket comes; then each
    // WebSocket's own, which its frames can be written to as they are.
    std::vector<QPointer<QTcpSocket>> m_upgrading;
    std::map<QWebSocket*, QPointer<QTcpSocket>> m_wires;
    std::map<QTcpSocket*, std::shared_ptr<WireScreen>> m_screens;
    // Every connection that has not proved a session's key yet, oldest first.
    std::vector<Unproved> m_unproved;
    // Kept from one answer to the next, so that a vault's list of megabytes is not faulted into
    // new memory twice for each request: its sealed text, and its frames as handed to a socket
    // (shared with the socket until written out). Neither holds anything but ciphertext; both
    // go when the last channel ends.
    std::string m_spareSealed;
    QByteArray m_frameBytes;
};

// The shared instance, looked up by type: none until start-up registers one. Registering also
// makes broadcastRefreshVaultsInBrowserExtensions (the vaults' hook) push
// {"msgFromApp": "forceRefresh"} through it; registering none removes both.
std::shared_ptr<SocketServer> socketServer();
void registerSocketServer(std::shared_ptr<SocketServer> server);

}  // namespace tessaly
