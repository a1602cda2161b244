#pragma once

#include <optional>
#include <string>

#include "model/exceptions/tessaly_exception.h"

// Server answers, transport failures and one-time transfers.

namespace tessaly {

struct TessalyApiResponse;

TESSALY_PLAIN_EXCEPTION(TimeOutAPIException, UserException);
TESSALY_PLAIN_EXCEPTION(ForbiddenOperationWhenOffline, UserException);
TESSALY_PLAIN_EXCEPTION(OutdatedDataException, UserException);
TESSALY_PLAIN_EXCEPTION(PhysicalTransferBadId, UserException);
TESSALY_PLAIN_EXCEPTION(PhysicalTransferExpired, UserException);
TESSALY_PLAIN_EXCEPTION(PhysicalTransferAlreadyConsumed, UserException);
TESSALY_PLAIN_EXCEPTION(PhysicalTransferBadCode, UserException);
// Another device joined the vault under the same device index first.
TESSALY_PLAIN_EXCEPTION(DeviceIndexTakenException, UserException);
TESSALY_PLAIN_EXCEPTION(ProServerNotFoundException, ProgrammingError);
TESSALY_PLAIN_EXCEPTION(IncompleteServerUpdateException, ProgrammingError);

// The native HTTP request reported no success.
class HttpTransportException final : public UserException {
public:
    HttpTransportException(std::string method, std::string uri, std::string error);

    const std::string& method() const noexcept { return m_method; }
    const std::string& uri() const noexcept { return m_uri; }
    const std::string& error() const noexcept { return m_error; }

private:
    std::string m_method;
    std::string m_uri;
    std::string m_error;
};

// An answer no rule of the client covers. The fields keep the whole body; the text holds only a
// masked excerpt of it, since it reaches logs and error reports.
class UnexpectedApiResult final : public ProgrammingError {
public:
    UnexpectedApiResult(std::string url, int statusCode, std::string reasonPhrase, std::string body,
                        std::optional<std::string> detail = std::nullopt);

    static UnexpectedApiResult fromResponse(const TessalyApiResponse& response,
                                            std::optional<std::string> detail = std::nullopt);

    const std::string& url() const noexcept { return m_url; }
    int statusCode() const noexcept { return m_statusCode; }
    const std::string& reasonPhrase() const noexcept { return m_reasonPhrase; }
    const std::string& body() const noexcept { return m_body; }
    const std::optional<std::string>& detail() const noexcept { return m_detail; }

private:
    std::string m_url;
    int m_statusCode;
    std::string m_reasonPhrase;
    std::string m_body;
    std::optional<std::string> m_detail;
};

// A status above 499, or an HTML page where JSON was expected. Same excerpt rule as above.
class ServerInternalErrorException final : public ProgrammingError {
public:
    ServerInternalErrorException(int statusCode, std::string body, std::string url);

    int statusCode() const noexcept { return m_statusCode; }
    const std::string& body() const noexcept { return m_body; }
    const std::string& url() const noexcept { return m_url; }

private:
    int m_statusCode;
    std::string m_body;
    std::string m_url;
};

}  // namespace tessaly
