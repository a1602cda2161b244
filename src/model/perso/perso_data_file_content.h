#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The personal vault data file: two lines joined by one line feed, no final line feed.
struct PersoDataFileContent {
    // The vault content's JSON text, encrypted with the master password (password-encrypted
    // text format).
    std::string encryptedContent;
    // The master password, encrypted with the vault's latest password-backup key (secret-key
    // format).
    std::string encryptedMasterPasswordBackup;

    // Line 1, "\n", line 2.
    std::string toString() const&;
    // The same in line 1's own buffer: a vault's file is joined without a copy.
    std::string toString() &&;

    // Exactly one line feed is required, else StateError "Pattern matching error". Neither line
    // is trimmed: a carriage return before the line feed stays at the end of line 1.
    static PersoDataFileContent fromString(std::string_view text);
    // The same, keeping the text's own buffer for line 1: a vault's file is split without a copy.
    static PersoDataFileContent split(std::string text);

    friend bool operator==(const PersoDataFileContent&, const PersoDataFileContent&) = default;
};

}  // namespace tessaly
