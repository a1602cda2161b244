#pragma once

#include <string>

namespace tessaly {

// Deployment values of error reporting.
struct ErrorReportingConfiguration {
    // The reporting project's DSN; empty: reports stay local. TESSALY_SENTRY_DSN.
    std::string dsn;
    // The product server's domain: internal errors of other servers are not sent. The host of
    // TESSALY_PERSONAL_SERVER_URL; empty: no server's internal errors are sent.
    std::string productServerDomain;

    static ErrorReportingConfiguration fromEnvironment();
};

}  // namespace tessaly
