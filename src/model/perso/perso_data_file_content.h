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
    // The same two lines where they lie in the text: a vault's file is split without a copy.
    struct Lines {
        std::string_view encryptedContent;
        std::string_view encryptedMasterPasswordBackup;
    };
    static Lines linesOf(std::string_view text);

    friend bool operator==(const PersoDataFileContent&, const PersoDataFileContent&) = default;
};

}  // namespace tessaly
