#pragma once

#include <string>
#include <utility>
#include <vector>

#include <qcorotask.h>

#include "core/base64.h"

namespace tessaly {

// One request of the error-reporting client.
struct ErrorReportRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
};

struct ErrorReportResponse {
    int statusCode = 0;
    Bytes body;
};

// How the error-reporting client reaches its service. A failure raises; the client drops the
// report and never retries.
class ErrorReportTransport {
public:
    virtual ~ErrorReportTransport() = default;
    virtual QCoro::Task<ErrorReportResponse> send(ErrorReportRequest request) = 0;
};

}  // namespace tessaly
