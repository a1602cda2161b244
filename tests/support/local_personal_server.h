#pragma once

#include <string>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>

#include "host/engine_host.h"

namespace tessaly::testing {

// The local personal server (testservers/personal) on a free port with a temporary data folder,
// for the object's lifetime. `arguments` are extra options of server.py.
class LocalPersonalServer {
public:
    explicit LocalPersonalServer(const std::vector<std::string>& arguments = {});
    ~LocalPersonalServer();

    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

private:
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
};

// The app's native path as it runs: the plug-in loaded into an engine host and its facade
// registered, for the object's lifetime.
class PluginNativePath {
public:
    PluginNativePath();
    ~PluginNativePath();

private:
    EngineHost m_host;
};

}  // namespace tessaly::testing
