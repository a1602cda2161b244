#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTcpServer>
#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "platform/errors/error_report_transport.h"
#include "platform/errors/sentry_native_http_client.h"

namespace tessaly::testing {

// Keeps every request of the reporting client and answers 200.
class CapturingTransport final : public ErrorReportTransport {
public:
    QCoro::Task<ErrorReportResponse> send(ErrorReportRequest request) override;
    std::vector<ErrorReportRequest> requests;
};

// The three lines of an envelope: its header, the item header and the event.
struct Envelope {
    boost::json::object header;
    boost::json::object itemHeader;
    boost::json::object event;
    std::string eventText;
};
Envelope parseEnvelope(const std::string& body);
std::string bodyText(const Bytes& body);

// A local HTTP server on 127.0.0.1 that keeps each whole request it receives (request line,
// headers and body) and answers 200 with a small JSON body.
class LocalResponder {
public:
    LocalResponder();
    quint16 port() const { return m_server.serverPort(); }
    const std::vector<QByteArray>& requests() const { return m_requests; }

private:
    QTcpServer m_server;
    std::vector<QByteArray> m_requests;
};

// Performs a native request with Qt's own HTTP client, as the native HTTP path would.
QCoro::Task<std::optional<NativeHttpReply>> sendWithQt(NativeHttpRequest request);

}  // namespace tessaly::testing
