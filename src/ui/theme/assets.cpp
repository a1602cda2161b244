/*
 * Hands out the app's pictures: vector ones rendered through SvgIcon(), which adds the resource
 * prefix to the path and caches, and raster ones decoded from the resources at each call to
 * image().
 */
#include "ui/theme/assets.h"

#include "ui/theme/svg_icon.h"

namespace tessaly {

QPixmap SvgGenImage::svg(int width, int height, std::optional<QColor> tint, qreal devicePixelRatio) const
{
    return SvgIcon(m_path, QSize(width, height), tint, devicePixelRatio);
}

QImage AssetGenImage::image() const
{
    return QImage(assetResourcePath(m_path));
}

const QStringList& Assets::browserIconNames()
{
    static const QStringList names = {QStringLiteral("chrome"), QStringLiteral("mozillafirefox"),
                                      QStringLiteral("edge"),   QStringLiteral("safari"),
                                      QStringLiteral("opera"),  QStringLiteral("brave"),
                                      QStringLiteral("vivaldi"), QStringLiteral("tor"),
                                      QStringLiteral("chromium")};
    return names;
}

SvgGenImage Assets::browserIcon(const QString& name)
{
    // An unknown name falls back to the last entry, now "chromium", so a new browser goes before
    // it. Each name is also the file name: "edge" gives assets/icons/browsers/edge.svg.
    const QString known = browserIconNames().contains(name) ? name : browserIconNames().last();
    return SvgGenImage(QStringLiteral("assets/icons/browsers/%1.svg").arg(known));
}

QList<SvgGenImage> Assets::allVectorPictures()
{
    // Kept by hand: a vector picture added to the header must be added here too. Browser icons
    // follow from their names.
    QList<SvgGenImage> all = {website, digicode,    logoMargin,    folder,   folderShared, keys,
                              creditCard, devices, fingerprint,   lock,     pwdGenerator, qrCodeScanner,
                              moreVert, moreHoriz,  logo,          welcomeLogo};
    for (const QString& name : browserIconNames()) all << browserIcon(name);
    return all;
}

}  // namespace tessaly
