/*
 * Reads the arguments on the calling thread, then queues the copy to the GUI thread through the
 * application object. The result is answered once: false right away without a GUI application or
 * when posting fails, otherwise from the queued closure.
 */
#include "plugin/handlers/copy_sensitive_data_to_clipboard.h"

#include <QGuiApplication>
#include <QMetaObject>

#include "plugin/argument_readers.h"
#include "plugin/sensitive_clipboard.h"
#include "plugin/winapi/secure_bytes.h"

namespace tessaly::plugin {

void CopySensitiveDataToClipboard(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result)
{
    std::string text = GetStringArgument(arguments, "textToCopy");
    const std::int32_t secondsToLive = GetInt32Argument(arguments, "secondsToLive", 30);

    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        winapi::WipeText(text);
        result->success(false);
        return;
    }
    // Queued, never waited for: the GUI thread may itself be waiting for this thread.
    const bool posted = QMetaObject::invokeMethod(
        app,
        [result, text = std::move(text), secondsToLive]() mutable {
            // Declared before the copy, so it ends after the answer, also when the copy throws.
            const winapi::WipeTextOnExit wipe(text);
            result->success(CopySensitiveText(text, secondsToLive));
        },
        Qt::QueuedConnection);
    if (!posted) result->success(false);
}

}  // namespace tessaly::plugin
