/*
 * Checks the name of a personal vault and words the messages about it, sharing the taken-name text
 * between the validator and the recovery flow so that both refusals read alike.
 */
#include "app/pages/creation/vault_name_rules.h"

#include <QCoreApplication>

#include "state/vaults/vault_list_orchestrator.h"

namespace tessaly {

std::optional<QString> vaultNameValidator(const QString& name)
{
    if (name.isEmpty()) return QCoreApplication::translate("vaultNameValidator", "This field is required");
    // Only a zero-length name counts as missing; a single space reaches this lookup as typed.
    if (vaultListOrchestrator().isVaultNameTaken(name.toStdString())) return vaultNameTakenText(name);
    return std::nullopt;
}

QString vaultNameTakenText(const QString& name)
{
    return QCoreApplication::translate("vaultNameValidator", "Name \"%1\" is already used.").arg(name);
}

QString vaultCreatedText(const QString& name)
{
    return QCoreApplication::translate("vaultNameValidator", "Vault %1 created").arg(name);
}

}  // namespace tessaly
