/*
 * Renders the application's vector pictures, raster pictures and font glyphs and counts the pixels
 * that come out, so that an asset which loads but draws nothing fails as well as a missing one.
 * The thresholds are low on purpose: they tell a drawing from a blank, not a right drawing from a
 * wrong one.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/svg_icon.h"

namespace tessaly {
namespace {

// Counts faint edge pixels too, as any alpha above 0 will do. A null image has no rows and gives
// 0.
int paintedPixels(const QImage& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return painted;
}

TEST(Assets, EveryVectorPictureRendersSomething)
{
    QStringList paths;
    for (const SvgGenImage& picture : Assets::allVectorPictures()) paths << picture.path();
    // The paths the components name.
    for (const char* named : {"assets/icons/website.svg", "assets/icons/digicode.svg", "assets/icons/logo-margin.svg",
                              "assets/icons/folder.svg", "assets/icons/folder_shared.svg", "assets/icons/keys.svg",
                              "assets/icons/credit-card.svg", "assets/icons/devices.svg",
                              "assets/icons/fingerprint.svg", "assets/icons/lock.svg", "assets/icons/pwd_generator.svg",
                              "assets/icons/qr_code_scanner.svg", "assets/icons/more_vert.svg",
                              "assets/icons/more_horiz.svg", "assets/icons/browsers/chrome.svg",
                              "assets/icons/browsers/mozillafirefox.svg", "assets/icons/browsers/tor.svg",
                              "assets/icons/browsers/chromium.svg"}) {
        EXPECT_TRUE(paths.contains(QLatin1String(named))) << named;
    }
    // A browser without a picture of its own gets the chromium one.
    EXPECT_EQ(Assets::browserIcon(QStringLiteral("netscape")).path(), QStringLiteral("assets/icons/browsers/chromium.svg"));
    for (const QString& path : paths) {
        const QPixmap plain = SvgIcon(path, QSize(32, 32));
        // Stops the test here, since the pixel checks below mean nothing on a null pixmap.
        ASSERT_FALSE(plain.isNull()) << path.toStdString();
        EXPECT_GT(paintedPixels(plain.toImage()), 20) << path.toStdString();
        // Tinted, every painted pixel takes the tint.
        const QImage tinted = SvgIcon(path, QSize(32, 32), QColor(0xFF, 0x00, 0x00), 2.0).toImage();
        // The last argument is the pixel ratio: 32 by 32 at 2.0 gives 64 by 64 real pixels.
        EXPECT_EQ(tinted.size(), QSize(64, 64));
        for (int y = 0; y < tinted.height(); ++y) {
            for (int x = 0; x < tinted.width(); ++x) {
                const QRgb pixel = tinted.pixel(x, y);
                // Partly transparent edge pixels are left out: their colour can be off by
                // rounding, while an opaque one must match exactly.
                if (qAlpha(pixel) == 255) {
                    ASSERT_EQ(pixel, qRgb(0xFF, 0, 0)) << path.toStdString();
                }
            }
        }
    }
    // An unknown path gives a null pixmap and does not throw.
    EXPECT_TRUE(SvgIcon(QStringLiteral("assets/icons/none.svg"), QSize(24, 24)).isNull());
}

TEST(Assets, RasterPicturesLoad)
{
    const QImage illustration = Assets::welcomeIllustration.image();
    EXPECT_FALSE(illustration.isNull());
    EXPECT_GT(illustration.width(), 100);
    const QIcon trayIcon(assetResourcePath(Assets::appIconPath));
    // More than 100 of the 1024 pixels of a 32 by 32 icon.
    EXPECT_GT(paintedPixels(trayIcon.pixmap(32, 32).toImage()), 100);
}

TEST(Assets, MaterialGlyphsRenderFromTheIconFont)
{
    for (const MaterialGlyph glyph : {MaterialGlyph::contentCopy, MaterialGlyph::gppBad, MaterialGlyph::gppGood,
                                      MaterialGlyph::gppMaybe, MaterialGlyph::shield, MaterialGlyph::visibility,
                                      MaterialGlyph::visibilityOff, MaterialGlyph::error, MaterialGlyph::checkCircle,
                                      MaterialGlyph::info, MaterialGlyph::warning}) {
        const QImage image = materialIcon(glyph, 30, QColor(0x38, 0xB2, 0xAC)).toImage();
        // The glyph's number is printed on failure, to tell which one came out blank.
        EXPECT_GT(paintedPixels(image), 30) << static_cast<int>(glyph);
    }
}

}  // namespace
}  // namespace tessaly
