/*
 * Packs a window's saved geometry and one flag into program arguments, and unpacks them again from
 * the argument vector of the next run. Writer and reader share the two spellings below, so a
 * change to either one reaches both directions. Reading also cuts the matched entries out of argv
 * in place, while other arguments keep their order.
 */
#include "app/shell/restart_hand_over.h"

#include <string_view>

#include <QWidget>

namespace tessaly {

namespace {

constexpr std::string_view kGeometry = "--restart-window=";
constexpr std::string_view kClosedOpenWork = "--restart-closed-open-work";

}  // namespace

RestartHandOver handOverOf(const QWidget& window, bool lockClosedOpenWork)
{
    return {window.saveGeometry(), lockClosedOpenWork};
}

QStringList restartArguments(const RestartHandOver& handOver)
{
    QStringList arguments;
    if (!handOver.windowGeometry.isEmpty()) {
        // Geometry is binary, so it travels as URL-safe Base64, which has no spaces, slashes or
        // plus signs.
        arguments << QString::fromLatin1(kGeometry.data(), static_cast<qsizetype>(kGeometry.size())) +
                         QString::fromLatin1(handOver.windowGeometry.toBase64(QByteArray::Base64UrlEncoding));
    }
    if (handOver.lockClosedOpenWork)
        arguments << QString::fromLatin1(kClosedOpenWork.data(), static_cast<qsizetype>(kClosedOpenWork.size()));
    return arguments;
}

RestartHandOver takeRestartHandOver(int& argc, char** argv)
{
    RestartHandOver handOver;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(kGeometry)) {
            const std::string_view encoded = argument.substr(kGeometry.size());
            handOver.windowGeometry = QByteArray::fromBase64(
                QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())), QByteArray::Base64UrlEncoding);
        } else if (argument == kClosedOpenWork) {
            handOver.lockClosedOpenWork = true;
        } else {
            continue;
        }
        // Shifting runs up to argv[argc], so the closing null pointer moves down too. With {app,
        // flag, x} and argc 3, argv becomes {app, x, null} and argc 2.
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        // Stepping back makes the loop look at the argument that has just moved into this slot.
        --i;
    }
    return handOver;
}

void restoreWindow(QWidget& window, const RestartHandOver& handOver)
{
    if (handOver.windowGeometry.isEmpty()) return;
    // A minimised or hidden window is saved as its place, size and maximised state: it comes back
    // shown there.
    window.restoreGeometry(handOver.windowGeometry);
}

}  // namespace tessaly
