#include "support/local_personal_server.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/plugin_loader.h"
#include "platform/native/tessaly_core_windows.h"
#include "support/source_dir.h"

namespace tessaly::testing {

LocalPersonalServer::LocalPersonalServer(const std::vector<std::string>& arguments)
{
    const std::filesystem::path root = sourceDir();
    QStringList argv{QString::fromStdString((root / "testservers/personal/server.py").string()),
                     "--port", "0", "--data", m_data.path() + "/data"};
    for (const std::string& argument : arguments) argv << QString::fromStdString(argument);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start("/usr/bin/python3", argv);
    // The server prints its port once it listens.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000)) throw std::runtime_error("the local personal server did not start");
    }
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt());
    if (m_port == 0) throw std::runtime_error("the local personal server gave no port");
}

LocalPersonalServer::~LocalPersonalServer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) m_process.kill();
}

std::string LocalPersonalServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

PluginNativePath::PluginNativePath()
{
    PluginLoader::load(m_host);
    TessalyCoreWindows::registerWith(m_host);
}

PluginNativePath::~PluginNativePath()
{
    TessalyCorePlatform::setInstance(std::make_shared<MethodChannelTessalyCore>());
}

}  // namespace tessaly::testing
