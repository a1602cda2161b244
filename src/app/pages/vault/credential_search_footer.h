#pragma once

#include <QList>

class QWidget;

namespace tessaly {

// The search footer of the credential list over the shared search text: typing sets it after the
// debounce, "Clear" shows while a text or a credential filter is in force. The trailing buttons
// and the add menu stand inside its band.
QWidget* credentialSearchFooter(QWidget* parent = nullptr, QList<QWidget*> trailingButtons = {},
                                QWidget* addMenu = nullptr);

}  // namespace tessaly
