/*
 * Passes a link to the desktop's handler only after a strict parse and a check of its scheme and
 * host.
 */
#include "ui/widgets/misc/web_link.h"

#include <QDesktopServices>
#include <QUrl>

namespace tessaly {

bool isOpenableWebLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool openWebLink(const QString& link)
{
    if (!isOpenableWebLink(link)) return false;
    // Trimmed and parsed exactly as in the check, so what opens is what was checked.
    return QDesktopServices::openUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}

}  // namespace tessaly
