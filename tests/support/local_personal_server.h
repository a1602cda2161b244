#pragma once

#include <string>
#include <vector>

#include "host/engine_host.h"
#include "support/local_test_server.h"

namespace tessaly::testing {

// The local personal server (testservers/personal) on a free port with a temporary data folder,
// for the object's lifetime. `arguments` are extra options of server.py.
class LocalPersonalServer : public LocalTestServer {
public:
    explicit LocalPersonalServer(const std::vector<std::string>& arguments = {})
        : LocalTestServer("personal", arguments)
    {
    }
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
