/*
 * Supplies the vault page with its tabs: which ones a vault kind has, their texts and object
 * names, and the widget behind each. Widget factories sit in one process-wide table indexed by the
 * enum's value; registration fills it and building a tab reads it. Registering a tab again
 * replaces its earlier factory.
 */
#include "app/pages/vault/vault_tabs.h"

#include <array>

#include <QCoreApplication>
#include <QWidget>

namespace tessaly {

namespace {

std::array<VaultTabContent, 5>& tabContents()
{
    // Built at the first call, so a registration made during static initialisation finds the table
    // ready.
    static std::array<VaultTabContent, 5> contents;
    return contents;
}

}  // namespace

std::vector<VaultTab> vaultTabs(bool isPro)
{
    if (isPro) return {VaultTab::credentials, VaultTab::payment, VaultTab::devices, VaultTab::trash};
    return {VaultTab::credentials, VaultTab::payment, VaultTab::devices, VaultTab::contacts, VaultTab::trash};
}

int vaultTabCompactWidth(bool isPro)
{
    return isPro ? 450 : 650;
}

QString vaultTabLabel(VaultTab tab)
{
    switch (tab) {
    case VaultTab::credentials: return QCoreApplication::translate("VaultScreen", "Credentials");
    case VaultTab::payment: return QCoreApplication::translate("VaultScreen", "Payment methods");
    case VaultTab::devices: return QCoreApplication::translate("VaultScreen", "Devices");
    case VaultTab::contacts: return QCoreApplication::translate("VaultScreen", "Trusted contacts");
    case VaultTab::trash: return QCoreApplication::translate("VaultScreen", "Trash");
    }
    return {};
}

QString vaultTabObjectName(VaultTab tab)
{
    // Indexed by the enum's value, so the order must follow VaultTab.
    static const std::array<const char*, 5> names{"credentials", "payment", "devices", "contacts", "trash"};
    return QStringLiteral("vaultTab_%1").arg(QLatin1String(names[static_cast<std::size_t>(tab)]));
}

void registerVaultTabContent(VaultTab tab, VaultTabContent content)
{
    tabContents()[static_cast<std::size_t>(tab)] = std::move(content);
}

bool hasVaultTabContent(VaultTab tab)
{
    return static_cast<bool>(tabContents()[static_cast<std::size_t>(tab)]);
}

QWidget* makeVaultTabContent(VaultTab tab, bool isPro)
{
    const VaultTabContent& content = tabContents()[static_cast<std::size_t>(tab)];
    QWidget* widget = content ? content(isPro) : new QWidget;
    // A name the content chose itself is kept; an unnamed devices content becomes
    // "vaultTab_devicesContent".
    widget->setObjectName(widget->objectName().isEmpty() ? vaultTabObjectName(tab) + QStringLiteral("Content")
                                                          : widget->objectName());
    return widget;
}

}  // namespace tessaly
