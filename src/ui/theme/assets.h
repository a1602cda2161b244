#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace tessaly {

// One vector picture of the app, by its asset path.
class SvgGenImage {
public:
    explicit SvgGenImage(QString path) : m_path(std::move(path)) {}

    const QString& path() const noexcept { return m_path; }
    // Fitted inside the size (proportions kept, centred), tinted source-in when a colour is given.
    QPixmap svg(int width = 24, int height = 24, std::optional<QColor> tint = std::nullopt,
                qreal devicePixelRatio = 1.0) const;

private:
    QString m_path;
};

// One raster picture of the app.
class AssetGenImage {
public:
    explicit AssetGenImage(QString path) : m_path(std::move(path)) {}

    const QString& path() const noexcept { return m_path; }
    QImage image() const;

private:
    QString m_path;
};

// The app's pictures.
namespace Assets {

inline const SvgGenImage website{QStringLiteral("assets/icons/website.svg")};
inline const SvgGenImage digicode{QStringLiteral("assets/icons/digicode.svg")};
inline const SvgGenImage logoMargin{QStringLiteral("assets/icons/logo-margin.svg")};
inline const SvgGenImage folder{QStringLiteral("assets/icons/folder.svg")};
inline const SvgGenImage folderShared{QStringLiteral("assets/icons/folder_shared.svg")};
inline const SvgGenImage keys{QStringLiteral("assets/icons/keys.svg")};
inline const SvgGenImage creditCard{QStringLiteral("assets/icons/credit-card.svg")};
inline const SvgGenImage devices{QStringLiteral("assets/icons/devices.svg")};
inline const SvgGenImage fingerprint{QStringLiteral("assets/icons/fingerprint.svg")};
inline const SvgGenImage lock{QStringLiteral("assets/icons/lock.svg")};
inline const SvgGenImage pwdGenerator{QStringLiteral("assets/icons/pwd_generator.svg")};
inline const SvgGenImage qrCodeScanner{QStringLiteral("assets/icons/qr_code_scanner.svg")};
inline const SvgGenImage moreVert{QStringLiteral("assets/icons/more_vert.svg")};
inline const SvgGenImage moreHoriz{QStringLiteral("assets/icons/more_horiz.svg")};
// The maker's logo: with its name (vault list, professional set-up, integrity warning) and the
// one shown on the dark glass over the welcome illustration, its name in white.
inline const SvgGenImage logo{QStringLiteral("assets/tessaly_logo.svg")};
inline const SvgGenImage welcomeLogo{QStringLiteral("assets/tessaly_logo_welcome.svg")};
inline const AssetGenImage welcomeIllustration{QStringLiteral("assets/welcome-illu.jpg")};
// Read by the tray.
inline const QString appIconPath = QStringLiteral("assets/app_icon.ico");

// The browser icons in the order of the browser kinds; an unknown kind shows the last one.
const QStringList& browserIconNames();
SvgGenImage browserIcon(const QString& name);

// Every vector picture above, browsers included.
QList<SvgGenImage> allVectorPictures();

}  // namespace Assets

}  // namespace tessaly
