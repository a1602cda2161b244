#pragma once

#include <QString>

namespace tessaly {

// Whether a link that came from a server may be opened: an absolute http or https address with
// a host. Anything else (file:, javascript:, the app's own scheme, custom handlers) is refused.
bool isOpenableWebLink(const QString& link);

// Opens the link in the external browser after that check; false when refused or not opened.
bool openWebLink(const QString& link);

}  // namespace tessaly
