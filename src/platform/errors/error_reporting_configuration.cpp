/*
 * Reads the DSN from the process environment, trimmed so that a value of blanks counts as unset,
 * and keeps only the host, without scheme, port or path, of the personal server's base URL.
 */
#include "platform/errors/error_reporting_configuration.h"

#include <QUrl>
#include <QtGlobal>

#include "platform/api/personal/personal_server_url.h"

namespace tessaly {

ErrorReportingConfiguration ErrorReportingConfiguration::fromEnvironment()
{
    ErrorReportingConfiguration configuration;
    configuration.dsn = qEnvironmentVariable("TESSALY_SENTRY_DSN").trimmed().toStdString();
    const QUrl server(QString::fromStdString(personalServerBaseUrl()));
    configuration.productServerDomain = server.host().toStdString();
    return configuration;
}

}  // namespace tessaly
