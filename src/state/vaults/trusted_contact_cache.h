#pragma once

#include <optional>
#include <string>

namespace tessaly {

// The personal orchestrator's record of one trusted contact, rebuilt from the vault's events. It
// holds the relationship's secret key: it has no text form.
struct TrustedContactCache {
    std::string contactRelationshipID;
    std::string name;
    // The relationship's 32-byte secret-box key, standard Base64.
    std::string secretKey;
    // Known once the contact accepted.
    std::optional<std::string> contactVaultId;
    bool hasMyDataBackup = false;
    bool hasMyPasswordBackup = false;

    friend bool operator==(const TrustedContactCache&, const TrustedContactCache&) = default;
};

}  // namespace tessaly
