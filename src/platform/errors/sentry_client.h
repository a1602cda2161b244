#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "core/error_reporter_interface.h"
#include "platform/errors/error_report_transport.h"
#include "platform/errors/sentry_dsn.h"

namespace tessaly {

struct SentryOptions {
    SentryDsn dsn;
    std::string release;
    std::string environment;
};

// One caught error as the reporting service receives it.
struct SentryExceptionEvent {
    std::string type;   // the error's class
    std::string value;  // its text
    std::string stackTrace;
    std::string storyName;
    boost::json::object hints;
    ReportLevel level = ReportLevel::error;
};

// A small client of the error-reporting service: keeps the last breadcrumbs and the user, and
// posts each event as an envelope through its transport, in the background and without retry.
// It tracks no sessions and sends nothing about the machine (no host name, no address).
// Thread-safe; sending starts on the application's thread.
class SentryClient {
public:
    static constexpr std::size_t kMaxBreadcrumbs = 100;

    SentryClient(SentryOptions options, std::shared_ptr<ErrorReportTransport> transport);

    void setUserId(std::string id);
    void addBreadcrumb(std::string message);
    void addNavigationBreadcrumb(std::string from, std::string to);

    // Builds the event with the breadcrumbs so far and starts sending it; returns its id.
    std::string captureException(const SentryExceptionEvent& event);

    boost::json::object buildEvent(const SentryExceptionEvent& event, const std::string& eventId,
                                   const DateTime& now) const;
    // The envelope request carrying the event.
    ErrorReportRequest buildRequest(const boost::json::object& event, const DateTime& now) const;

    const SentryOptions& options() const { return m_options; }

private:
    void pushBreadcrumb(boost::json::object breadcrumb);

    SentryOptions m_options;
    std::shared_ptr<ErrorReportTransport> m_transport;
    mutable std::mutex m_mutex;
    std::deque<boost::json::object> m_breadcrumbs;
    std::string m_userId;
};

}  // namespace tessaly
