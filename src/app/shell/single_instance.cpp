#include "app/shell/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

#include "app/shell/launch_link.h"

namespace tessaly {

namespace {
// A link is a short text; anything longer is not one of ours.
constexpr qint64 kMaxLinkBytes = 8192;
}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), m_name(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // The runtime folder is the user's own (Qt makes sure it is 0700 and theirs).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty()) return QDir(folder).filePath(QStringLiteral("tessaly-prod.sock"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tessaly-prod-%1.sock").arg(::getuid()));
}

QString SingleInstance::linkArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isLaunchLink(arguments[i].toStdString())) return arguments[i];
    }
    return {};
}

bool SingleInstance::forwardToRunningInstance(const QString& link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(timeoutMs)) {
        socket.write(link.toUtf8() + '\n');
        socket.waitForBytesWritten(timeoutMs);
        socket.disconnectFromServer();
        return true;
    }
    m_server = new QLocalServer(this);
    // Only this user may connect: the socket file is made 0600 by the server.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left by a crashed instance: nobody answered, so it is stale.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return false;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::stopListening()
{
    if (m_server) m_server->close();
}

QString SingleInstance::serverPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxLinkBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            const QString link = QString::fromUtf8(socket->readLine(kMaxLinkBytes)).trimmed();
            socket->disconnectFromServer();
            // Only what a launch would have taken: a one-time-password link as well as our own.
            emit activated(isLaunchLink(link.toStdString()) ? link : QString());
        });
    }
}

}  // namespace tessaly
