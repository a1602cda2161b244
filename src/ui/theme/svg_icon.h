#pragma once

#include <optional>

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tessaly {

// One of the app's vector pictures, by its asset path ("assets/icons/folder.svg"), drawn to fit
// inside `size` (proportions kept, centred) at the device pixel ratio. With a tint, every painted
// pixel takes that colour (source-in), so a monochrome picture becomes an icon of that colour.
// Cached by path, size, tint and ratio. A missing or unreadable file gives a null pixmap.
QPixmap SvgIcon(const QString& path, QSize size, std::optional<QColor> tint = std::nullopt,
                qreal devicePixelRatio = 1.0);

// The same as an icon for buttons: normal, and the disabled grey when disabled.
QIcon svgButtonIcon(const QString& path, int size, QColor tint);

// The resource path of an asset path.
QString assetResourcePath(const QString& path);

}  // namespace tessaly
