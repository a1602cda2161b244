/*
 * Builds a translated progress text around a name given by the caller.
 */
#include "ui/l10n/shared_texts.h"

#include <QCoreApplication>

namespace tessaly {

QString proSetupBankVerification(const QString& name)
{
    return QCoreApplication::translate("SharedTexts", "Verifying %1...").arg(name);
}

}  // namespace tessaly
