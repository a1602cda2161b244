#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tessaly {

// Glyphs of the Material Icons font (Debian's fonts-material-design-icons-iconfont), by their
// code points in that font.
enum class MaterialGlyph : char16_t {
    add = 0xe145,
    addCircle = 0xe147,
    arrowBack = 0xe5c4,
    arrowDownward = 0xe5db,
    check = 0xe5ca,
    checkCircle = 0xe86c,
    checklist = 0xe6b1,
    close = 0xe5cd,
    cloud = 0xe2bd,
    cloudOff = 0xe2c1,
    contentCopy = 0xe14d,
    delete_ = 0xe872,
    driveFileMove = 0xe675,
    edit = 0xe3c9,
    error = 0xe000,
    gppBad = 0xf012,
    gppGood = 0xf013,
    gppMaybe = 0xf014,
    info = 0xe88e,
    moreVert = 0xe5d4,
    people = 0xe7fb,
    person = 0xe7fd,
    playlistRemove = 0xeb80,
    removeDone = 0xe9d3,
    search = 0xe8b6,
    shield = 0xe9e0,
    sync = 0xe627,
    syncProblem = 0xe629,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    warning = 0xe002,
};

// The glyph drawn in `color`, `size` pixels square, at the device pixel ratio. A null pixmap when
// the font is missing.
QPixmap materialIcon(MaterialGlyph glyph, int size, QColor color, qreal devicePixelRatio = 1.0);
// Normal in `color`, disabled in the disabled grey, at ratios 1 and 2.
QIcon materialButtonIcon(MaterialGlyph glyph, int size, QColor color);

// Loads the icon font from its Debian location when fontconfig does not list it.
bool ensureMaterialFont();

}  // namespace tessaly
