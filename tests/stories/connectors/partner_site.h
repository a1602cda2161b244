#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

#include <QObject>
#include <QUrl>

#include "support/test_http_server.h"

namespace tessaly::testing {

// Receives what the desktop would open, while installed for "https".
class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    BrowserCatcher();
    ~BrowserCatcher() override;

    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url);
};

// A partner site under "/partner": each route answers what the test set (200 {} by default) and
// every request is kept.
class Partner {
public:
    Partner();

    std::string url() const;
    void answer(const std::string& route, int status, const std::string& body);
    // The routes asked, in order ("connect", "button-config?buttonId=b1", ...).
    std::vector<std::string> routes() const;
    // The body of the last request to that route.
    boost::json::object body(const std::string& route) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<int, std::string>> m_answers;
    TestHttpServer m_server;
};

}  // namespace tessaly::testing
