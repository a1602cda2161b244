/*
 * Routes a text to one of two clipboard paths, the plug-in for sensitive texts and the desktop for
 * the rest.
 */
#include "platform/native/secure_clipboard.h"

#include "platform/native/desktop.h"
#include "platform/native/tessaly_platform.h"

namespace tessaly {

QCoro::Task<> SecureClipboard::set(std::string text, bool isSensitive, bool useSecureClipboard)
{
    if (isSensitive) {
        co_await TessalyPlatform::copySensitiveDataToClipboard(std::move(text),
                                                               useSecureClipboard ? kSecondsToLive : 0);
        co_return;
    }
    // useSecureClipboard has no effect here, so an ordinary text gets no clearing time.
    if (const auto installed = desktop()) installed->setClipboardText(text);
}

}  // namespace tessaly
