#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QLocalServer;

namespace tessaly {

// One app per user: the first launch listens on a local socket that only its user may open
// (in $XDG_RUNTIME_DIR); a later launch hands its "tessaly:" or "otpauth:" link (or nothing) to
// it and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `serverName`: a full socket path; by default "tessaly-<flavour>.sock" in the runtime folder.
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();
    // The first "tessaly:" or "otpauth:" link among the program's arguments, or nothing.
    static QString linkArgument(const QStringList& arguments);

    // True when another instance took the message: this one should exit. Otherwise this one is
    // the first and now listens.
    bool forwardToRunningInstance(const QString& link, int timeoutMs = 1000);

    bool isListening() const;
    QString serverPath() const;
    // Later launches no longer reach this one; its socket goes.
    void stopListening();

signals:
    // A later launch arrived, with its link (empty without one).
    void activated(const QString& link);

private:
    void onConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};

}  // namespace tessaly
