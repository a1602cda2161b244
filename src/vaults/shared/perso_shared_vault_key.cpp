/*
 * Filters the Base64 text of a key, decodes it into guarded memory and wipes the filtered copy.
 */
#include "vaults/shared/perso_shared_vault_key.h"

#include <string>

#include "vaults/perso/remote_events.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

GuardedBytes persoSharedVaultKey(std::string_view secretKeyBase64)
{
    std::string kept;
    // Room for the whole text up front: a string growing would leave pieces of the key in freed
    // memory.
    kept.reserve(secretKeyBase64.size());
    for (const char c : secretKeyBase64) {
        const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '/' || c == '+' || c == '=';
        if (inAlphabet) kept.push_back(c);
    }
    GuardedBytes key = guardedSecretKey(kept);
    sodiumWipe(kept);
    return key;
}

}  // namespace tessaly
