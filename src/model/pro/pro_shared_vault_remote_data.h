#pragma once

#include <cstdint>
#include <string>

#include <boost/json/object.hpp>

#include "model/pro/access_level.h"

namespace tessaly {

// One professional shared vault as the organisation server holds it.
struct ProSharedVaultRemoteData {
    // The number in the "sv" prefix of its elements.
    std::int64_t id = 0;
    // "-" for a shared vault made for one element.
    std::string name;
    AccessLevel accessLevel = AccessLevel::BlindAccess;
    // The content JSON encrypted with the shared vault's secret key.
    std::string encryptedData;
    // The shared vault's secret key sealed to the user's sharing public key.
    std::string encryptedKey;
    // The server's version mark: only ever compared, never parsed.
    std::string lastUpdatedAt;

    // A missing, null or mistyped required key raises JsonReadError; the level never fails.
    static ProSharedVaultRemoteData fromJson(const boost::json::object& object);
    // {"id", "name", "accessLevel", "encryptedData", "encryptedKey", "lastUpdatedAt"}.
    boost::json::object toJson() const;

    friend bool operator==(const ProSharedVaultRemoteData&,
                           const ProSharedVaultRemoteData&) = default;
};

// One recipient of a professional shared vault, as the recipient list lists it.
struct ProSharedVaultRecipientWithEmail {
    // The recipient's user identifier on the organisation server.
    std::int64_t id = 0;
    std::string email;
    AccessLevel accessLevel = AccessLevel::BlindAccess;

    static ProSharedVaultRecipientWithEmail fromMap(const boost::json::object& object);

    friend bool operator==(const ProSharedVaultRecipientWithEmail&,
                           const ProSharedVaultRecipientWithEmail&) = default;
};

// A colleague found by e-mail address, to whom a shared vault key is sealed.
struct ProSharedVaultRecipientWithPublicKey {
    std::int64_t id = 0;
    // Base64 box public key.
    std::string publicKey;

    static ProSharedVaultRecipientWithPublicKey fromMap(const boost::json::object& object);

    friend bool operator==(const ProSharedVaultRecipientWithPublicKey&,
                           const ProSharedVaultRecipientWithPublicKey&) = default;
};

}  // namespace tessaly
