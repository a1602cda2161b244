/*
 * Takes a DSN apart and puts the posting address together again from its parts. The key stays out
 * of that address; the client sends it in a header.
 */
#include "platform/errors/sentry_dsn.h"

#include <QUrl>

namespace tessaly {

std::optional<SentryDsn> SentryDsn::parse(std::string_view text)
{
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return std::nullopt;
    if (url.userName().isEmpty() || url.host().isEmpty()) return std::nullopt;
    // For the path "/a/7/" the trailing slash goes, the text after the last slash gives project
    // "7" and the rest prefix "/a". "/7" leaves the prefix empty, and a path of slashes alone is
    // refused.
    QString path = url.path();
    while (path.endsWith('/')) path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return std::nullopt;
    SentryDsn dsn;
    dsn.projectId = path.mid(slash + 1).toStdString();
    if (dsn.projectId.empty()) return std::nullopt;
    dsn.pathPrefix = path.left(slash).toStdString();
    dsn.scheme = url.scheme().toStdString();
    dsn.publicKey = url.userName().toStdString();
    dsn.host = url.host(QUrl::FullyEncoded).toStdString();
    // port() gives -1 when the text names none; the port then stays unset and envelopeUrl leaves
    // it out.
    if (url.port() >= 0) dsn.port = url.port();
    return dsn;
}

std::string SentryDsn::envelopeUrl() const
{
    // An IPv6 address goes between brackets.
    std::string url = scheme + "://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host);
    if (port) url += ":" + std::to_string(*port);
    return url + pathPrefix + "/api/" + projectId + "/envelope/";
}

}  // namespace tessaly
