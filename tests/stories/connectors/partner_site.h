#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

#include <QObject>
#include <QUrl>

#include "support/test_http_server.h"

namespace tessaly {
class Desktop;
}

namespace tessaly::testing {

// Receives the "https" addresses the desktop opens: the app's desktop is installed while it
// lives, and the one before it (or none) comes back after it.
class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    BrowserCatcher();
    ~BrowserCatcher() override;

    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url);

private:
    std::shared_ptr<Desktop> m_previousDesktop;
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
