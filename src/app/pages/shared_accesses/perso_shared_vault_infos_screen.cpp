/*
 * Shows who has access to one shared vault and lets its owners change that. rebuild() reads the
 * vault state, works out which recipient is the user and whether they are the sole owner, then
 * lays out a row per recipient, with persoContactMenu deciding what each row's menu offers. A menu
 * choice goes to a handler that fills a request and hands it to confirmThenRun, which asks first
 * and then runs the story; the outcome returns through the request's callbacks as a toast. The
 * handlers leave the rows alone, since those are remade by rebuild(). Dialogs are awaited, so the
 * page may be gone when they answer, and QPointers detect that.
 */
#include "app/pages/shared_accesses/perso_shared_vault_infos_screen.h"

#include <array>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/contacts/contact_list_view.h"
#include "app/pages/contacts/contact_page_parts.h"
#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "state/vaults/vault_lookups.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "model/perso/perso_vault_state.h"
#include "vaults/shared/perso_shared_vault_recipient_stories.h"
#include "vaults/shared/use_perso_shared_vault.h"

namespace tessaly {
namespace {

constexpr auto kPersonAddAltGlyph = static_cast<MaterialGlyph>(0xe7fe);

// Falls back to the generic text both for a null error and for an exception that has no message.
QString reasonOf(const TessalyException* error)
{
    if (error) {
        if (std::optional<QString> text = exceptionMessage(*error)) return *text;
    }
    return genericErrorMessage();
}

// The parameters are taken by value because a coroutine outlives the call that started it, and
// references to the caller's temporaries would dangle. A page that is already gone counts as a
// refusal.
QCoro::Task<bool> askWhileShown(QPointer<QWidget> context, QString message, QString confirm, DialogTone confirmTone,
                                std::optional<QString> title)
{
    if (!context) co_return false;
    DialogLabel cancelLabel{dialogButtonText(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Cancel"))};
    DialogLabel confirmLabel{confirm.toUpper(), confirmTone};
    QCoro::Task<bool> asking = showConfirmationDialog(context, std::move(cancelLabel), std::move(message), std::move(confirmLabel), std::move(title));
    co_return co_await std::move(asking);
}

using RecipientStory = QCoro::Task<> (*)(PersoSharedVaultRecipientRequest);

// The common path of the four recipient actions: ask, then run the story with the prepared
// request. The menu handlers drop the returned task, which is fine with QCoro: the coroutine
// starts at once and carries on without its task object.
QCoro::Task<> confirmThenRun(QPointer<QWidget> page, QString message, QString confirm, DialogTone confirmTone,
                             std::optional<QString> title, RecipientStory story, PersoSharedVaultRecipientRequest request)
{
    QCoro::Task<bool> asking = askWhileShown(page, std::move(message), std::move(confirm), confirmTone, std::move(title));
    const bool yes = co_await std::move(asking);
    // The page is checked again because it can be destroyed while the dialog is open; the story is
    // then not started, even after a yes.
    if (!yes || !page) co_return;
    QCoro::Task<> running = story(std::move(request));
    co_await std::move(running);
}

// The story for adding a recipient calls this later, through a callback, so the page may have
// closed by then; the answer is then no contact, as nullopt.
QCoro::Task<std::optional<std::string>> pickContact(QPointer<QWidget> page, std::vector<TrustedContactState> contacts)
{
    if (!page) co_return std::nullopt;
    QCoro::Task<std::optional<std::string>> picking = showTrustedContactPicker(page, std::move(contacts));
    co_return co_await std::move(picking);
}


}  // namespace

std::string toString(PersoContactAction action)
{
    // Indexed by the enum's value, so the names must stay in the enum's declaration order and a
    // new action needs its name here. exclude gives "PersoContactAction.exclude", which rebuild()
    // uses as the menu action's object name.
    static constexpr std::array<const char*, 4> names{"exclude", "leave", "makeOwner", "makeNotOwner"};
    return std::string("PersoContactAction.") + names[static_cast<std::size_t>(action)];
}

// Decides a row's entries from four facts, without touching any widget. An owner looking at
// another recipient who is not an owner gets makeOwner, a separator, then exclude. A sole owner on
// their own row gets makeNotOwner and leave, both disabled, with a separator between. A user who
// is not an owner gets leave on their own row and nothing on the others.
std::vector<PersoContactMenuEntry> persoContactMenu(bool iAmOwner, bool iAmOnlyOwner, bool recipientIsOwner, bool isMine)
{
    std::vector<PersoContactMenuEntry> entries;
    if (!iAmOwner && !isMine) return entries;
    // Giving up ownership is disabled for a sole owner, since the shared vault would be left with
    // none; leave is held back below for the same reason.
    if (iAmOwner && recipientIsOwner) entries.push_back({PersoContactAction::makeNotOwner, !iAmOnlyOwner});
    if (iAmOwner && !recipientIsOwner) entries.push_back({PersoContactAction::makeOwner, true});
    // An entry without an action stands for a separator, which rebuild() recognises by the empty
    // optional.
    if (iAmOwner) entries.push_back({std::nullopt, true});
    if (iAmOwner && !isMine) entries.push_back({PersoContactAction::exclude, true});
    if (isMine) entries.push_back({PersoContactAction::leave, !iAmOnlyOwner});
    return entries;
}

QString persoContactActionLabel(PersoContactAction action)
{
    switch (action) {
    case PersoContactAction::exclude: return QCoreApplication::translate("PersoSharedVaultInfosScreen", " Exclude from shared vault");
    case PersoContactAction::leave: return QCoreApplication::translate("PersoSharedVaultInfosScreen", " Leave shared vault");
    case PersoContactAction::makeOwner: return QCoreApplication::translate("PersoSharedVaultInfosScreen", "Make owner");
    case PersoContactAction::makeNotOwner: return QCoreApplication::translate("PersoSharedVaultInfosScreen", "Remove ownership");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new action lacks a label.
    return {};
}

// The subscriber is given rebuild() as its callback, and the constructor ends with a first direct
// call, once the rows' layout and the add button are ready for it.
PersoSharedVaultInfosScreen::PersoSharedVaultInfosScreen(std::string elementId, QString displayName, QWidget* parent)
    : QWidget(parent),
      m_elementId(std::move(elementId)),
      m_displayName(std::move(displayName)),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_rows(new QVBoxLayout),
      m_addRecipient(new QToolButton(this))
{
    QVBoxLayout* column = contactPageScaffold(this, "persoSharedVaultInfosPage", QCoreApplication::translate("PersoSharedVaultInfosScreen", "%1 accesses").arg(m_displayName),
                                              QMargins(0, 0, 0, 128));
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    column->addStretch(1);

    m_addRecipient->setObjectName(QStringLiteral("addRecipientButton"));
    m_addRecipient->setToolTip(QCoreApplication::translate("PersoSharedVaultInfosScreen", " Add a recipient"));
    m_addRecipient->setAccessibleName(m_addRecipient->toolTip());
    styleFloatingButton(m_addRecipient, kPersonAddAltGlyph);
    // With the page as context, the connection ends when the page is destroyed.
    connect(m_addRecipient, &QToolButton::clicked, this, [this] { onAddRecipientPressed(); });
    rebuild();
}

// No layout in this class holds the add button, so its place has to be worked out again whenever
// the page changes size.
void PersoSharedVaultInfosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void PersoSharedVaultInfosScreen::placeAddButton()
{
    placeFloatingButton(m_addRecipient);
}

// Starts from nothing each time: the previous subscriptions and rows are dropped before the state
// is read. It can run inside the constructor, before the page is pushed, as well as on later
// changes.
void PersoSharedVaultInfosScreen::rebuild()
{
    m_subscriber->clear();
    clearRows(m_rows);
    // The three reads come before the early returns, so a pass that stops early has still handed
    // the subscriber to each of them.
    const auto state = usePersoVaultState(&m_subscriber->subscriber());
    const std::optional<SharedVaultDTO> shared = usePersoSharedVault(m_elementId, *m_subscriber);
    m_myIndex = useMyRecipientIndex(m_elementId, *m_subscriber);
    if (!state || !state->isUnlocked()) {
        m_addRecipient->hide();
        // The pop waits for the next turn of the event loop, because this pass may be running in
        // the constructor or in a rebuild of the very page that would be removed. By then the page
        // may be gone or no longer mounted, so both are checked to avoid popping someone else's
        // screen.
        QPointer<PersoSharedVaultInfosScreen> page(this);
        QTimer::singleShot(0, this, [page] {
            Navigator* navigator = Navigator::root();
            if (page && navigator && navigator->isMounted(page)) navigator->popToRoot();
        });
        return;
    }
    // The shared vault left this vault (left, or excluded elsewhere) while the page is open.
    if (!shared) {
        // The rows were cleared above, so the page stays open but empty.
        m_addRecipient->hide();
        return;
    }
    const bool iAmOwner = storyGetMyAccessLevel(m_elementId).isOwner();
    // A first pass over the recipients, because the sole-owner answer must be known before the
    // first menu is built. owners keeps the recipients' order and is read by position below. If
    // the user and one other recipient are owners, otherOwner becomes true and the user may leave;
    // if the user alone is, both of their own entries are disabled.
    std::vector<bool> owners;
    bool otherOwner = false;
    for (const PersoSharedVaultRecipient& recipient : shared->recipients) {
        const bool owner = storyGetRecipientAccessLevel(m_elementId, recipient.index).isOwner();
        owners.push_back(owner);
        if (owner && recipient.index != m_myIndex) otherOwner = true;
    }
    const bool iAmOnlyOwner = iAmOwner && !otherOwner;

    for (std::size_t i = 0; i < shared->recipients.size(); ++i) {
        const PersoSharedVaultRecipient& recipient = shared->recipients[i];
        // While the user's index is unknown, no row is marked as theirs.
        const bool isMine = m_myIndex && recipient.index == *m_myIndex;
        const QString name = QString::fromStdString(recipient.name);
        if (i > 0) m_rows->addWidget(thinDivider());
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("recipientRow_%1").arg(recipient.index));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 12, 8, 12);
        // The "(me)" suffix goes only on the label; the menu and the dialogs use the bare name.
        QLabel* nameLabel = plainLabel(isMine ? name + QStringLiteral(" (") + QCoreApplication::translate("PersoSharedVaultInfosScreen", "me") + QStringLiteral(")") : name,
                                       QuorvelFont::bodyNormal());
        nameLabel->setObjectName(QStringLiteral("recipientName"));
        layout->addWidget(nameLabel, 1);
        if (owners[i]) {
            QLabel* owner = plainLabel(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Owner"), QuorvelFont::bodyMedium());
            owner->setObjectName(QStringLiteral("recipientOwner"));
            owner->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kSecondaryLavender)));
            layout->addWidget(owner);
        }
        const std::vector<PersoContactMenuEntry> entries = persoContactMenu(iAmOwner, iAmOnlyOwner, owners[i], isMine);
        // A row without entries gets no menu button at all, rather than one opening an empty menu.
        if (!entries.empty()) {
            QToolButton* button = popupMenuButton(QStringLiteral("recipientMenu_%1").arg(recipient.index), name);
            QMenu* menu = button->menu();
            bool anyDisabled = false;
            for (const PersoContactMenuEntry& entry : entries) {
                anyDisabled = anyDisabled || !entry.enabled;
                if (!entry.action) {
                    menu->addSeparator();
                    continue;
                }
                QAction* action = menu->addAction(persoContactActionLabel(*entry.action));
                action->setObjectName(QString::fromStdString(toString(*entry.action)));
                action->setEnabled(entry.enabled);
                const std::int64_t index = recipient.index;
                // The index and name are copied into the handler, since recipient refers to data
                // local to this pass and the menu is used long after it ends.
                connect(action, &QAction::triggered, this, [this, which = *entry.action, index, name] {
                    switch (which) {
                    case PersoContactAction::exclude: excludeRecipient(index, name); break;
                    case PersoContactAction::leave: leaveSharedZone(); break;
                    case PersoContactAction::makeOwner: onMakeOwnerPressed(index, name); break;
                    case PersoContactAction::makeNotOwner: onRemoveOwnershipPressed(index, name); break;
                    }
                });
            }
            // Only the sole owner's own entries are ever disabled: the menu says why.
            if (anyDisabled) {
                menu->addSeparator();
                QAction* reason = menu->addAction(QCoreApplication::translate(
                    "PersoSharedVaultInfosScreen", "You are the only owner of this shared vault: make another recipient owner first."));
                reason->setObjectName(QStringLiteral("onlyOwnerReason"));
                // Disabled and connected to nothing: this entry serves as a line of text in the
                // menu.
                reason->setEnabled(false);
            }
            layout->addWidget(button);
        }
        m_rows->addWidget(row);
    }
    // Only owners see the add button. It is placed again here because a rebuild can show it
    // without any resize taking place.
    m_addRecipient->setVisible(iAmOwner);
    placeAddButton();
}

