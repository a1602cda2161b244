/*
 * Encrypts events to text and reads them back under one guarded key; a bad crypto format, failed
 * decryption or unparsable JSON gives nullopt.
 */
#include "vaults/perso/remote_events.h"

#include <boost/json/value.hpp>
#include <boost/json/serialize.hpp>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

GuardedBytes guardedSecretKey(std::string_view keyBase64)
{
    Bytes raw = base64Decode(keyBase64);
    GuardedBytes key(raw);
    // Must follow the key's construction, because the wipe also empties raw.
    sodiumWipe(raw);
    key.makeReadOnly();
    return key;
}

std::string encryptEvent(const TessalyEvent& event, const GuardedBytes& key)
{
    // The serialized temporary is wiped as plain takes it, and plain wipes its own copy even if
    // encryption throws.
    const SecretText plain(boost::json::serialize(event.toJsonSafe()));
    return TessalyCryptographyV2::encryptWithSecretKey(plain.text(), key);
}

std::optional<TessalyEvent> readRemoteEvent(std::string_view encryptedData, const GuardedBytes& key)
{
    DecryptionResult opened;
    try {
        opened = TessalyCryptographyV2::decryptWithSecretKey(encryptedData, key);
    } catch (const BadCryptoFormatException&) {
        return std::nullopt;
    }
    if (!opened.value) return std::nullopt;
    // Through the app's reader: one bad string or number of a peer must not cost the event.
    std::optional<boost::json::value> json;
    try {
        json = json::parse(*opened.value);
    } catch (const FormatException&) {
    }
    // Reached after a failed parse too, since the catch above doesn't return; returning there
    // would leave the decrypted text unwiped.
    sodiumWipe(*opened.value);
    if (!json || !json->is_object()) return std::nullopt;
    return TessalyEvent::fromJsonSafe(json->as_object());
}

}  // namespace tessaly
