/*
 * Shows the trusted contacts of a vault as a list of tiles with warnings and a floating button for
 * new contacts, and offers a dialog for picking one contact. The list rebuilds its rows from
 * shared state whenever that state reports a change, which destroys the tiles, menus included. A
 * menu action therefore hands a story copies of the contact, callbacks that show toasts, and a
 * guarded pointer to the lasting list view on which questions and result pages depend. The stories
 * run as coroutines and call those callbacks after the menu handler has returned.
 */
#include "app/pages/contacts/contact_list_view.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/pages/contacts/contact_page_parts.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/settings/settings_rules.h"
#include "app/pages/vault/vault_tabs.h"
#include "app/shell/navigator.h"
#include "state/credentials/element_lists.h"
#include "state/vaults/current_vault.h"
#include "stories/contacts/trusted_contact_stories.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

// Glyphs of the icon font that the shared table does not name.
constexpr auto kPersonGlyph = static_cast<MaterialGlyph>(0xe7fd);
constexpr auto kPersonAddGlyph = static_cast<MaterialGlyph>(0xe7fe);
constexpr auto kBackupGlyph = static_cast<MaterialGlyph>(0xe864);
constexpr auto kBlockGlyph = static_cast<MaterialGlyph>(0xe14b);
constexpr auto kKeyGlyph = static_cast<MaterialGlyph>(0xe73c);
constexpr auto kServerGlyph = static_cast<MaterialGlyph>(0xe875);
constexpr auto kUpdateGlyph = static_cast<MaterialGlyph>(0xe923);
constexpr auto kQrCodeGlyph = static_cast<MaterialGlyph>(0xef6b);

// Actions of one family share a glyph: both revocations, and the two actions on a master password
// backup.
MaterialGlyph actionGlyph(ContactTileAction action)
{
    switch (action) {
    case ContactTileAction::initDataBackup: return kBackupGlyph;
    case ContactTileAction::cancelDataBackup:
    case ContactTileAction::cancelMasterPasswordBackup: return kBlockGlyph;
    case ContactTileAction::giveBackupOfMyMasterPassword:
    case ContactTileAction::generateMasterPasswordBackupCode: return kKeyGlyph;
    case ContactTileAction::generateDataBackupCode: return kServerGlyph;
    case ContactTileAction::reinvite: return kUpdateGlyph;
    case ContactTileAction::edit: return MaterialGlyph::edit;
    case ContactTileAction::delete_: return MaterialGlyph::delete_;
    }
    // The switch has no default, so compilers can warn about a new action without a glyph. This
    // line serves only a value outside the enumerators.
    return MaterialGlyph::info;
}

// With a subscriber, the caller is also told of later changes; with null, the list is just read
// once.
std::vector<TrustedContactState> listedContacts(Subscriber* subscriber)
{
    if (subscriber) {
        subscriber->listen(trustedContactListState());
        // The master-password warning also follows the vault's own password.
        subscriber->listen(vaultStateUpdateCounter());
    }
    // A list that has no value yet is returned as an empty one, so callers cannot tell the two
    // apart. The result is a copy, independent of later changes to the state.
    const auto& contacts = trustedContactListState().value();
    return contacts ? *contacts : std::vector<TrustedContactState>{};
}

QLabel* wrapped(const QString& text, const TextStyle& style)
{
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(true);
    return label;
}


// Yes/no questions asked only while the tile is shown; anything but yes is no.
QCoro::Task<bool> askWhileShown(QPointer<QWidget> context, DialogLabel cancel, QString message, DialogLabel confirm,
                                std::optional<QString> title)
{
    // The test is made when the question is due, not when it was prepared: a story may work for a
    // while first, and if the view has gone meanwhile the answer is no.
    if (!context) co_return false;
    // The texts are by-value parameters of this coroutine and are moved on into the dialog's task.
    // References to the caller's temporaries would dangle after the first suspension.
    QCoro::Task<bool> asking = showConfirmationDialog(context, std::move(cancel), std::move(message), std::move(confirm), std::move(title));
    co_return co_await std::move(asking);
}

