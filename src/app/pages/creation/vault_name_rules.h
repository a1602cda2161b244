#pragma once

#include <optional>

#include <QString>

namespace tessaly {

// The personal vault name validator: required, then not the exact name of another personal
// vault of this device (names are taken as typed, never trimmed).
std::optional<QString> vaultNameValidator(const QString& name);

// "Name "<name>" is already used."
QString vaultNameTakenText(const QString& name);
// "Vault <name> created"
QString vaultCreatedText(const QString& name);

}  // namespace tessaly
