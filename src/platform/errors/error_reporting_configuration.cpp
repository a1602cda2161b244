#include "platform/errors/error_reporting_configuration.h"

#include <QUrl>
#include <QtGlobal>

namespace tessaly {

ErrorReportingConfiguration ErrorReportingConfiguration::fromEnvironment()
{
    ErrorReportingConfiguration configuration;
    configuration.dsn = qEnvironmentVariable("TESSALY_SENTRY_DSN").trimmed().toStdString();
    const QUrl server(qEnvironmentVariable("TESSALY_PERSONAL_SERVER_URL").trimmed());
    configuration.productServerDomain = server.host().toStdString();
    return configuration;
}

}  // namespace tessaly
