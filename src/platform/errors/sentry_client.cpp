/*
 * Turns caught errors into event envelopes and hands them to the transport without waiting for the
 * outcome. Breadcrumbs and the user id gather under one mutex; capturing an error copies them into
 * an event and builds the request on the calling thread, then passes it to the application's
 * thread for sending. The options and the transport are set at construction and only read
 * afterwards, so they need no lock.
 */
#include "platform/errors/sentry_client.h"

#include <utility>

#include <boost/json/array.hpp>

#include <QCoreApplication>
#include <QMetaObject>
#include <qcorotask.h>

#include "core/json_write.h"
#include "core/uuid.h"
#include "platform/log/log_level.h"

namespace tessaly {
namespace {

std::string timestamp(const DateTime& moment)
{
    return moment.toUtc().toIso8601String();
}

// Takes both arguments by value, so they live in the coroutine's frame until the send ends, even
// if the client is gone by then. The caller drops the returned task: a QCoro task starts at once
// and runs on without its handle.
QCoro::Task<> sendDetached(std::shared_ptr<ErrorReportTransport> transport,
                           ErrorReportRequest request)
{
    try {
        auto sending = transport->send(std::move(request));
        co_await sending;
    } catch (...) {
        // The report is lost; reporting must never disturb the app.
    }
}

}  // namespace

SentryClient::SentryClient(SentryOptions options, std::shared_ptr<ErrorReportTransport> transport)
    : m_options(std::move(options)), m_transport(std::move(transport))
{
}

void SentryClient::setUserId(std::string id)
{
    const std::lock_guard lock(m_mutex);
    m_userId = std::move(id);
}

void SentryClient::pushBreadcrumb(boost::json::object breadcrumb)
{
    const std::lock_guard lock(m_mutex);
    m_breadcrumbs.push_back(std::move(breadcrumb));
    // Drops the oldest entry, so the 101st breadcrumb pushes out the first.
    if (m_breadcrumbs.size() > kMaxBreadcrumbs) m_breadcrumbs.pop_front();
}

void SentryClient::addBreadcrumb(std::string message)
{
    pushBreadcrumb({
        {"timestamp", timestamp(DateTime::now())},
        {"type", "default"},
        {"level", "info"},
        {"message", std::move(message)},
    });
}

void SentryClient::addNavigationBreadcrumb(std::string from, std::string to)
{
    pushBreadcrumb({
        {"timestamp", timestamp(DateTime::now())},
        {"type", "navigation"},
        {"category", "navigation"},
        {"level", "info"},
        {"data", boost::json::object{{"from", std::move(from)}, {"to", std::move(to)}}},
    });
}

boost::json::object SentryClient::buildEvent(const SentryExceptionEvent& event,
                                             const std::string& eventId, const DateTime& now) const
{
    boost::json::object json{
        {"event_id", eventId},
        {"timestamp", timestamp(now)},
        {"platform", "native"},
        {"level", logLevelName(event.level)},
        {"release", m_options.release},
        {"environment", m_options.environment},
    };
    boost::json::array breadcrumbs;
    {
        // Held only while the shared state is copied; everything else comes from the arguments and
        // the options.
        const std::lock_guard lock(m_mutex);
        if (!m_userId.empty()) json["user"] = {{"id", m_userId}};
        for (const boost::json::object& breadcrumb : m_breadcrumbs) breadcrumbs.push_back(breadcrumb);
    }
    json["tags"] = {{"storyName", event.storyName}};
    boost::json::object exception;
    exception["type"] = event.type;
    exception["value"] = event.value;
    boost::json::array exceptions;
    exceptions.push_back(std::move(exception));
    json["exception"] = {{"values", std::move(exceptions)}};
    json["breadcrumbs"] = {{"values", std::move(breadcrumbs)}};
    json["extra"] = {{"stackTrace", event.stackTrace}, {"hints", event.hints}};
    return json;
}

ErrorReportRequest SentryClient::buildRequest(const boost::json::object& event,
                                              const DateTime& now) const
{
    // Serialised once, because the item header must state the length of exactly this text. The
    // length is in bytes, not characters: an "é" in UTF-8 counts as 2.
    const std::string payload = json::serialize(event);
    const boost::json::object envelopeHeader{
        {"event_id", event.at("event_id")},
        {"sent_at", timestamp(now)},
    };
    const boost::json::object itemHeader{
        {"type", "event"},
        {"length", payload.size()},
    };
    // Three lines, each ended by a newline: the envelope header, the item header and the event
    // itself.
    const std::string body = json::serialize(envelopeHeader) + "\n" + json::serialize(itemHeader) +
                             "\n" + payload + "\n";
    return {
        m_options.dsn.envelopeUrl(),
        {
            {"Content-Type", "application/x-sentry-envelope"},
            {"X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=tessaly-desktop/" +
                                  m_options.release + ", sentry_key=" + m_options.dsn.publicKey},
        },
        Bytes(body.begin(), body.end()),
    };
}

std::string SentryClient::captureException(const SentryExceptionEvent& event)
{
    std::string eventId = uuidV4();
    // The usual 36-character form of a UUID shrinks to 32 hex digits, the form the service uses
    // for event ids.
    std::erase(eventId, '-');
    // Read once, so the event's timestamp and the envelope's sent_at agree.
    const DateTime now = DateTime::now();
    ErrorReportRequest request = buildRequest(buildEvent(event, eventId, now), now);
    // Captures the transport rather than the client, which may be destroyed before a queued call
    // runs. The request is moved out when the call runs, so it can run only once.
    auto start = [transport = m_transport, request = std::move(request)]() mutable {
        sendDetached(transport, std::move(request));
    };
    // Transports live on the application's thread.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // On the application's thread this runs at once; from another thread it is queued to the
        // event loop, so the id may be returned before sending has begun.
        QMetaObject::invokeMethod(app, std::move(start), Qt::AutoConnection);
    } else {
        start();
    }
    return eventId;
}

}  // namespace tessaly
