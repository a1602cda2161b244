/*
 * Sorts each reported error into a family, writes it to the local log and, when remote reporting
 * runs, passes it to the client. A report goes through fixed steps: describe the exception, drop
 * known noise and background errors, hold back repeats, write the line, then decide on sending.
 * Initialisation builds the client and sets its user before it raises the enabled flag that the
 * other paths check. One mutex guards the replaceable callbacks, the transport and the filters,
 * while the repeat counter has a lock of its own.
 */
#include "platform/errors/sentry_error_reporter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

#include <QDebug>
#include <QUrl>

#include "core/version_compare.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/tessaly_exception.h"
#include "platform/app_version/app_version.h"
#include "platform/errors/sentry_dsn.h"
#include "platform/errors/sentry_native_http_client.h"
#include "platform/errors/stack_trace.h"
#include "platform/files/device_uuid_persistor.h"
#include "platform/log/local_logger.h"
#include "platform/native/channel_exceptions.h"

namespace tessaly {
namespace {

// A server's own failure (a 5xx, or an HTML page in place of JSON) is a family of its own in the
// log: no fault of the app, so neither a programming error nor its stack trace.
enum class Family { user, programming, server, framework };

// What describe learns from an exception. The framework family is the default, so null, foreign
// and unknown errors land there; a stack trace of its own can come only from a TessalyException.
struct ErrorFacts {
    Family family = Family::framework;
    std::string type;
    std::string text;
    std::optional<std::string> ownStackTrace;
    std::string serverErrorUrl;  // of a ServerInternalErrorException
};

// Demangles the type name and strips the project's namespace, so tessaly::UserException is
// reported as UserException. The demangler allocates with malloc, hence free as the deleter; if it
// fails, the raw name is used.
std::string className(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (name.rfind("tessaly::", 0) == 0) name.erase(0, 9);
    return name;
}

// The first match decides, so the order matters: a server failure that is also a ProgrammingError
// must still count as the server's, or it would be logged with a stack trace.
Family familyOf(const TessalyException& exception)
{
    if (dynamic_cast<const UserException*>(&exception)) return Family::user;
    if (dynamic_cast<const ServerInternalErrorException*>(&exception)) return Family::server;
    if (dynamic_cast<const ProgrammingError*>(&exception)) return Family::programming;
    return Family::framework;
}

ErrorFacts describe(const std::exception_ptr& error)
{
    ErrorFacts facts;
    // Rethrowing a null exception_ptr is undefined behaviour, so null is described without the try
    // block.
    if (!error) {
        facts.type = facts.text = "null";
        return facts;
    }
    try {
        // Rethrowing is the portable way to see what an exception_ptr holds. In the handlers
        // typeid works on the caught reference and so names the most derived class, not the one in
        // the catch clause.
        std::rethrow_exception(error);
    } catch (const TessalyException& exception) {
        facts.family = familyOf(exception);
        facts.type = className(typeid(exception));
        facts.text = exception.toString();
        facts.ownStackTrace = exception.stackTrace();
        if (const auto* server = dynamic_cast<const ServerInternalErrorException*>(&exception)) {
            facts.serverErrorUrl = server->url();
        }
    } catch (const std::exception& exception) {
        facts.type = className(typeid(exception));
        facts.text = exception.what();
    } catch (...) {
        facts.type = facts.text = "unknown error";
    }
    return facts;
}

// Matches the domain itself and its subdomains. The dot is part of the test: with example.org,
// api.example.org matches and notexample.org does not. An empty domain matches nothing, so
// shouldSend then holds back each server error that has a URL.
bool isInDomain(const std::string& url, const std::string& domain)
{
    if (domain.empty()) return false;
    const std::string host = QUrl(QString::fromStdString(url)).host().toStdString();
    return host == domain || (host.size() > domain.size() && host.ends_with("." + domain));
}

// A known fault of the one-time password view's countdown ring, harmless and too frequent.
bool isKnownOutsideFault(const ErrorFacts& facts, const std::string& stackTrace)
{
    return facts.text.find("Null check operator used on a null value") != std::string::npos &&
           stackTrace.find("countdown_ring") != std::string::npos;
}

// The same error, raised in the same place and reported at the same level, is one fault however
// often it comes; its stack trace does not tell it apart.
std::string repeatKey(ReportLevel level, std::string_view context, const ErrorFacts& facts)
{
    return std::to_string(static_cast<int>(level)) + "\n" + std::string(context) + "\n" + facts.type + "\n" +
           facts.text;
}

// A failed log write only goes to Qt's warning output; reporting it through the reporter would
// lead back here.
void writeLocally(const std::string& line)
{
    try {
        LocalLogger::write(line);
    } catch (const std::exception& error) {
        qWarning("Cannot write the local log: %s", error.what());
    }
}

}  // namespace

SentryErrorReporter::SentryErrorReporter(ErrorReportingConfiguration configuration)
    : m_configuration(std::move(configuration))
{
    m_localOnlyFilters.push_back(
        [](const std::exception_ptr& error) { return isPlatformChannelError(error, "Clipboard error"); });
}

std::string SentryErrorReporter::levelMark(ReportLevel level)
{
    switch (level) {
    case ReportLevel::fatal: return "\xE2\x9D\x8C \xE2\x98\xA0\xEF\xB8\x8F";
    case ReportLevel::error: return "\xE2\x9D\x8C";
    case ReportLevel::warning: return "\xE2\x9A\xA0\xEF\xB8\x8F";
    case ReportLevel::info:
    case ReportLevel::debug: return "";
    }
    return "";
}

QCoro::Task<> SentryErrorReporter::initialize(std::string flavour, AppRunner appRunner,
                                              std::string release, std::string platformName)
{
    if (flavour == "dev" || flavour == "staging") {
        appRunner();
        co_return;
    }
    const std::optional<SentryDsn> dsn = SentryDsn::parse(m_configuration.dsn);
    // Without a usable DSN no client is created and enabled() stays false, so reports are still
    // written locally. An empty DSN is a normal setup and gets no log line, unlike a malformed
    // one.
    if (!dsn) {
        if (!m_configuration.dsn.empty()) {
            writeLocally("Error reporting stays local: TESSALY_SENTRY_DSN is not a valid DSN");
        }
        appRunner();
        co_return;
    }
    std::shared_ptr<ErrorReportTransport> transport;
    std::function<QCoro::Task<std::string>()> loader;
    {
        // Both are copied so that the lock is not held across the co_await below; the local loader
        // also keeps its captures alive until the load ends.
        const std::lock_guard lock(m_mutex);
        transport = m_transport ? m_transport : getPlatformErrorReporterClient();
        loader = m_deviceIdLoader;
    }
    // The environment joins platform and flavour: "windows" and "prod" give "windows-prod".
    m_client = std::make_shared<SentryClient>(
        SentryOptions{*dsn, std::move(release), platformName + "-" + flavour}, transport);
    auto loading = loader ? loader() : DeviceUUIDPersistor::get();
    const std::string deviceId = co_await loading;
    m_client->setUserId(deviceId);
    // Pairs with the acquire load in enabled(): a thread that reads true also sees m_client, which
    // is therefore used without the lock. Set any earlier, a report could meet a null client or go
    // out without its user.
    m_enabled.store(true, std::memory_order_release);
    appRunner();
}

void SentryErrorReporter::addLog(std::string_view text)
{
    // Counts that are due go first, so they stand above the new line.
    writeRepeatCounts();
    writeLocally("Log: " + std::string(text));
    if (enabled()) m_client->addBreadcrumb(std::string(text));
}

void SentryErrorReporter::reportException(std::exception_ptr error, std::string_view context,
                                          const boost::json::object& hints, ReportLevel level)
{
    std::optional<std::string> stackTrace = describe(error).ownStackTrace;
    // The string as first argument selects the other overload, which does the filtering, writing
    // and sending. The trace the exception brings along is preferred to the stack of this call.
    reportException(stackTrace ? std::move(*stackTrace) : currentStackTrace(1), context,
                    std::move(error), hints, level);
}

void SentryErrorReporter::reportException(std::string stackTrace, std::string_view context,
                                          std::exception_ptr error,
                                          const boost::json::object& hints, ReportLevel level)
{
    const ErrorFacts facts = describe(error);
    if (isKnownOutsideFault(facts, stackTrace)) return;
    const bool isUser = facts.family == Family::user;
    // Tested before admit, so an error dropped in the background opens no window and cannot hide
    // the same error once the app is in front again.
    if (!isUser && !isResumed()) return;
    // Must come before admit. If a fault came 3 more times and returns after 61 s, the log gets
    // "REPEATED 3 MORE TIMES" and then the full error; in the other order admit would retire the
    // old window and its count would wait for a later line.
    writeRepeatCounts();
    // A counted repeat ends here, so it is not sent either. The context is part of the key: the
    // same text from two places is two faults.
    if (!m_repeats.admit(repeatKey(level, context, facts), levelMark(level), facts.text)) return;
    switch (facts.family) {
    case Family::user:
        writeLocally(levelMark(level) + " USER ERROR: " + facts.text);
        break;
    case Family::programming:
        writeLocally(levelMark(level) + " PROGRAMMING ERROR: " + facts.text + "\n" + stackTrace);
        break;
    case Family::server:
        writeLocally(levelMark(level) + " SERVER ERROR: " + facts.text);
        break;
    case Family::framework:
        writeLocally(levelMark(level) + " FRAMEWORK ERROR: " + facts.text + "\n" + stackTrace);
        break;
    }
    if (!enabled() || !shouldSend(error, isUser, facts.serverErrorUrl)) return;
    // The trace is moved only now, because the log lines above still needed it. The context
    // travels as storyName, which buildEvent turns into a tag.
    m_client->captureException(
        {facts.type, facts.text, std::move(stackTrace), std::string(context), hints, level});
}

ErrorReporter::NavigationObserver SentryErrorReporter::navigatorObserver()
{
    // Captures this, so the observer must not be called after the reporter is gone. It checks
    // enabled() on each call, so one obtained before initialize finishes starts recording once
    // remote reporting runs.
    return [this](const std::string& previousPage, const std::string& page) {
        if (enabled()) m_client->addNavigationBreadcrumb(previousPage, page);
    };
}

void SentryErrorReporter::setRepeatClockForTesting(RepeatedFaults::Clock clock)
{
    m_repeats.setClockForTesting(std::move(clock));
}

void SentryErrorReporter::writeRepeatCounts()
{
    // The lines come back by value with the counter's lock already released, so slow file writes
    // do not block other threads in admit.
    for (const std::string& line : m_repeats.takeEndedCounts()) writeLocally(line);
}

void SentryErrorReporter::setLifecycleResumedProvider(std::function<bool()> isResumed)
{
    const std::lock_guard lock(m_mutex);
    m_isResumed = std::move(isResumed);
}

void SentryErrorReporter::setDeviceIdLoader(std::function<QCoro::Task<std::string>()> loader)
{
    const std::lock_guard lock(m_mutex);
    m_deviceIdLoader = std::move(loader);
}

void SentryErrorReporter::setTransport(std::shared_ptr<ErrorReportTransport> transport)
{
    const std::lock_guard lock(m_mutex);
    m_transport = std::move(transport);
}

void SentryErrorReporter::addLocalOnlyFilter(std::function<bool(const std::exception_ptr&)> filter)
{
    const std::lock_guard lock(m_mutex);
    m_localOnlyFilters.push_back(std::move(filter));
}

bool SentryErrorReporter::isResumed() const
{
    std::function<bool()> isResumed;
    {
        const std::lock_guard lock(m_mutex);
        // Copied and called outside the lock, so the provider may itself use methods that take
        // m_mutex.
        isResumed = m_isResumed;
    }
    return !isResumed || isResumed();
}

// Settles what the arguments alone can decide before it takes the lock. An empty serverErrorUrl,
// as errors other than server failures have, skips the domain test.
bool SentryErrorReporter::shouldSend(const std::exception_ptr& error, bool isUser,
                                     const std::string& serverErrorUrl) const
{
    if (isUser) return false;
    // Internal errors of organisation and partner servers are theirs to look into.
    if (!serverErrorUrl.empty() && !isInDomain(serverErrorUrl, m_configuration.productServerDomain)) {
        return false;
    }
    // Held while the filters run, and the mutex is not recursive: a filter must not call a method
    // that takes it, such as addLocalOnlyFilter.
    const std::lock_guard lock(m_mutex);
    for (const auto& filter : m_localOnlyFilters) {
        if (filter(error)) return false;
    }
    return true;
}

QCoro::Task<std::shared_ptr<SentryErrorReporter>> initializeErrorReporter(
    ErrorReporter::AppRunner appRunner, ErrorReportingConfiguration configuration,
    std::function<QCoro::Task<std::string>()> loadDeviceId)
{
    auto reporter = std::make_shared<SentryErrorReporter>(std::move(configuration));
    // Has to precede initialize, which copies the loader once.
    if (loadDeviceId) reporter->setDeviceIdLoader(std::move(loadDeviceId));
    // Registered before initialize, so that errors raised while the device identifier loads
    // already reach the local log.
    setErrorReporter(reporter);
    const std::string release = removeSuffixFromVersion(getAppVersionWithBuildNumber());
    // This build always runs the production flavour; the platform name is the app's own.
    auto initializing = reporter->initialize("prod", std::move(appRunner), release, "windows");
    // The shared pointer in this coroutine's frame keeps the reporter alive while initialize is
    // suspended, as that method requires.
    co_await initializing;
    co_return reporter;
}

}  // namespace tessaly
