/*
 * Works out the store identifier from the environment, read anew on each call, and builds the page
 * address from it.
 */
#include "platform/native/store_page.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>

namespace tessaly {

std::string storeProductId()
{
    const QString configured = qEnvironmentVariable("TESSALY_STORE_PRODUCT_ID").trimmed();
    return configured.isEmpty() ? std::string("9ntessalyapp") : configured.toStdString();
}

std::string storePageUrl()
{
    // Encoding keeps the identifier within one segment: "a/b" becomes "a%2Fb".
    const QByteArray segment = QUrl::toPercentEncoding(QString::fromStdString(storeProductId()));
    return "https://apps.microsoft.com/detail/" + segment.toStdString();
}

}  // namespace tessaly
