#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error_report_transport.h"
#include "platform/errors/error_reporter.h"
#include "platform/errors/error_reporting_configuration.h"
#include "platform/errors/repeated_faults.h"
#include "platform/errors/sentry_client.h"

namespace tessaly {

// The error reporter. Local lines: breadcrumbs as "Log: " + text; errors as the level's mark
// followed by " USER ERROR: " + text (UserException), " SERVER ERROR: " + text (a server's own
// failure, ServerInternalErrorException), " PROGRAMMING ERROR: " + text + "\n" + stack trace (any
// other ProgrammingError) or " FRAMEWORK ERROR: " + text + "\n" + stack trace (any other error).
// While the app is not in the foreground only user errors are written. Once remote reporting runs
// (`enabled`), breadcrumbs and errors also go to the reporting service, except user errors,
// internal errors of servers other than the product's, and errors a local-only filter matches.
// An error reported again within a minute of its first report is neither written nor sent, only
// counted; the count is written with the reporter's next line after that minute.
class SentryErrorReporter final : public ErrorReporter {
public:
    explicit SentryErrorReporter(
        ErrorReportingConfiguration configuration = ErrorReportingConfiguration::fromEnvironment());

    bool enabled() const { return m_enabled.load(std::memory_order_acquire); }

    // "dev" and "staging": only runs the app runner. Otherwise, with a valid DSN configured:
    // starts the client (release, environment platformName + "-" + flavour), loads the device
    // identifier as the reports' user, sets `enabled`, then runs the app runner. The reporter
    // must outlive the returned task.
    QCoro::Task<> initialize(std::string flavour, AppRunner appRunner, std::string release,
                             std::string platformName) override;

    void addLog(std::string_view text) override;
    void reportException(std::exception_ptr error, std::string_view context,
                         const boost::json::object& hints = {},
                         ReportLevel level = ReportLevel::error) override;
    void reportException(std::string stackTrace, std::string_view context,
                         std::exception_ptr error, const boost::json::object& hints = {},
                         ReportLevel level = ReportLevel::error) override;
    NavigationObserver navigatorObserver() override;

    // Whether the app is in the foreground (resumed); set by the app shell. Without it the app
    // counts as resumed.
    void setLifecycleResumedProvider(std::function<bool()> isResumed);
    // Loads the device identifier for initialize; by default DeviceUUIDPersistor::get.
    void setDeviceIdLoader(std::function<QCoro::Task<std::string>()> loader);
    // The client's transport; by default getPlatformErrorReporterClient().
    void setTransport(std::shared_ptr<ErrorReportTransport> transport);
    // Errors the predicate holds for are written locally but never sent: for the layers that
    // raise socket, TLS and HTTP protocol failures. A platform channel error "Clipboard error" is
    // always local.
    void addLocalOnlyFilter(std::function<bool(const std::exception_ptr&)> filter);

    // The mark put in front of a local error line: fatal "❌ ☠️", error "❌", warning "⚠️",
    // nothing for info and debug.
    static std::string levelMark(ReportLevel level);

    // Tests only: the clock the minute of repeated errors is measured on.
    void setRepeatClockForTesting(RepeatedFaults::Clock clock);

private:
    bool isResumed() const;
    void writeRepeatCounts();
    bool shouldSend(const std::exception_ptr& error, bool isUser,
                    const std::string& serverErrorUrl) const;

    ErrorReportingConfiguration m_configuration;
    std::atomic<bool> m_enabled{false};
    std::shared_ptr<SentryClient> m_client;  // set once, before `enabled`
    mutable std::mutex m_mutex;
    std::function<bool()> m_isResumed;
    std::function<QCoro::Task<std::string>()> m_deviceIdLoader;
    std::shared_ptr<ErrorReportTransport> m_transport;
    std::vector<std::function<bool(const std::exception_ptr&)>> m_localOnlyFilters;
    RepeatedFaults m_repeats;
};

// Start-up: creates a SentryErrorReporter, registers it as the app's reporter, and initialises
// it with the production flavour, the release (the leading digits.digits.digits of the version
// with build number), the platform name and the app runner. `loadDeviceId` defaults to
// DeviceUUIDPersistor::get.
QCoro::Task<std::shared_ptr<SentryErrorReporter>> initializeErrorReporter(
    ErrorReporter::AppRunner appRunner,
    ErrorReportingConfiguration configuration = ErrorReportingConfiguration::fromEnvironment(),
    std::function<QCoro::Task<std::string>()> loadDeviceId = {});

}  // namespace tessaly
