#include "platform/native/secure_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/native/tessaly_platform.h"

namespace tessaly {

QCoro::Task<> SecureClipboard::set(std::string text, bool isSensitive, bool useSecureClipboard)
{
    if (isSensitive) {
        co_await TessalyPlatform::copySensitiveDataToClipboard(std::move(text),
                                                               useSecureClipboard ? kSecondsToLive : 0);
        co_return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace tessaly
