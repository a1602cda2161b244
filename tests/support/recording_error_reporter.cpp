/*
 * Turns each reported error into a stored record with its text already extracted, and hands such a
 * recorder to setErrorReporter for the length of a scope.
 */
#include "support/recording_error_reporter.h"

namespace tessaly::testing {

void RecordingErrorReporter::addLog(std::string_view text) { logs.emplace_back(text); }

void RecordingErrorReporter::reportException(std::exception_ptr error, std::string_view context,
                                             const boost::json::object& hints, ReportLevel level)
{
    // Stays as it is for a null pointer and for a thrown value not derived from std::exception,
    // such as an int.
    std::string message = "unknown error";
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    reports.push_back({std::string(context), message, error, hints, level});
}

ScopedRecordingReporter::ScopedRecordingReporter()
    : m_reporter(std::make_shared<RecordingErrorReporter>())
{
    setErrorReporter(m_reporter);
}

ScopedRecordingReporter::~ScopedRecordingReporter() { setErrorReporter(nullptr); }

}  // namespace tessaly::testing
