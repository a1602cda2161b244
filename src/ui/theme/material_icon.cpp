/*
 * Draws icons as characters of an icon font and keeps the pixmaps in Qt's global pixmap cache.
 * Button icons are built from the same pixmaps, and the font is looked up on the first drawing, so
 * callers need not load it.
 */
#include "ui/theme/material_icon.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>

#include "ui/theme/palette.h"

namespace tessaly {

namespace {

const QString kMaterialFamily = QStringLiteral("Material Icons");

}  // namespace

bool ensureMaterialFont()
{
    // Runs once per process: a failure is remembered too, so a font installed later is seen only
    // after a restart.
    static const bool available = [] {
        if (QFontDatabase::families().contains(kMaterialFamily)) return true;
        return QFontDatabase::addApplicationFont(QStringLiteral(
                   "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"))
               >= 0;
    }();
    return available;
}

QPixmap materialIcon(MaterialGlyph glyph, int size, QColor color, qreal devicePixelRatio)
{
    if (!ensureMaterialFont() || size <= 0) return {};
    // Everything that changes the pixels is in the key, alpha included.
    const QString key = QStringLiteral("material|%1|%2|%3|%4")
                            .arg(static_cast<int>(glyph))
                            .arg(size)
                            .arg(color.name(QColor::HexArgb))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;

    // The pixmap is sized in device pixels but painted in logical ones: size 24 at ratio 2 gives
    // 48 x 48 pixels, while the text rectangle below stays 24 x 24.
    pixmap = QPixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(kMaterialFamily);
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(static_cast<char16_t>(glyph))));
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon materialButtonIcon(MaterialGlyph glyph, int size, QColor color)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(materialIcon(glyph, size, color, ratio), QIcon::Normal);
        icon.addPixmap(materialIcon(glyph, size, palette::color(palette::kDisabledGrey), ratio),
                       QIcon::Disabled);
    }
    return icon;
}

}  // namespace tessaly
