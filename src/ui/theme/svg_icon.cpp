/*
 * Renders SVG resources to pixmaps at a given size, tint and pixel ratio, and keeps them in Qt's
 * global pixmap cache. svgButtonIcon() combines four such pixmaps, so repeated icons cost only
 * lookups.
 */
#include "ui/theme/svg_icon.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "ui/theme/palette.h"

namespace tessaly {

QString assetResourcePath(const QString& path)
{
    return QStringLiteral(":/") + path;
}

QPixmap SvgIcon(const QString& path, QSize size, std::optional<QColor> tint, qreal devicePixelRatio)
{
    // Path, size, tint with alpha and ratio all change the pixels, so each must be in the key.
    const QString key = QStringLiteral("svg|%1|%2x%3|%4|%5")
                            .arg(path)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(tint ? tint->name(QColor::HexArgb) : QString())
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    QSvgRenderer renderer(assetResourcePath(path));
    // Failures return a null pixmap and are not cached, so the file is tried again at the next
    // call.
    if (!renderer.isValid() || size.isEmpty()) return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A picture without a size of its own fills the box. Otherwise it is scaled and centred:
        // 48 x 24 in a 24 x 24 box becomes 24 x 12, placed 6 down.
        QSizeF fitted = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
        fitted.scale(QSizeF(size), Qt::KeepAspectRatio);
        const QRectF target((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size)));
        renderer.render(&painter, target);
        if (tint) {
            // SourceIn keeps the alpha already drawn and replaces the colour, so a multicoloured
            // picture turns into a single-colour shape.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), *tint);
        }
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon svgButtonIcon(const QString& path, int size, QColor tint)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(SvgIcon(path, QSize(size, size), tint, ratio), QIcon::Normal);
        icon.addPixmap(SvgIcon(path, QSize(size, size), palette::color(palette::kDisabledGrey), ratio),
                       QIcon::Disabled);
    }
    return icon;
}

}  // namespace tessaly
