#pragma once

#include <functional>
#include <vector>

#include <QString>

class QWidget;

namespace tessaly {

// The tabs of the vault page, in index order.
enum class VaultTab { credentials, payment, devices, contacts, trash };

// The tabs a vault shows: trusted contacts only for a personal vault.
std::vector<VaultTab> vaultTabs(bool isPro);
// Below this window width the tab bar shows icons: 450 for a professional vault, 650 for a
// personal one.
int vaultTabCompactWidth(bool isPro);
// The tab's label in the current language and its object name ("vaultTab_devices").
QString vaultTabLabel(VaultTab tab);
QString vaultTabObjectName(VaultTab tab);

// What a tab shows, built each time the tab becomes active for a vault of the given kind. The
// screens of each tab register their content here; an unregistered tab shows an empty area.
using VaultTabContent = std::function<QWidget*(bool isPro)>;
void registerVaultTabContent(VaultTab tab, VaultTabContent content);
bool hasVaultTabContent(VaultTab tab);
QWidget* makeVaultTabContent(VaultTab tab, bool isPro);

}  // namespace tessaly
