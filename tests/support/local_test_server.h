#pragma once

#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QProcess>
#include <QTemporaryDir>

namespace tessaly::testing {

// One of the local test servers (testservers/<name>/server.py) on a free port with a temporary
// data folder, for the object's lifetime. `arguments` are extra options of server.py.
class LocalTestServer {
public:
    LocalTestServer(const std::string& name, const std::vector<std::string>& arguments);
    ~LocalTestServer();

    std::string baseUrl() const;  // "http://127.0.0.1:<port>"

    // A request to the test controls ("/__test__/<name>", see the server's README); the JSON
    // reply. Throws unless the server answers 2xx.
    boost::json::value control(const std::string& method, const std::string& name,
                               const boost::json::object& body = {}) const;

private:
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
};

}  // namespace tessaly::testing
