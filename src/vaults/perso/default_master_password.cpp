/*
 * Resolves the default master password anew at each call, looking at the environment before the
 * compiled text.
 */
#include "vaults/perso/default_master_password.h"

#include <cstdlib>

namespace tessaly {

std::string defaultMasterPassword()
{
    const char* configured = std::getenv("TESSALY_DEFAULT_VAULT_PASSWORD");
    if (configured != nullptr && configured[0] != '\0') return configured;
    return std::string(kCompiledDefaultMasterPassword);
}

}  // namespace tessaly
