/*
 * Shows a folder as a fixed 24 by 24 picture, chosen and tinted once in the constructor; the
 * folder itself is not kept, so a later change to it needs a new icon.
 */
#include "ui/widgets/icons/folder_icon.h"

#include "model/views/folder_state.h"
#include "ui/theme/assets.h"
#include "ui/theme/palette.h"
#include "ui/theme/svg_icon.h"

namespace tessaly {

QString FolderIcon::assetPathFor(bool isSharedVault)
{
    return isSharedVault ? Assets::folderShared.path() : Assets::folder.path();
}

FolderIcon::FolderIcon(const FolderState& folder, bool disabled, QWidget* parent)
    : QLabel(parent), m_path(assetPathFor(folder.isSharedVault()))
{
    const QRgb tint = disabled ? palette::kDisabledGrey : palette::kIconGrey;
    setPixmap(SvgIcon(m_path, QSize(24, 24), palette::color(tint), devicePixelRatioF()));
    setFixedSize(24, 24);
}

}  // namespace tessaly
