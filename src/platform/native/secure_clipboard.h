#pragma once

#include <string>

#include <qcorotask.h>

namespace tessaly {

// Puts texts on the clipboard, secrets through the plug-in.
class SecureClipboard {
public:
    SecureClipboard() = delete;

    static constexpr int kSecondsToLive = 45;

    // A sensitive text goes to TessalyPlatform::copySensitiveDataToClipboard, kept out of
    // clipboard history, and cleared after 45 seconds when useSecureClipboard (the vault's
    // "SHOULD_USE_SECURE_CLIPBOARD") is on, never cleared (0 seconds) otherwise. Any other text
    // goes on the ordinary clipboard, through the desktop (nowhere without one).
    static QCoro::Task<> set(std::string text, bool isSensitive, bool useSecureClipboard);
};

}  // namespace tessaly
