#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <qcorotask.h>

#include "core/error_reporter_interface.h"

namespace tessaly {

// The app's error reporter: breadcrumbs (addLog) and caught errors (reportException) go to the
// local log and, once remote reporting runs, to the error-reporting service. Registered once at
// start-up with setErrorReporter; every call is safe from any thread and never throws.
class ErrorReporter : public ErrorReporterInterface {
public:
    using AppRunner = std::function<void()>;
    // Called by the app's navigation on every page change.
    using NavigationObserver = std::function<void(const std::string& previousPage,
                                                  const std::string& page)>;

    // Starts remote reporting (when the flavour and the configuration allow it), then runs the
    // app runner.
    virtual QCoro::Task<> initialize(std::string flavour, AppRunner appRunner, std::string release,
                                     std::string platformName) = 0;

    using ErrorReporterInterface::reportException;
    // A caught error with the stack trace of where it was raised or caught. The overload without
    // a stack trace takes the one the error carries, or the caller's.
    virtual void reportException(std::string stackTrace, std::string_view context,
                                 std::exception_ptr error, const boost::json::object& hints = {},
                                 ReportLevel level = ReportLevel::error) = 0;

    // Turns page changes into breadcrumbs.
    virtual NavigationObserver navigatorObserver() = 0;
};

// The registered reporter when it is an ErrorReporter, else nullptr.
ErrorReporter* registeredErrorReporter();

// Leaves a breadcrumb through the registered reporter.
void addLog(std::string_view text);

}  // namespace tessaly
