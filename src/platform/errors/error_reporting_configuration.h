#pragma once

#include <string>

namespace tessaly {

// Deployment values of error reporting.
struct ErrorReportingConfiguration {
    // The reporting project's DSN; empty: reports stay local. TESSALY_SENTRY_DSN.
    std::string dsn;
    // The product server's domain: internal errors of other servers are not sent. The host of
    // the personal server's base URL (personalServerBaseUrl).
    std::string productServerDomain;

    static ErrorReportingConfiguration fromEnvironment();
};

}  // namespace tessaly
