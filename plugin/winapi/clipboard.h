#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/winapi/replaceable.h"

// Stands in for the Windows Runtime Clipboard over Qt's clipboard. Qt's clipboard belongs to the
// GUI thread: every call is made there.
namespace tessaly::winapi {

struct ClipboardContentOptions {
    bool IsAllowedInHistory = true;
    bool IsRoamable = true;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts the text on the clipboard; false when the clipboard refused it.
    virtual bool SetContentWithOptions(std::string_view text, const ClipboardContentOptions& options) = 0;
    // The clipboard's text as UTF-16 code units; nothing when it holds no text. Raises
    // HResultError when it cannot be read.
    virtual std::optional<std::u16string> GetText() = 0;
    virtual void Clear() = 0;
};

// The clipboard of the running QGuiApplication. Content kept out of the history carries the
// MIME entry "x-kde-passwordManagerHint" = "secret", which desktop clipboard managers honour by
// not recording it; roaming does not exist here.
class QtClipboard : public Clipboard {
public:
    bool SetContentWithOptions(std::string_view text, const ClipboardContentOptions& options) override;
    std::optional<std::u16string> GetText() override;
    void Clear() override;
};

// The clipboard in use: the Qt one unless a test installed another.
Replaceable<Clipboard>& Clipboards();
using ScopedClipboard = ScopedReplacement<Clipboard, &Clipboards>;

}  // namespace tessaly::winapi
