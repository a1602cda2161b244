#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Sensitive copies: kept out of the clipboard history and, with a lifetime, removed again once it
// has passed if the clipboard still shows them. Everything here runs on the GUI thread, where the
// clipboard lives.
//
// One text awaits its clearing for the whole process (g_pendingClipboardText), with the moment the
// lifetime of its copy ends. A later copy replaces it, and its own lifetime decides: a timer of an
// earlier copy that fires first does not clear the later one.
namespace tessaly::plugin {

// Puts the text on the clipboard out of the history and, when secondsToLive is above 0, starts
// its timed clearing. False when the clipboard refused the text (the clearing still starts) or
// failed (nothing starts).
bool CopySensitiveText(std::string_view text, std::int32_t secondsToLive);

// Records the text as pending with its deadline and arms a timer for it.
void ClearClipboardLater(std::string text, std::int32_t seconds);

// Once the pending text's lifetime has passed: clears the clipboard when it shows exactly that
// text, and forgets the text either way. A clipboard without text, or one that cannot be read, is
// left alone and the text stays pending.
void ClearClipboardIfUnchanged();

// The text awaiting its clearing, if any.
std::optional<std::string> PendingClipboardText();

}  // namespace tessaly::plugin
