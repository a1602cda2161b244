#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/error_reporter_interface.h"

namespace tessaly::testing {

// Keeps what was reported so tests can check it; install with ScopedRecordingReporter.
class RecordingErrorReporter : public ErrorReporterInterface {
public:
    struct Report {
        std::string context;
        std::string message;  // what() of the error, or "unknown error"
        std::exception_ptr error;
        boost::json::object hints;
        ReportLevel level;
    };

    void addLog(std::string_view text) override;
    void reportException(std::exception_ptr error, std::string_view context,
                         const boost::json::object& hints, ReportLevel level) override;

    std::vector<std::string> logs;
    std::vector<Report> reports;
};

// Installs a fresh recording reporter for the lifetime of the object.
class ScopedRecordingReporter {
public:
    ScopedRecordingReporter();
    ~ScopedRecordingReporter();
    RecordingErrorReporter& operator*() { return *m_reporter; }
    RecordingErrorReporter* operator->() { return m_reporter.get(); }

private:
    std::shared_ptr<RecordingErrorReporter> m_reporter;
};

}  // namespace tessaly::testing
