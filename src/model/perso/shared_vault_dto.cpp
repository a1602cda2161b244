/*
 * Makes changed copies of a shared vault's view and renders one as text, leaving the object it is
 * called on as it was.
 */
#include "model/perso/shared_vault_dto.h"

namespace tessaly {

SharedVaultDTO SharedVaultDTO::copyWith(
    std::optional<std::string> newName,
    std::optional<std::vector<PersoSharedVaultRecipient>> newRecipients,
    const std::function<std::optional<DateTime>()>& newDeletedAt) const
{
    // For the date the test is on the function, not on its result: no provider keeps the old date,
    // while a provider that returns nullopt clears it.
    return {
        newName ? std::move(*newName) : name,
        newRecipients ? std::move(*newRecipients) : recipients,
        newDeletedAt ? newDeletedAt() : deletedAt,
    };
}

std::string SharedVaultDTO::toString() const
{
    // Recipients have no text of their own.
    std::string text = "SharedVaultDTO(name: " + name + ", recipients: [";
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        text += i == 0 ? "" : ", ";
        text += "Instance of 'PersoSharedVaultRecipient'";
    }
    text += "], deletedAt: ";
    text += deletedAt ? deletedAt->toString() : std::string("null");
    return text + ")";
}

}  // namespace tessaly
