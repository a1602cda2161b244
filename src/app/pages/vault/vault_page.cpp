#include "app/pages/vault/vault_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "vaults/initialize/vault_page_stories.h"

namespace tessaly {
namespace {

QCoro::Task<> logoutToVaultList()
{
    // Named first: a temporary built inside a co_await expression is destroyed twice here.
    std::function<void()> beforeLock = [] {
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    };
    co_await storyLogout(std::move(beforeLock));
}

QCoro::Task<> proposePasswordSetup(QPointer<VaultScreen> page)
{
    const DialogLabel later{dialogButtonText(QCoreApplication::translate("VaultScreen", "Later"))};
    const DialogLabel define{dialogButtonText(QCoreApplication::translate("VaultScreen", "Define a master password"))};
    auto asking = showConfirmationDialog(
        page, later,
        QCoreApplication::translate("VaultScreen", "To strengthen the security of your vault, we recommend you restrict its access by setting a password."),
        define, QCoreApplication::translate("VaultScreen", "Password locking"));
    const bool confirmed = co_await std::move(asking);
    Navigator* navigator = Navigator::root();
    if (!confirmed || !page || !navigator || !navigator->isMounted(page)) co_return;
    auto defining = onDefinePasswordPressed(std::function<void()>());
    co_await std::move(defining);
}

}  // namespace

VaultScreen::VaultScreen(bool shouldPromptPasswordSetup, bool, QWidget* parent)
    : QWidget(parent),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_shouldPromptPasswordSetup(shouldPromptPasswordSetup)
{
    // Biometric unlock is not offered on this desktop: there is no suggestion to make.
    setObjectName(QStringLiteral("vaultPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void VaultScreen::rebuild()
{
    m_subscriber->clear();
    const std::optional<CurrentVault> current = useCurrentVault(&m_subscriber->subscriber());
    if (!current) {
        // The vault was locked elsewhere (browser extension, session lock): back to the list.
        if (m_hadVault) {
            if (Navigator* navigator = Navigator::root(); navigator && navigator->isMounted(this)) navigator->popToRoot();
        }
        return;
    }
    m_hadVault = true;
    const QString name = QString::fromStdString(useVaultNameWithId(current->index, m_subscriber->subscriber()));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QToolButton* lock = pageIconButton("lockVaultButton", QCoreApplication::translate("VaultScreen", "Lock vault"),
                                       svgButtonIcon(Assets::lock.path(), 24, palette::color(palette::kIconGrey)),
                                       [this] { doLogout(); });
    auto* bar = new PageAppBar(name, [this] { doLogout(); }, {lock});
    layout->addWidget(bar);
    layout->addStretch(1);
}

void VaultScreen::doLogout()
{
    logoutToVaultList();
}

void VaultScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_prompted || !m_shouldPromptPasswordSetup) return;
    m_prompted = true;
    QTimer::singleShot(0, this, [this] { addPasswordPrompt(); });
}

void VaultScreen::addPasswordPrompt()
{
    proposePasswordSetup(this);
}

}  // namespace tessaly
