/*
 * Runs a Python server as a child process and sends requests to its test controls over HTTP. The
 * constructor blocks until the child has printed its port, from which baseUrl then builds the
 * address that control uses. Each control call waits in an event loop of its own, so it looks
 * synchronous to the test.
 */
#include "support/local_test_server.h"
#include "support/source_dir.h"

#include <filesystem>
#include <stdexcept>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tessaly::testing {

LocalTestServer::LocalTestServer(const std::string& name, const std::vector<std::string>& arguments)
{
    // Not __FILE__: the build names sources relative to the build folder, and tests run elsewhere.
    const std::filesystem::path root = sourceDir();
    QStringList argv{QString::fromStdString((root / "testservers" / name / "server.py").string()),
                     "--port", "0", "--data", m_data.path() + "/data"};
    for (const std::string& argument : arguments) argv << QString::fromStdString(argument);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // A server starts for nearly every test case: compiled modules, kept in the build folder, spare
    // each start compiling the servers' sources again, even where the environment says not to
    // write them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PYTHONDONTWRITEBYTECODE");
    environment.insert("PYTHONPYCACHEPREFIX", QString::fromStdString((buildDir() / "python-cache").string()));
    m_process.setProcessEnvironment(environment);
    m_process.start("/usr/bin/python3", argv);
    // The server prints its port once it listens.
    while (!m_process.canReadLine()) {
        // Waits up to 10 seconds at a time, and fails early when the process ends, so a server
        // that stops on start throws here. A partial line just leads to another wait.
        if (!m_process.waitForReadyRead(10000)) throw std::runtime_error("the local " + name + " server did not start");
    }
    // Text that is not a number gives 0, which the next check rejects.
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt());
    if (m_port == 0) throw std::runtime_error("the local " + name + " server gave no port");
}

LocalTestServer::~LocalTestServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) m_process.kill();
}

std::string LocalTestServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

boost::json::value LocalTestServer::control(const std::string& method, const std::string& name,
                                                    const boost::json::object& body) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(baseUrl() + "/__test__/" + name)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QBuffer data;
    data.setData(QByteArray::fromStdString(boost::json::serialize(body)));
    // The request reads its body from data, which therefore has to outlive the loop below.
    QNetworkReply* reply = manager.sendCustomRequest(request, QByteArray::fromStdString(method), &data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Deletion is only deferred, so the reply can still be read below.
    reply->deleteLater();
    // Without an HTTP answer, such as on a refused connection, the attribute is missing and the
    // status becomes 0, which throws below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const std::string text = reply->readAll().toStdString();
    if (status < 200 || status > 299) {
        throw std::runtime_error("test server control " + name + " answered " + std::to_string(status) +
                                 ": " + text);
    }
    // An empty body becomes a JSON null, since parse would throw on empty text.
    return text.empty() ? boost::json::value() : boost::json::parse(text);
}

}  // namespace tessaly::testing