// Returns a function, so no dialog appears until the story calls it. The lambda is not itself a
// coroutine: it passes copies of its captures to askWhileShown(), so the pending question does not
// depend on the lambda staying alive.
ContactConfirmation proceedQuestion(QPointer<QWidget> context, QString title, QString message)
{
    return [context, title, message] {
        return askWhileShown(context, DialogLabel{dialogButtonText(QCoreApplication::translate("ContactListView", "Cancel"))}, message,
                             DialogLabel{dialogButtonText(QCoreApplication::translate("ContactListView", "Proceed"))}, title);
    };
}

ContactConfirmation identityWarning(QPointer<QWidget> context, QString name)
{
    return [context, name] {
        const QString message =
            QCoreApplication::translate("ContactListView", "CAREFUL: Before proceeding, make sure that the person who asks you to activate this procedure is indeed %1. Do not trust a simple written message. You must see %1 or talk to him or her on the phone to verify his identity. Without that, you could reveal %1's data to an usurper.")
                .arg(name);
        return askWhileShown(context, DialogLabel{dialogButtonText(QCoreApplication::translate("ContactListView", "Cancel"))}, message,
                             DialogLabel{QCoreApplication::translate("ContactListView", "THIS IS %1, PROCEED").arg(name).toUpper(), DialogTone::warning},
                             QCoreApplication::translate("ContactListView", "With great power comes great responsibility"));
    };
}

// Uses the yes/no dialog for a choice between two versions: the cancel side, "7.0 to 7.3", gives
// false and the confirm side, "7.4 or higher", gives true. A view that has gone also gives false,
// so it counts as the older range. The answer serves as acceptsWholeKeyList.
ContactConfirmation versionQuestion(QPointer<QWidget> context)
{
    return [context] {
        return askWhileShown(context, DialogLabel{QCoreApplication::translate("ContactListView", "7.0 to 7.3")}, QCoreApplication::translate("ContactListView", "What version of the app is your contact using?"),
                             DialogLabel{QCoreApplication::translate("ContactListView", "7.4 or higher")}, std::nullopt);
    };
}

QCoro::Task<bool> confirmDeletion(QPointer<QWidget> context, QString name)
{
    if (!context) co_return false;
    // The name is filled into the first sentence before the second is appended, so arg() works on
    // the first only.
    const QString message =
        QCoreApplication::translate("ContactListView", "This will remove the accounts and backups %1 shares with you and %1 will no longer have access to the accounts you share with him or her.")
            .arg(name) +
        QLatin1Char('\n') + QCoreApplication::translate("ContactListView", "This DOES NOT delete any shared vault that you could have with this contact.");
    QCoro::Task<bool> asking = showDeletionConfirmationDialog(context, message, QCoreApplication::translate("ContactListView", "Delete this trusted contact ?"));
    co_return co_await std::move(asking);
}

// The warning tile in a holder of that name: the tile's own name carries its look.
QWidget* namedWarning(const char* objectName, const QString& text)
{
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AdviceTile::warning(text));
    return holder;
}

// The callback captures nothing, so it still works when the tile or the list has gone.
std::function<void()> genericErrorToast()
{
    return [] { TessalyNotifications::error(genericErrorMessage()); };
}

// The text is kept by value, since the story calls back after the handler that composed it has
// returned.
std::function<void()> successToast(QString text)
{
    return [text] { TessalyNotifications::success(text); };
}

// Done all the same: only the other devices learn of it later.
std::function<void(const TessalyException*)> notSynchronisedToast(QString text)
{
    return [text](const TessalyException* error) { TessalyNotifications::success(titledErrorText(text, error)); };
}

// Takes ownership of the page. The caller has already built it, so when the view has gone or there
// is no navigator it must be deleted here; otherwise it passes to the navigator.
void pushIfShown(const QPointer<QWidget>& tile, QWidget* page)
{
    Navigator* navigator = Navigator::root();
    if (!tile || !navigator) {
        delete page;
        return;
    }
    navigator->push(page);
}

