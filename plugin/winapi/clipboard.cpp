/*
 * Reads and writes the clipboard of the running Qt application and makes this implementation the
 * default of the replaceable Clipboard. Each call looks the clipboard up again. Without a GUI
 * application, writing returns false, whereas reading and clearing raise CLIPBRD_E_CANT_OPEN.
 */
#include "plugin/winapi/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "plugin/winapi/hresult.h"

namespace tessaly::winapi {
namespace {

constexpr HRESULT CLIPBRD_E_CANT_OPEN = HResult(0x800401D0);

QClipboard* systemClipboard()
{
    // The cast yields null both without an application object and for one without a GUI.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

bool QtClipboard::SetContentWithOptions(std::string_view text, const ClipboardContentOptions& options)
{
    QClipboard* clipboard = systemClipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!options.IsAllowedInHistory) data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of data, so it is not deleted here. IsRoamable is not
    // consulted.
    clipboard->setMimeData(data);
    return true;
}

std::optional<std::u16string> QtClipboard::GetText()
{
    QClipboard* clipboard = systemClipboard();
    if (!clipboard) throw PlatformError(CLIPBRD_E_CANT_OPEN);
    const QMimeData* data = clipboard->mimeData();
    // Content such as an image alone gives nullopt, which callers can tell from an empty text.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdU16String();
}

void QtClipboard::Clear()
{
    QClipboard* clipboard = systemClipboard();
    if (!clipboard) throw PlatformError(CLIPBRD_E_CANT_OPEN);
    clipboard->clear();
}

Replaceable<Clipboard>& Clipboards()
{
    static Replaceable<Clipboard> clipboards([]() -> std::shared_ptr<Clipboard> { return std::make_shared<QtClipboard>(); });
    return clipboards;
}

}  // namespace tessaly::winapi
