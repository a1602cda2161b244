#pragma once

class QWidget;

namespace tessaly {

// The search footer of the credential list over the shared search text: typing sets it after the
// debounce, "Clear" shows while a text or a credential filter is in force.
QWidget* credentialSearchFooter(QWidget* parent = nullptr);

}  // namespace tessaly