// The story drives the whole exchange and calls back for the choice of a contact and for each
// outcome. The toast callbacks capture nothing from the page, so they work even if it has closed;
// only the picker needs the page, and it holds it through a QPointer.
void PersoSharedVaultInfosScreen::onAddRecipientPressed()
{
    QPointer<QWidget> page(this);
    storyPersoSharedVaultAddRecipient(
        {.elementId = m_elementId,
         .onError = [](const TessalyException*) { TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Cannot invite contact")); },
         .onNoInvitableContact = [] { TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "No trusted contact to invite")); },
         .onContactNotConfirmed = [] { TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "This contact has not yet accepted your invitation.")); },
         .onSuccess = [] { TessalyNotifications::success(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Successfully invited contact")); },
         .chooseContact = [page](std::vector<TrustedContactState> contacts) { return pickContact(page, std::move(contacts)); }});
}

// The title asks the question and the message gives the consequence. The name is copied into the
// error callback, which may run after the page and its rows are gone.
void PersoSharedVaultInfosScreen::onMakeOwnerPressed(std::int64_t recipientIndex, QString recipientName)
{
    confirmThenRun(this, QCoreApplication::translate("PersoSharedVaultInfosScreen", "He/she will be able to perform potentially destructive actions on elements of this shared vault."),
                   QCoreApplication::translate("PersoSharedVaultInfosScreen", "Make owner"), DialogTone::warning,
                   QCoreApplication::translate("PersoSharedVaultInfosScreen", "Make %1 owner of this shared vault?").arg(recipientName), storyPersoSharedVaultGiveOwnership,
                   {.elementId = m_elementId,
                    .recipientIndex = recipientIndex,
                    .onError =
                        [recipientName](const TessalyException* error) {
                            // Both values go into one arg() call, so a "%2" inside a recipient's
                            // name is not taken for the reason's placeholder.
                            TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Cannot promote %1 to owner: %2").arg(recipientName, reasonOf(error)));
                        },
                    .onSuccess = [] { TessalyNotifications::success(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Done")); }});
}

// Here the message is itself the question, so the dialog gets no title. Removing one's own
// ownership goes through this same path, with the user's own index.
void PersoSharedVaultInfosScreen::onRemoveOwnershipPressed(std::int64_t recipientIndex, QString recipientName)
{
    confirmThenRun(this, QCoreApplication::translate("PersoSharedVaultInfosScreen", "Remove %1 ownership of this shared vault?").arg(recipientName), QCoreApplication::translate("PersoSharedVaultInfosScreen", "Remove ownership"),
                   DialogTone::warning, std::nullopt, storyPersoSharedVaultRemoveOwnership,
                   {.elementId = m_elementId,
                    .recipientIndex = recipientIndex,
                    .onError =
                        [recipientName](const TessalyException* error) {
                            TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Cannot revoke %1 %2").arg(recipientName, reasonOf(error)));
                        },
                    .onSuccess = [] { TessalyNotifications::success(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Done")); }});
}

// The request designates the recipient by index; the name does not go into it. The failure toast
// has a fixed text, unlike the ownership changes, which add the exception's reason.
void PersoSharedVaultInfosScreen::excludeRecipient(std::int64_t recipientIndex, QString recipientName)
{
    confirmThenRun(this, QCoreApplication::translate("PersoSharedVaultInfosScreen", "He/she will not be able to access it anymore."), QCoreApplication::translate("PersoSharedVaultInfosScreen", "Exclude"), DialogTone::destructive,
                   QCoreApplication::translate("PersoSharedVaultInfosScreen", "Remove %1 access to %2 ?").arg(m_displayName, recipientName), storyPersoSharedVaultExcludeRecipient,
                   {.elementId = m_elementId,
                    .recipientIndex = recipientIndex,
                    .onError = [](const TessalyException*) { TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "The recipients exclusion failed.")); },
                    .onSuccess = [] { TessalyNotifications::success(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Contact exluded")); }});
}

// Takes the user's own index from m_myIndex, which had a value when the row offering this action
// was built. It is copied into the request before the dialog opens, so a rebuild during the
// question does not alter it.
void PersoSharedVaultInfosScreen::leaveSharedZone()
{
    confirmThenRun(this, QCoreApplication::translate("PersoSharedVaultInfosScreen", "You will not be able to access it anymore."), QCoreApplication::translate("PersoSharedVaultInfosScreen", "Leave"), DialogTone::destructive,
                   QCoreApplication::translate("PersoSharedVaultInfosScreen", "Leave this shared vault?"), storyPersoSharedVaultLeave,
                   {.elementId = m_elementId,
                    .recipientIndex = m_myIndex,
                    .onError = [](const TessalyException*) { TessalyNotifications::error(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Cannot leave shared vault")); },
                    .onSuccess =
                        [] {
                            // After leaving, this page has nothing left to show, so success also
                            // goes back to the vault page. The callback captures nothing and does
                            // not depend on this page still existing.
                            TessalyNotifications::success(QCoreApplication::translate("PersoSharedVaultInfosScreen", "Shared vault left"));
                            finishToVaultPage();
                        }});
}

// Does nothing when there is no root navigator. The name is only for display: the page finds its
// shared vault by the element id.
void openPersoSharedVaultInfos(const std::string& elementId, const QString& displayName)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(new PersoSharedVaultInfosScreen(elementId, displayName));
}

}  // namespace tessaly
