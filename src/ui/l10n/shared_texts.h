#pragma once

#include <QString>

namespace tessaly {

// Texts that several screens build from data, in the loaded language.

// "Verifying " + name + "..."
QString proSetupBankVerification(const QString& name);

}  // namespace tessaly
