#pragma once

#include <QString>

namespace tessaly::screenshots {

// The pages that show what vaults hold, over vaults the real stories fill on the local personal
// and organisation servers: a personal vault's list with its folders, open tile, menus, filters,
// folder picker, selection and search, its trash and devices, a shared folder's accesses; a
// professional shared vault's recipients and their addition, the fallback recovery with the
// trusted persons' approval page, and the password reset. 0 when every shot was saved.
int renderVaultContentPages(const QString& outputFolder);

}  // namespace tessaly::screenshots
