/*
 * Plays the two outside ends of a connector flow: the site the app calls and the browser it opens.
 * The site looks up each request path, without its query, among the answers set by the test, and
 * the requests it kept are read back for the checks. A mutex guards the answers, as a test may
 * change them while the server is replying.
 */
#include "partner_site.h"

#include <optional>

#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include <QDesktopServices>

#include "platform/native/desktop.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly::testing {

// The previous desktop is saved before the new one is installed; the destructor puts it back.
BrowserCatcher::BrowserCatcher() : m_previousDesktop(desktop())
{
    installToolkitDesktop();
    QDesktopServices::setUrlHandler("https", this, "open");
}

BrowserCatcher::~BrowserCatcher()
{
    QDesktopServices::unsetUrlHandler("https");
    setDesktop(m_previousDesktop);
}

void BrowserCatcher::open(const QUrl& url)
{
    opened.push_back(url.toString(QUrl::FullyEncoded).toStdString());
}

Partner::Partner()
    : m_server([this](const ReceivedRequest& request) {
          std::lock_guard lock(m_mutex);
          const std::string target = request.target.toStdString();
          const auto answer = m_answers.find(target.substr(0, target.find('?')));
          if (answer == m_answers.end()) return TestHttpServer::reply(200, "{}");
          return TestHttpServer::reply(answer->second.first, QByteArray::fromStdString(answer->second.second));
      })
{}

std::string Partner::url() const
{
    return "http://127.0.0.1:" + std::to_string(m_server.port()) + "/partner";
}

void Partner::answer(const std::string& route, int status, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    m_answers["/partner/" + route] = {status, body};
}

std::vector<std::string> Partner::routes() const
{
    std::vector<std::string> routes;
    // Drops the nine characters of "/partner/" and keeps the query.
    for (const auto& request : m_server.requests()) routes.push_back(request.target.toStdString().substr(9));
    return routes;
}

boost::json::object Partner::body(const std::string& route) const
{
    std::optional<boost::json::object> last;
    for (const auto& request : m_server.requests()) {
        if (request.target.toStdString() == "/partner/" + route) {
            last = boost::json::parse(request.body.toStdString()).as_object();
        }
    }
    if (!last) ADD_FAILURE() << "no request to " << route;
    return last.value_or(boost::json::object{});
}

}  // namespace tessaly::testing
