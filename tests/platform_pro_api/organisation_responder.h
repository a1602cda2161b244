#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <boost/json/value.hpp>

namespace tessaly::testing {

// A minimal HTTP/1.1 responder on 127.0.0.1 whose answers each test scripts: every request is
// recorded, then answered by the first scripted reply queued for its endpoint (the last path
// segment), else by the fallback handler, else with 599. A reply may be held back and released
// later, to line up concurrent requests.
class OrganisationResponder {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string endpoint;
        std::string body;
        // The body decoded; null for an empty or non-JSON body.
        boost::json::value json;

        // The value of a key of a JSON object body; null when absent.
        boost::json::value at(std::string_view key) const;
        bool has(std::string_view key) const;
        // The text under a key; nothing when absent or not a text.
        std::optional<std::string> text(std::string_view key) const;
        // The body's keys in order.
        std::vector<std::string> keys() const;
    };
    struct Reply {
        int status = 200;
        std::string body = {};
        // Held back until release() is called with this tag.
        std::string heldUntil = {};
    };
    using Handler = std::function<std::optional<Reply>(const Request&)>;

    OrganisationResponder();
    ~OrganisationResponder();

    // "http://127.0.0.1:<port>".
    std::string url() const;

    // Queues replies for an endpoint, answered in order.
    void script(const std::string& endpoint, std::vector<Reply> replies);
    // Answers requests with nothing queued.
    void setFallback(Handler handler);
    // Sends the replies held under the tag.
    void release(const std::string& tag);
    std::size_t heldCount(const std::string& tag) const;

    const std::vector<Request>& requests() const { return m_requests; }
    std::vector<Request> requestsTo(const std::string& endpoint) const;
    std::size_t countOf(const std::string& endpoint) const { return requestsTo(endpoint).size(); }
    // Endpoints in the order their requests arrived.
    std::vector<std::string> endpoints() const;

private:
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    static void send(QTcpSocket* socket, const Reply& reply);

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::map<std::string, std::deque<Reply>> m_scripts;
    std::multimap<std::string, std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    Handler m_fallback;
    std::vector<Request> m_requests;
};

}  // namespace tessaly::testing
