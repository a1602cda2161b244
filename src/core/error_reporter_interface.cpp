/*
 * Keeps the process's one reporter in a function-local static that starts out as a discarding
 * object, so errorReporter() always has something to dereference.
 */
#include "core/error_reporter_interface.h"


namespace tessaly {
namespace {

class DiscardingReporter final : public ErrorReporterInterface {
public:
    void addLog(std::string_view) override {}
    void reportException(std::exception_ptr, std::string_view, const boost::json::object&,
                         ReportLevel) override
    {
    }
};

std::shared_ptr<ErrorReporterInterface>& installed()
{
    static std::shared_ptr<ErrorReporterInterface> reporter = std::make_shared<DiscardingReporter>();
    return reporter;
}

}  // namespace

ErrorReporterInterface& errorReporter() { return *installed(); }

void setErrorReporter(std::shared_ptr<ErrorReporterInterface> reporter)
{
    // Null puts a discarding reporter back, which keeps the pointer non-null.
    installed() = reporter ? std::move(reporter) : std::make_shared<DiscardingReporter>();
}

}  // namespace tessaly