// Starts one of the stories that share this signature. The request is taken by value and moved on,
// so the temporary built by the caller need not outlive the call.
QCoro::Task<> runContactStory(QCoro::Task<> (*story)(TrustedContactRequest), TrustedContactRequest request)
{
    QCoro::Task<> running = story(std::move(request));
    co_await std::move(running);
}

// Asks for the new name, then runs the story. The contact is a copy, because the tile it came from
// can be replaced while the dialog is open.
QCoro::Task<> editName(QPointer<QWidget> tile, TrustedContactState contact)
{
    if (!tile) co_return;
    QCoro::Task<std::optional<QString>> asking =
        showTextEditionDialog(tile, QCoreApplication::translate("ContactListView", "New contact name"), QString::fromStdString(contact.name()));
    const std::optional<QString> name = co_await std::move(asking);
    // Leaving the dialog without a name ends here, before any request is made.
    if (!name) co_return;
    // Named, not temporaries of the co_await expression (GCC 12 destroys those twice).
    EditTrustedContactNameRequest request{.contact = std::move(contact),
                                          .newName = name->toStdString(),
                                          .onError = genericErrorToast(),
                                          .onSuccess = successToast(QCoreApplication::translate("ContactListView", "Contact updated"))};
    QCoro::Task<> editing = storyEditTrustedContactName(std::move(request));
    co_await std::move(editing);
}

QCoro::Task<> deleteContact(QPointer<QWidget> tile, TrustedContactState contact)
{
    // The name is copied first: the contact is moved into the request on the next line, while the
    // question still needs the name.
    const QString name = QString::fromStdString(contact.name());
    TrustedContactRequest request{.contact = std::move(contact),
                                  .confirm = [tile, name] { return confirmDeletion(tile, name); },
                                  .onError = genericErrorToast(),
                                  .onSuccess = successToast(QCoreApplication::translate("ContactListView", "Contact deleted"))};
    QCoro::Task<> deleting = storyDeleteTrustedContact(std::move(request));
    co_await std::move(deleting);
}

}  // namespace

