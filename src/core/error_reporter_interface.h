#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace tessaly {

enum class ReportLevel { debug, info, warning, error, fatal };

// What code below the platform layer needs of the app's error reporter. Reporting never throws
// and never makes its caller wait.
class ErrorReporterInterface {
public:
    virtual ~ErrorReporterInterface() = default;

    // A breadcrumb, also written to the local log.
    virtual void addLog(std::string_view text) = 0;

    // A caught failure with the context that names where it happened.
    virtual void reportException(std::exception_ptr error, std::string_view context,
                                 const boost::json::object& hints = {},
                                 ReportLevel level = ReportLevel::error) = 0;
};

// The app's single reporter. Until one is installed, reports go nowhere.
ErrorReporterInterface& errorReporter();
void setErrorReporter(std::shared_ptr<ErrorReporterInterface> reporter);

}  // namespace tessaly
