#include "support/local_test_server.h"
#include "support/source_dir.h"

#include <filesystem>
#include <stdexcept>

namespace tessaly::testing {

LocalTestServer::LocalTestServer(const std::string& name, const std::vector<std::string>& arguments)
{
    // Not __FILE__: the build names sources relative to the build folder, and tests run elsewhere.
    const std::filesystem::path root = sourceDir();
    QStringList argv{QString::fromStdString((root / "testservers" / name / "server.py").string()),
                     "--port", "0", "--data", m_data.path() + "/data"};
    for (const std::string& argument : arguments) argv << QString::fromStdString(argument);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start("/usr/bin/python3", argv);
    // The server prints its port once it listens.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000)) throw std::runtime_error("the local " + name + " server did not start");
    }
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

}  // namespace tessaly::testing
