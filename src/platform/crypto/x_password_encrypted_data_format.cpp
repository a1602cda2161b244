/*
 * Tells which password format a text uses from its leading characters, compared case-sensitively.
 */
#include "platform/crypto/x_password_encrypted_data_format.h"

#include "core/unimplemented_error.h"

namespace tessaly {

PasswordEncryptedDataFormat XPasswordEncryptedDataFormat::fromString(std::string_view text)
{
    // Whatever follows the prefix is ignored: "formatP002-abc" gives deprecatedP002.
    if (text.starts_with("formatP002")) return PasswordEncryptedDataFormat::deprecatedP002;
    if (text.starts_with("formatP003")) return PasswordEncryptedDataFormat::p003;
    throw UnimplementedError("Unknown format in XPasswordEncryptionDataFormat.fromString");
}

}  // namespace tessaly
