/*
 * Lets the user pick a vault from the live vault list and hands the choice to a callback. A press
 * on the current vault goes straight to reporting; a press on another one locks all vaults, then
 * starts the unlock, whose success callback does the same reporting. Reporting pops the navigator
 * to its root and, on a later turn of the event loop, runs the caller's callback and pushes the
 * vault page. The flag m_reported makes the page ignore further presses; it stays unset while an
 * unlock is under way, so the user can choose again if that comes to nothing.
 */
#include "app/pages/vault_chooser/choose_vault_to_unlock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/unlock/select_vault_to_unlock.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "app/shell/navigator.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/labels/vault_kind_label.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/tiles/clickable_area.h"

namespace tessaly {

namespace {

const QString kChooserName = QStringLiteral("chooseVaultToUnlockPage");

bool isProVault(const VaultPublicDescription& vault)
{
    return std::holds_alternative<ProVaultPublicDescription>(vault);
}

QString chooserRowText(const VaultPublicDescription& vault)
{
    if (const auto* perso = std::get_if<PersoVaultPublicDescription>(&vault)) return QString::fromStdString(perso->name);
    // std::get throws for any other alternative, so a further vault kind would need its own branch
    // here.
    const auto& pro = std::get<ProVaultPublicDescription>(vault);
    return QString::fromStdString(pro.config().bankName) + QStringLiteral(" - ") + QString::fromStdString(pro.email());
}

// Back to the vault list; after the next frame the caller hears of the vault, then its page opens.
void reportAndShow(const OnVaultSelected& onVaultSelected, std::int64_t index, bool isPro)
{
    Navigator* navigator = Navigator::root();
    if (!navigator) return;
    navigator->popToRoot();
    // The navigator is the timer's context, so the call is dropped if the navigator is destroyed
    // first. The lambda holds copies of what it needs, because the chooser may be gone by the time
    // it runs.
    QTimer::singleShot(0, navigator, [onVaultSelected, index, isPro] {
        if (onVaultSelected) onVaultSelected(index, isPro);
        pushVaultPage(false, false);
    });
}

// The parameters are taken by value so that they live in the coroutine's frame across its waits.
// The page is held by QPointer because it can be deleted during them.
QCoro::Task<> lockAllThenUnlock(QPointer<ChooseVaultToUnlock> page, VaultPublicDescription vault,
                                OnVaultSelected onVaultSelected)
{
    auto locking = vaultListOrchestrator().lockAll();
    co_await std::move(locking);
    Navigator* navigator = Navigator::root();
    // The user may have closed the page while the vaults were locking; the unlock is then not
    // started, and the locking is not undone.
    if (!page || !navigator || !navigator->isMounted(page)) co_return;
    // Index and kind are read here because the vault is moved away below.
    const std::int64_t index = vaultIndex(vault);
    const bool isPro = isProVault(vault);
    std::function<void()> onUnlocked = [onVaultSelected, index, isPro] {
        if (Navigator::root()) reportAndShow(onVaultSelected, index, isPro);
    };
    auto unlocking = selectVaultToUnlock(std::move(vault), std::move(onUnlocked));
    co_await std::move(unlocking);
}

}  // namespace

ChooseVaultToUnlock::ChooseVaultToUnlock(QString message, std::function<void()> onCancel,
                                         OnVaultSelected onVaultSelected, bool personalVaultsOnly, QWidget* parent)
    : QWidget(parent),
      m_message(std::move(message)),
      m_onCancel(std::move(onCancel)),
      m_onVaultSelected(std::move(onVaultSelected)),
      m_personalVaultsOnly(personalVaultsOnly),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    // showChooseVaultToUnlockPage finds an earlier chooser by this name.
    setObjectName(kChooserName);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("chooserCloseButton"));
    close->setToolTip(tr("Close"));
    close->setAccessibleName(close->toolTip());
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(40, 40);
    close->setIcon(materialButtonIcon(MaterialGlyph::close, 24, Qt::white));
    close->setStyleSheet(filledRoundButtonStyle(palette::kNavy, 20));
    connect(close, &QToolButton::clicked, this, [this] { pressCancel(); });
    column->addWidget(close, 0, Qt::AlignRight);
    QLabel* text = plainLabel(m_message, QuorvelFont::elementSubTitle());
    text->setObjectName(QStringLiteral("chooserMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kFaintNavy)));
    column->addWidget(line);
    auto* scroll = plainScrollArea(new QScrollArea);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    bodyColumn->addLayout(m_rows);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // Comes last because it fills m_rows, which must exist by then.
    rebuild();
}

void ChooseVaultToUnlock::rebuild()
{
    // Each rebuild subscribes afresh; clearing first keeps subscriptions from piling up.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(vaultListOrchestrator());
    // takeAt gives up the layout item but does not delete its widget, so both are deleted here. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const VaultPublicDescription& vault : vaultListOrchestrator().value()) {
        const bool isPro = isProVault(vault);
        if (isPro && m_personalVaultsOnly) continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("chooserRowBody"));
        row->setAttribute(Qt::WA_StyledBackground);
        // The selector names the row, so the border does not spread to the widgets inside it.
        row->setStyleSheet(QStringLiteral("QWidget#chooserRowBody { border-bottom: 1px solid %1; }")
                               .arg(palette::css(palette::kFaintNavy)));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 12, 0, 12);
        auto* slot = new QWidget;
        // A common minimum width lets the names start at the same place whichever kind label
        // precedes them.
        slot->setMinimumWidth(70);
        auto* slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->addWidget(new VaultKindLabel(isPro, false), 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(slot);
        auto* name = new ClampedTextLabel(chooserRowText(vault), 3);
        name->setObjectName(QStringLiteral("chooserRowText"));
        layout->addWidget(name, 1, Qt::AlignVCenter);
        auto* chevron = new QLabel;
        chevron->setPixmap(materialIcon(MaterialGlyph::chevronRight, 24, palette::color(palette::kIconGrey), devicePixelRatioF()));
        layout->addWidget(chevron);
        // The lambda keeps its own copy of the vault, since the loop's reference does not outlast
        // this pass.
        auto* area = new ClickableArea([this, vault] { onVaultPressed(vault); }, row, chooserRowText(vault), true);
        area->setObjectName(QStringLiteral("chooserRow_%1").arg(vaultIndex(vault)));
        area->setAccessibleName(chooserRowText(vault));
        m_rows->addWidget(area);
    }
}