// The menu button takes its name from m_contact, as the parameter has already been moved from.
// This needs m_contact to be declared before m_menuButton. The index serves only the object names,
// such as contactTile_0 for the first row.
TrustedContactTile::TrustedContactTile(TrustedContactState contact, int index, QWidget* parent)
    : QWidget(parent),
      m_contact(std::move(contact)),
      m_menuButton(popupMenuButton(QStringLiteral("contactMenuButton_%1").arg(index), QString::fromStdString(m_contact.name())))
{
    setObjectName(QStringLiteral("contactTile_%1").arg(index));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(16);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(kPersonGlyph, 24, palette::color(palette::kIconGrey), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Every text wraps: the tile is never wider than a narrow window.
    QLabel* name = plainLabel(QString::fromStdString(m_contact.name()), QuorvelFont::elementTitle());
    name->setObjectName(QStringLiteral("contactName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    for (const ContactSubtitleLine& line : contactTileSubtitle(m_contact)) {
        QLabel* label = plainLabel(line.text, line.isHeading ? QuorvelFont::hintMedium() : QuorvelFont::hintRegular());
        label->setObjectName(line.isHeading ? QStringLiteral("contactSubtitleHeading") : QStringLiteral("contactSubtitleLine"));
        label->setWordWrap(true);
        // Lines under a heading are indented by 16 pixels, so they read as belonging to it.
        if (!line.isHeading) label->setContentsMargins(16, 0, 0, 0);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);

    if (m_contact.invitationPending()) {
        QLabel* pending = plainLabel(QCoreApplication::translate("ContactListView", "Invitation pending"), QuorvelFont::hintRegular());
        pending->setObjectName(QStringLiteral("invitationPending"));
        pending->setWordWrap(true);
        row->addWidget(pending, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    // The menu is filled now and again at each opening. A tile built without a parent is its own
    // window() at this point, so the width limit only becomes right when the menu opens inside the
    // real window.
    connect(m_menuButton->menu(), &QMenu::aboutToShow, this, [this] { fillMenu(); });
    fillMenu();
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);
}

// Finds the widget that dialogs and result pages should depend on. A rebuild of the list deletes
// this tile, perhaps while a story still runs; the enclosing ContactListView stays, so a guard on
// it holds where one on the tile would be cleared. A tile outside such a list falls back to
// itself.
QWidget* TrustedContactTile::mountedOwner()
{
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (auto* list = qobject_cast<ContactListView*>(widget)) return list;
    }
    return this;
}

void TrustedContactTile::fillMenu()
{
    QMenu* menu = m_menuButton->menu();
    // clear() also deletes the actions the menu owns, and their connections with them, so
    // refilling neither doubles the entries nor runs an action twice.
    menu->clear();
    // Three quarters of the window, but at least 200 pixels: a window of 1000 gives 750, while one
    // of 240 would give 180 and so gets 200.
    if (window()) menu->setMaximumWidth(std::max(200, window()->width() * 3 / 4));
    for (const ContactMenuEntry& entry : contactTileMenu(m_contact)) {
        switch (entry.kind) {
        case ContactMenuEntry::Kind::divider: menu->addSeparator(); break;
        case ContactMenuEntry::Kind::heading: {
            QAction* heading = menu->addAction(entry.heading);
            // A disabled action serves as a title: it is shown but cannot be chosen.
            heading->setEnabled(false);
            heading->setObjectName(QStringLiteral("contactMenuHeading"));
            break;
        }
        case ContactMenuEntry::Kind::action: {
            const QColor color = palette::color(isDestructive(entry.action) ? palette::kErrorRed : palette::kIconGrey);
            QAction* action = menu->addAction(materialButtonIcon(actionGlyph(entry.action), 24, color),
                                              contactTileActionLabel(entry.action));
            // The object name comes from the action and not from its label, which changes with the
            // language.
            action->setObjectName(QString::fromStdString(toString(entry.action)));
            // The action is copied into the capture: entry is a loop reference and no longer
            // exists when the user makes a choice.
            connect(action, &QAction::triggered, this, [this, which = entry.action] { run(which); });
            break;
        }
        }
    }
}

// Every handler below works on m_contact as it was when the tile was built; a changed contact
// arrives as a new tile after a rebuild.
void TrustedContactTile::run(ContactTileAction action)
{
    switch (action) {
    case ContactTileAction::initDataBackup: onInitBackupPressed(); break;
    case ContactTileAction::cancelDataBackup: onCancelDataBackupPressed(); break;
    case ContactTileAction::cancelMasterPasswordBackup: onCancelMasterPasswordBackupPressed(); break;
    case ContactTileAction::generateDataBackupCode: onGenerateDataBackupCodePressed(); break;
    case ContactTileAction::generateMasterPasswordBackupCode: onGenerateMasterPasswordBackupCodePressed(); break;
    case ContactTileAction::reinvite: onReinvitePressed(); break;
    case ContactTileAction::edit: onEditPressed(); break;
    case ContactTileAction::delete_: onDeletePressed(); break;
    case ContactTileAction::giveBackupOfMyMasterPassword: onSendBackupOfMyMasterPasswordToTrustedContact(); break;
    }
}

// The returned task is dropped. A QCoro coroutine keeps running without it, so this handler
// returns at the story's first suspension and the outcome shows only through the callbacks.
void TrustedContactTile::onInitBackupPressed()
{
    const QString name = QString::fromStdString(m_contact.name());
    runContactStory(storyInitDataBackupWithContact,
                    {.contact = m_contact,
                     .confirm = proceedQuestion(mountedOwner(), QCoreApplication::translate("ContactListView", "Entrust data backup"),
                                                QCoreApplication::translate("ContactListView", "You are about to give %1 an access to an encrypted copy of your data. If you have a master password, %1 will not be able to read it. Do you want to proceed?")
                                                    .arg(name)),
                     .onError = genericErrorToast(),
                     .onSuccess = successToast(QCoreApplication::translate("ContactListView", "Encrypted copy of your data sent to %1").arg(name))});
}

// Has one more ending than entrusting the backup: the revocation may be done here but not yet
// synchronised. The user is then told that it succeeded and that the change follows later.
void TrustedContactTile::onCancelDataBackupPressed()
{
    const QString name = QString::fromStdString(m_contact.name());
    runContactStory(storyCancelDataBackupWithContact,
                    {.contact = m_contact,
                     .confirm = proceedQuestion(mountedOwner(), QCoreApplication::translate("ContactListView", "Revoke data backup"),
                                                QCoreApplication::translate("ContactListView", "%1 will no longer be able to help you recover your data in case you lose all your devices. Do you want to proceed?")
                                                    .arg(name)),
                     .onError = genericErrorToast(),
                     .onSuccess = successToast(QCoreApplication::translate("ContactListView", "Data backup with %1 revoked.").arg(name)),
                     .onDoneNotSynchronised = notSynchronisedToast(
                         QCoreApplication::translate("ContactListView", "Data backup with %1 revoked. The change will be synchronised later")
                             .arg(name))});
}

// Takes the same course as revoking the data backup, with its own story and texts, so the two
// kinds of backup are revoked separately.
void TrustedContactTile::onCancelMasterPasswordBackupPressed()
{
    const QString name = QString::fromStdString(m_contact.name());
    runContactStory(storyCancelMasterPasswordBackupWithContact,
                    {.contact = m_contact,
                     .confirm = proceedQuestion(mountedOwner(), QCoreApplication::translate("ContactListView", "Revoke master password backup"),
                                                QCoreApplication::translate("ContactListView", "%1 will no longer be able to help you reset your master password. Do you want to proceed?")
                                                    .arg(name)),
                     .onError = genericErrorToast(),
                     .onSuccess = successToast(QCoreApplication::translate("ContactListView", "Master password backup with %1 revoked.").arg(name)),
                     .onDoneNotSynchronised = notSynchronisedToast(
                         QCoreApplication::translate("ContactListView",
                                                     "Master password backup with %1 revoked. The change will be synchronised later")
                             .arg(name))});
}

void TrustedContactTile::onSendBackupOfMyMasterPasswordToTrustedContact()
{
    runContactStory(storyInitMasterPasswordBackupWithContact,
                    {.contact = m_contact,
                     .confirm = {},
                     .onError = [] { TessalyNotifications::error(QCoreApplication::translate("ContactListView", "Cannot activate forgotten password procedure: ")); },
                     .onSuccess = successToast(QCoreApplication::translate("ContactListView", "Forgotten password procedure activated"))});
}

// The identity warning goes to the story as its confirmation, and the code arrives only through
// onSuccess. One guarded pointer serves both ends: the warning needs the view to ask, and the
// result page is pushed only if the view is still there.
void TrustedContactTile::onGenerateDataBackupCodePressed()
{
    QPointer<QWidget> tile(mountedOwner());
    const QString name = QString::fromStdString(m_contact.name());
    storyGenerateContactDataBackupCode(
        {.contact = m_contact,
         .confirm = identityWarning(tile, name),
         .acceptsWholeKeyList = {},
         .onError = genericErrorToast(),
         .onSuccess = [tile, name](const PhysicalDataTransferDTO& code) {
             // The page receives its own converted text, so it does not hold on to the reference,
             // which belongs to the callback.
             pushIfShown(tile, new ContactBackupToRestoreScreen(name, code.expirationDate,
                                                                QString::fromStdString(code.physicalTransferCodes)));
         }});
}

// Works as for the data backup code but also supplies versionQuestion(), whose yes tells the story
// that the contact's app accepts the whole key list.
void TrustedContactTile::onGenerateMasterPasswordBackupCodePressed()
{
    QPointer<QWidget> tile(mountedOwner());
    const QString name = QString::fromStdString(m_contact.name());
    storyGenerateContactMasterPasswordBackupCode(
        {.contact = m_contact,
         .confirm = identityWarning(tile, name),
         .acceptsWholeKeyList = versionQuestion(tile),
         .onError = genericErrorToast(),
         .onSuccess = [tile, name](const PhysicalDataTransferDTO& code) {
             pushIfShown(tile, new ContactMasterPasswordToRestoreScreen(name, code.expirationDate,
                                                                        QString::fromStdString(code.physicalTransferCodes)));
         }});
}

// Asks nothing, since the request carries no confirmation. The story returns a fresh invitation
// together with the user's own name, and the page shown needs both names: the contact's and the
// user's.
void TrustedContactTile::onReinvitePressed()
{
    QPointer<QWidget> tile(mountedOwner());
    const QString name = QString::fromStdString(m_contact.name());
    storyReinviteTrustedContact(
        {.contact = m_contact,
         .onError = genericErrorToast(),
         .onSuccess = [tile, name](const PhysicalDataTransferDTO& invitation, const std::string& myName) {
             pushIfShown(tile, new NewContactQRScreen(name, QString::fromStdString(myName),
                                                      QString::fromStdString(invitation.physicalTransferCodes),
                                                      invitation.expirationDate));
         }});
}

// Passes a copy of the contact and the lasting view, so the coroutine never comes back to this
// tile, which may be gone before the user has finished typing.
void TrustedContactTile::onEditPressed()
{
    editName(mountedOwner(), m_contact);
}

// A deleted contact can take this tile with it as the list rebuilds, so the coroutine works only
// with copies and the view.
void TrustedContactTile::onDeletePressed()
{
    deleteContact(mountedOwner(), m_contact);
}

// The button is a child of the view but in no layout, so it floats over the scroll area and
// placeSpeedDial() has to position it. The first rebuild() comes last, as it uses the column and
// the button.
ContactListView::ContactListView(QWidget* parent)
    : QWidget(parent),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_column(new QVBoxLayout),
      m_speedDial(new QToolButton(this))
{
    setObjectName(QStringLiteral("contactListView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    // The space at the bottom lets the last row scroll clear of the floating button.
    contentLayout->setContentsMargins(0, 0, 0, 128);
    m_column->setSpacing(0);
    contentLayout->addLayout(m_column);
    contentLayout->addStretch(1);
    auto* scroll = plainScrollArea(new QScrollArea);
    scroll->setObjectName(QStringLiteral("contactListScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    capContentWidth(scroll, 24);
    outer->addWidget(scroll);

    m_speedDial->setObjectName(QStringLiteral("addContactSpeedDial"));
    styleFloatingButton(m_speedDial, kPersonAddGlyph);
    connect(m_speedDial, &QToolButton::clicked, this, [this] { setSpeedDialOpen(!m_speedDialOpen); });
    // Creates one entry of the opened dial, hidden at first. It is given a function that makes the
    // page, so a page exists only once its entry is pressed and a navigator is there to take it.
    const auto entry = [this](MaterialGlyph glyph, const QString& label, const char* name, std::function<QWidget*()> page) {
        auto* child = new TessalySpeedDialChild(
            QIcon(materialIcon(glyph, 24, palette::color(palette::kPrimaryPurple), devicePixelRatioF())), label,
            [this, page] {
                // The dial is folded before the new page covers the view, so it is closed when the
                // user comes back.
                setSpeedDialOpen(false);
                if (Navigator* navigator = Navigator::root()) navigator->push(page());
            },
            std::max(width(), 360), this);
        child->setObjectName(QString::fromLatin1(name));
        child->iconButton()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        child->hide();
        m_speedDialChildren.push_back(child);
    };
    // The order of these calls is the order on screen: placeSpeedDial() stacks from the button
    // upwards, so the first entry is the nearest to it.
    entry(kQrCodeGlyph, QCoreApplication::translate("ContactListView", "Scan an invitation code"), "scanInvitationEntry", [] { return new NewContactScanScreen; });
    entry(kPersonAddGlyph, QCoreApplication::translate("ContactListView", "Generate an invitation"), "generateInvitationEntry", [] { return new NewContactScreen; });
    // Gives the button its closed icon and accessible name, which are not set anywhere before.
    setSpeedDialOpen(false);
    rebuild();
}

// Keeps the flag, the icon, the accessible name and the entries in step; changing m_speedDialOpen
// elsewhere would leave the others behind.
void ContactListView::setSpeedDialOpen(bool open)
{
    m_speedDialOpen = open;
    m_speedDial->setIcon(QIcon(materialIcon(open ? MaterialGlyph::close : kPersonAddGlyph, 28, Qt::white, devicePixelRatioF())));
    m_speedDial->setAccessibleName(open ? QCoreApplication::translate("ContactListView", "Close") : QCoreApplication::translate("ContactListView", "Add a trusted contact"));
    for (TessalySpeedDialChild* child : m_speedDialChildren) child->setVisible(open);
    placeSpeedDial();
}

void ContactListView::resizeEvent(QResizeEvent* event)
{
    // No layout moves the button and its entries, so each change of size has to place them again.
    QWidget::resizeEvent(event);
    placeSpeedDial();
}

// Stacks the entries above the button with gaps of 8 pixels, 16 from the right edge. With the
// button at y 500 and entries 40 high, bottom starts at 492, so the first entry sits at 452;
// bottom then becomes 444 and the second sits at 404.
void ContactListView::placeSpeedDial()
{
    placeFloatingButton(m_speedDial);
    int bottom = m_speedDial->y() - 8;
    for (TessalySpeedDialChild* child : m_speedDialChildren) {
        // The size is brought up to date first, because both coordinates below depend on it.
        child->adjustSize();
        child->move(width() - child->width() - 16, bottom - child->height());
        bottom -= child->height() + 8;
        child->raise();
    }
}

// Makes all rows anew from the current state. Subscriptions are dropped first and taken again by
// listedContacts(), so each run follows just what it has read. The contacts are a local copy, and
// each tile gets its own.
void ContactListView::rebuild()
{
    m_subscriber->clear();
    const std::vector<TrustedContactState> contacts = listedContacts(&m_subscriber->subscriber());
    clearRows(m_column);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("contactListHeader"));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 12);
    headerLayout->setSpacing(12);
    QLabel* intro = wrapped(QCoreApplication::translate("ContactListView", "This page displays your trusted contacts.") + QStringLiteral("\n\n") +
                                QCoreApplication::translate("ContactListView", "You can share secrets with them securely, and you can nominate them to help you recover your data if you've lost all your devices, or to help you recover your master password if you've forgotten it.") +
                                QStringLiteral("\n\n") +
                                QCoreApplication::translate("ContactListView", "Please note that if you lose all your devices and also have forgotten your master password, your data will no longer be decryptable."),
                            QuorvelFont::hintRegular());
    intro->setObjectName(QStringLiteral("contactListIntroduction"));
    headerLayout->addWidget(intro);
    const bool anyDataBackup =
        std::any_of(contacts.begin(), contacts.end(), [](const TrustedContactState& c) { return c.hasMyDataBackup(); });
    if (!anyDataBackup) {
        headerLayout->addWidget(namedWarning(
            "dataBackupWarning",
            QCoreApplication::translate("ContactListView", "DANGER! You have not set up a backup of your vault with a trusted contact. If you lose all your devices, your data will be lost.")));
    }
    // This test depends on more than the contacts, which is why listedContacts() also listens to
    // the vault's update counter.
    if (shouldShowPasswordBackupWarning(contacts)) {
        headerLayout->addWidget(namedWarning(
            "masterPasswordBackupWarning",
            QCoreApplication::translate("ContactListView", "DANGER! You have not set up a backup of your master password with a trusted contact. You will not be able to use the forgotten password procedure. Go to \"menu\" > \"Vault's password & biometry\" to active the backup.")));
    }
    if (contacts.empty()) {
        QLabel* none = plainLabel(QCoreApplication::translate("ContactListView", "No trusted contacts."), QuorvelFont::bodyNormal());
        none->setObjectName(QStringLiteral("noTrustedContacts"));
        none->setAlignment(Qt::AlignCenter);
        headerLayout->addWidget(none);
    }
    m_column->addWidget(header);
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        // The divider comes before each tile, so one also separates the header from the first
        // contact and none follows the last.
        m_column->addWidget(thinDivider());
        m_column->addWidget(new TrustedContactTile(contacts[i], static_cast<int>(i)));
    }
    // Places the floating button and its entries again after the rows beneath them have changed.
    placeSpeedDial();
}

// The combo box is filled in the order of m_contacts, so a row number is also an index into that
// list; sorting one without the other would return the wrong contact.
TrustedContactPicker::TrustedContactPicker(std::vector<TrustedContactState> contacts, QWidget* parent)
    : QWidget(parent), m_contacts(std::move(contacts)), m_combo(new QComboBox)
{
    setObjectName(QStringLiteral("trustedContactPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_combo->setObjectName(QStringLiteral("trustedContactCombo"));
    m_combo->setAccessibleName(QCoreApplication::translate("ContactListView", "Select a contact"));
    for (const TrustedContactState& contact : m_contacts) m_combo->addItem(QString::fromStdString(contact.name()));
    // QComboBox selects the first item by itself when it is added. The selection is reset so that
    // the user has to choose, and the signal is connected afterwards, so these changes are not
    // reported as a choice.
    m_combo->setCurrentIndex(-1);
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::currentIndexChanged, this, &TrustedContactPicker::selectionChanged);
}

// Goes by position and not by name, so two contacts with the same name still give their own ids.
// Without a selection the index is -1 and the result is none.
std::optional<std::string> TrustedContactPicker::selectedId() const
{
    const int index = m_combo->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_contacts.size())) return std::nullopt;
    return m_contacts[static_cast<std::size_t>(index)].id();
}

QCoro::Task<std::optional<std::string>> showTrustedContactPicker(QWidget* context, std::vector<TrustedContactState> contacts)
{
    auto* dialog = new AlertDialog(context, true);
    dialog->setObjectName(QStringLiteral("trustedContactPickerDialog"));
    dialog->setTitle(QCoreApplication::translate("ContactListView", "Select a contact"));
    auto* picker = new TrustedContactPicker(std::move(contacts));
    dialog->content()->addWidget(picker);
    // The OK action writes here by reference. That holds because the variable lives in this
    // coroutine's frame, which stays suspended until the dialog has closed.
    std::optional<std::string> chosen;
    dialog->addAction(dialogButtonText(QCoreApplication::translate("ContactListView", "Cancel")), [dialog] { dialog->reject(); }, QStringLiteral("cancelButton"));
    QPushButton* ok = dialog->addAction(
        dialogButtonText(QCoreApplication::translate("ContactListView", "OK")),
        [dialog, picker, &chosen] {
            // The id is read while the picker still exists; after the wait below, the dialog and
            // its content may be gone.
            chosen = picker->selectedId();
            if (chosen) dialog->accept();
        },
        QStringLiteral("okButton"), DialogActionRole::primary);
    // OK stays disabled until a contact is selected. The action checks again, so an accepted
    // dialog has an id in chosen.
    ok->setEnabled(false);
    QObject::connect(picker, &TrustedContactPicker::selectionChanged, ok, [picker, ok] { ok->setEnabled(picker->selectedId().has_value()); });
    QCoro::Task<int> closing = execDialog(dialog);
    const int result = co_await std::move(closing);
    // Closing the dialog in another way than with OK gives none.
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return chosen;
}

void installContactPages()
{
    // Hands over a function, so a list view is created only when the function is called. A
    // professional vault gets an empty widget and not null, so the caller has something to place
    // in either case.
    registerVaultTabContent(VaultTab::contacts, [](bool isPro) -> QWidget* {
        if (isPro) return new QWidget;
        return new ContactListView;
    });
}

}  // namespace tessaly
