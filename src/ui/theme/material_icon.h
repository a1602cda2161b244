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
    autorenew = 0xe863,
    backspace = 0xe14a,
    check = 0xe5ca,
    checkBox = 0xe834,
    checkCircle = 0xe86c,
    checklist = 0xe6b1,
    chevronRight = 0xe5cc,
    close = 0xe5cd,
    cloud = 0xe2bd,
    cloudOff = 0xe2c1,
    contentCopy = 0xe14d,
    creditCard = 0xe870,
    delete_ = 0xe872,
    description = 0xe873,
    doneAll = 0xe877,
    download = 0xf090,
    driveFileMove = 0xe675,
    edit = 0xe3c9,
    email = 0xe0be,
    error = 0xe000,
    exitToApp = 0xe879,
    extension = 0xe87b,
    feedback = 0xe87f,
    filterAlt = 0xef4f,
    gppBad = 0xf012,
    gppGood = 0xf013,
    gppMaybe = 0xf014,
    groupOff = 0xe747,
    history = 0xe889,
    info = 0xe88e,
    keyboardDoubleArrowDown = 0xead0,
    keyboardDoubleArrowRight = 0xeac9,
    label = 0xe892,
    launch = 0xe895,
    link = 0xe157,
    lock = 0xe897,
    lockPerson = 0xf8f3,
    mail = 0xe158,
    moreVert = 0xe5d4,
    noPhotography = 0xf1a8,
    oneTwoThree = 0xeb8d,
    openInNew = 0xe89e,
    password = 0xf042,
    people = 0xe7fb,
    person = 0xe7fd,
    playlistRemove = 0xeb80,
    qrCode = 0xef6b,
    qrCodeScanner = 0xf206,
    remove = 0xe15b,
    removeCircleOutline = 0xe15d,
    removeDone = 0xe9d3,
    restartAlt = 0xf053,
    restore = 0xe8b3,
    saveAlt = 0xe171,
    schedule = 0xe8b5,
    search = 0xe8b6,
    settings = 0xe8b8,
    share = 0xe80d,
    shield = 0xe9e0,
    star = 0xe838,
    supervisorAccount = 0xe8d3,
    support = 0xef73,
    sync = 0xe627,
    syncProblem = 0xe629,
    undo = 0xe166,
    upgrade = 0xf0fb,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    warning = 0xe002,
    webAsset = 0xe069,
};

// The glyph drawn in `color`, `size` pixels square, at the device pixel ratio. A null pixmap when
// the font is missing.
QPixmap materialIcon(MaterialGlyph glyph, int size, QColor color, qreal devicePixelRatio = 1.0);
// Normal in `color`, disabled in the disabled grey, at ratios 1 and 2.
QIcon materialButtonIcon(MaterialGlyph glyph, int size, QColor color);

// Loads the icon font from its Debian location when fontconfig does not list it.
bool ensureMaterialFont();

}  // namespace tessaly