void ChooseVaultToUnlock::pressCancel()
{
    if (m_reported) return;
    // Set before the callback runs, so a press arriving from inside it is ignored.
    m_reported = true;
    if (m_onCancel) m_onCancel();
    if (Navigator* navigator = Navigator::root()) navigator->removePage(this);
}

void ChooseVaultToUnlock::onVaultPressed(VaultPublicDescription vault)
{
    if (m_reported) return;
    const std::int64_t index = vaultIndex(vault);
    const std::optional<CurrentVault> current = currentVault().value();
    // Once reported, the page never reports again; a cancelled unlock leaves it to choose anew.
    auto once = [this, callback = m_onVaultSelected, self = QPointer<ChooseVaultToUnlock>(this)](std::int64_t chosen,
                                                                                                  bool isPro) {
        // reportAndShow pops the pages before this runs, so the chooser may already be deleted.
        // The callback was copied into the lambda and is still run in that case.
        if (self) self->m_reported = true;
        if (callback) callback(chosen, isPro);
    };
    if (current && current->index == index) {
        // Set at once rather than left to the deferred callback: a second press before the next
        // event-loop turn would otherwise report twice.
        m_reported = true;
        reportAndShow(once, index, isProVault(vault));
        return;
    }
    // The returned task is not awaited: a QCoro task starts immediately and carries on by itself.
    // Here m_reported is left unset until the unlock succeeds.
    lockAllThenUnlock(this, std::move(vault), once);
}

void ChooseVaultToUnlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

QCoro::Task<> showChooseVaultToUnlockPage(QWidget* context, std::function<void()> onCancel,
                                          OnVaultSelected onVaultSelected, bool personalVaultsOnly, QString message)
{
    Navigator* navigator = Navigator::root();
    // No navigator yet: nothing to show.
    if (!navigator) co_return;
    (void)context;
    for (QWidget* old : navigator->findChildren<QWidget*>(kChooserName, Qt::FindDirectChildrenOnly)) {
        // The search by name can also find a child that is no longer mounted; only mounted pages
        // are removed.
        if (navigator->isMounted(old)) navigator->removePage(old);
    }
    auto* page = new ChooseVaultToUnlock(std::move(message), std::move(onCancel), std::move(onVaultSelected),
                                         personalVaultsOnly);
    auto shown = navigator->pushForResult<bool>(page);
    co_await std::move(shown);
}

}  // namespace tessaly
