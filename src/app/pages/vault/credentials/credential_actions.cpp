/*
 * Builds the context menus of credentials and folders, shared or not, and carries out the action
 * picked in them. A build function reads access level, selection or recipient count once, turns a
 * list of entries into QActions and binds them to the matching run function. The run function
 * mostly fills a request with dialogs and toasts and hands it to a story, which decides when to
 * call them; other actions emit a route signal or change the selection. Several shared-vault
 * operations go through the table in sharedVaultMenuStories(), and offered() hides the entries
 * whose slot is empty. Widgets are held as QPointer and elements as shared_ptr, because a dialog
 * suspends the work and the widget may be gone when it resumes.
 */
#include "app/pages/vault/credentials/credential_actions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/vault/credentials/credential_routes.h"
#include "model/elements/element_id.h"
#include "model/views/folder_for_display.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "platform/async/frame_linkage.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "state/sharing/shared_vault_recipients.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_stories.h"
#include "stories/credentials/credential_vault.h"
#include "stories/selection/selection_stories.h"
#include "stories/trash/trash_stories.h"
#include "ui/l10n/exception_messages.h"
#include "ui/theme/assets.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/svg_icon.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/menus/window_menu.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/use_access_level.h"

namespace tessaly {
namespace {

using Element = std::shared_ptr<const CredentialElementState>;
using Folder = std::shared_ptr<const FolderForDisplay>;

// Model strings are std::string and are read as UTF-8 here; names and paths pass through this
// before they reach a widget or a toast.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// False also when there is no current vault. canCreateSharedFolder() then answers true, so the
// entry can be offered without a vault, and addSharedFolder() is what stops, because it tests the
// vault itself.
bool currentVaultIsPro()
{
    const std::optional<CurrentVault>& vault = currentVault().value();
    return vault && vault->isPro;
}

// Translated at the call, in the CredentialList context like the other texts here. Moving a string
// to another class's tr() would detach it from its existing translation.
QString genericError()
{
    return CredentialList::tr("An error occured.");
}

// What the user sees of one of the app's exceptions.
QString userErrorText(const TessalyException& error)
{
    // exceptionMessage() yields nothing for an exception without a text of its own; the generic
    // sentence then stands in, so a prefixed toast does not end after its colon.
    return exceptionMessage(error).value_or(genericError());
}

// The text is translated when the callback is built, not when it fires: a language change during a
// long operation does not affect the toast that ends it. The lambda owns its copy of the text, so
// it can outlive the function that made it.
std::function<void()> errorToast(QString text)
{
    return [text] { TessalyNotifications::error(text); };
}

std::function<void()> successToast(QString text)
{
    return [text] { TessalyNotifications::success(text); };
}

// The prefix is fixed when the callback is built, while the rest is worked out from the exception
// when it arrives. The prefix must bring its own separator, as in "Cannot unshare credential: ".
std::function<void(const TessalyException&)> userErrorToast(QString prefix)
{
    return [prefix](const TessalyException& error) { TessalyNotifications::error(prefix + userErrorText(error)); };
}

// The parameters are taken by value because this is a coroutine: its frame must own them while the
// dialog is open, when the caller's lambda may already be destroyed. If the widget is gone by now,
// the dialog is asked for with a null parent.
QCoro::Task<bool> askDeletion(QPointer<QWidget> context, QString message, std::optional<QString> title)
{
    auto asking = showDeletionConfirmationDialog(context ? context->window() : nullptr, message, title);
    co_return co_await std::move(asking);
}

QCoro::Task<bool> askConfirmation(QPointer<QWidget> context, QString message, QString confirm, bool destructive,
                                  std::optional<QString> title)
{
    DialogLabel cancel{dialogButtonText(CredentialList::tr("Cancel"))};
    // The destructive flag changes only the tone of the confirming button; the answer is returned
    // in the same way for both tones.
    DialogLabel ok{confirm, destructive ? DialogTone::destructive : DialogTone::plain};
    auto asking = showConfirmationDialog(context ? context->window() : nullptr, cancel, message, ok, title);
    co_return co_await std::move(asking);
}

// A plain function that passes on the dialog's task. The refusal callbacks in this file do not
// await that task, so the story that reported the refusal is not held up until the user closes the
// notice.
QCoro::Task<> informDeletionForbidden(QPointer<QWidget> context, QString message)
{
    return showInformationDialog(context ? context->window() : nullptr, message,
                                 CredentialList::tr("Deletion forbidden"));
}

// Shared by the single, shared and multiple deletion paths. Deleting a folder has its own wording,
// since there the key belongs to an account inside it.
QString accountTotpForbidden()
{
    return CredentialList::tr(
        "You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before.");
}

// True only on "FORCE DELETION": the other button and a dismissal keep the item.
QCoro::Task<bool> askForceDeletion(QPointer<QWidget> context)
{
    // The result codes are local to this function: 1 forces the deletion and 0 keeps the item. The
    // 0 given to the constructor is the same code as the keep button, and must stay different from
    // 1.
    auto* dialog = new AlertDialog(context ? context->window() : nullptr, true, 0);
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    QLabel* label = new QLabel(CredentialList::tr("The account deletion on the website failed."));
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(AdviceTile::warning(CredentialList::tr(
        "Do you want to force the deletion of this item in your vault anyway? Your account will not be deleted on the "
        "website itself.")));
    dialog
        ->addAction(
            dialogButtonText(CredentialList::tr("Force deletion")), [dialog] { dialog->done(1); },
            QStringLiteral("forceDeletionButton"), DialogActionRole::destructive)
        ->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    // Enter keeps the item.
    dialog
        ->addAction(
            dialogButtonText(CredentialList::tr("Do not delete")), [dialog] { dialog->done(0); },
            QStringLiteral("keepButton"), DialogActionRole::primary)
        ->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kPrimaryPurple)));
    // Compared with 1 exactly, so another result counts as keeping the item. A new button would
    // need its own code and its own handling here.
    co_return co_await execDialog(dialog) == 1;
}

// Tells a closed dialog from a typed text: closing gives no value, while an empty text comes back
// as an empty string. A caller that must refuse empty names has to test for that itself.
QCoro::Task<std::optional<std::string>> askText(QPointer<QWidget> context, QString label,
                                                std::optional<QString> initial)
{
    auto asking = showTextEditionDialog(context ? context->window() : nullptr, label, initial);
    const std::optional<QString> text = co_await std::move(asking);
    if (!text) co_return std::nullopt;
    co_return text->toStdString();
}

// Gives a null folder when the widget is already gone, so callers must accept null as "nothing
// chosen". The move actions pass false for isRestore and restoreFlow() passes true.
QCoro::Task<Folder> pickFolder(QPointer<QWidget> context, std::vector<Element> items, bool isRestore)
{
    if (!context) co_return Folder();
    auto picking = credentialDialogHooks().showFolderPicker(context, std::move(items), isRestore);
    co_return co_await std::move(picking);
}

// A list of one, built outside coroutine bodies: GCC 12 miscompiles braced lists there.
std::vector<Element> single(Element element)
{
    // The count-and-value constructor makes one copy of the pointer, not of the element. A Folder
    // can be passed too, since shared_ptr converts to a pointer to the base.
    return std::vector<Element>(1, std::move(element));
}

// Wraps the picker so that a story can open it when it is ready. The lambda copies the items at
// each call instead of moving them out, so the picker can be called again, and pickFolder() keeps
// its own copies while it is suspended.
FolderPicker pickerFor(QPointer<QWidget> context, std::vector<Element> items)
{
    return [context, items] { return pickFolder(context, items, false); };
}

// Chooses between two wordings only. An element that is not a SecureCodeState is spoken of as an
// account, so folders must not go through movedText() or moveFailedText(); the folder actions pass
// their own texts.
bool isSecureCode(const CredentialElementState& element)
{
    return dynamic_cast<const SecureCodeState*>(&element) != nullptr;
}

QString movedText(const CredentialElementState& element)
{
    return isSecureCode(element) ? CredentialList::tr("Secure code moved") : CredentialList::tr("Account moved");
}

QString moveFailedText(const CredentialElementState& element)
{
    return isSecureCode(element) ? CredentialList::tr("Cannot move code") : CredentialList::tr("Cannot move account");
}

QString noWriteAccessText()
{
    return CredentialList::tr("You do not have write access to this shared vault");
}

// Used as the question for items outside shared vaults and as the dialog title for shared ones,
// where deletedForAllRecipients() is the start of the message.
QString permanentlyDeleteQuestion()
{
    return CredentialList::tr("Permanently delete this item?\nThis action cannot be undone.");
}

QString deletedForAllRecipients()
{
    return CredentialList::tr(
        "This item and all its content will be permanently deleted for all recipients.\nThis action cannot be undone.");
}

// The name arrives from the story as the default and is shown already filled in. No value means
// that the dialog was closed, and it is left to the story to act on that.
QCoro::Task<std::optional<std::string>> askMyName(QPointer<QWidget> context, QString label, std::string defaultName)
{
    auto asking = askText(context, label, q(defaultName));
    co_return co_await std::move(asking);
}

// The last step of restoreFlow() for elements outside shared vaults; the target has been confirmed
// by then, so no question is asked here. It is not a coroutine: the element and the target move
// into the request before the story starts.
QCoro::Task<> restoreWithStory(Element element, std::string target)
{
    RestoreCredentialRequest request;
    request.element = std::move(element);
    request.targetId = std::move(target);
    request.onError = errorToast(CredentialList::tr("Failed to restore item"));
    request.onSuccess = successToast(CredentialList::tr("Item restored"));
    return storyRestoreCredential(std::move(request));
}

// The shared counterpart of restoreWithStory(). The slot is called without a test, so it must be
// filled; offered() leaves Restore out of the shared menus when it is not.
QCoro::Task<> restoreSharedWithStory(Element element, std::string target)
{
    SharedMenuCallbacks callbacks;
    callbacks.onError = errorToast(CredentialList::tr("Failed to restore item"));
    callbacks.onSuccess = successToast(CredentialList::tr("Item restored"));
    return sharedVaultMenuStories().restoreSharedVault(std::move(element), std::move(target), std::move(callbacks));
}

// Serves accounts, codes and folders alike, because a folder converts to an element. The question
// is passed as a callback, so the story chooses when to ask it.
QCoro::Task<> permanentlyDelete(QPointer<QWidget> context, Element element)
{
    PermanentlyDeleteCredentialRequest request;
    request.element = std::move(element);
    request.requestConfirmation = [context] { return askDeletion(context, permanentlyDeleteQuestion(), std::nullopt); };
    request.onError = errorToast(CredentialList::tr("Failed to permanently delete item"));
    request.onSuccess = successToast(CredentialList::tr("Item permanently deleted"));
    return storyPermanentlyDeleteCredential(std::move(request));
}

QCoro::Task<> putSharedVaultInTrash(QPointer<QWidget> context, Element element)
{
    SharedMenuCallbacks callbacks;
    callbacks.onError = errorToast(CredentialList::tr("Cannot move this shared item to trash"));
    // The TOTP notice is separate from onError: the refusal is explained in a dialog that tells
    // the user what to do first, while a failure gets a short toast.
    callbacks.onHasTotp = [context] { informDeletionForbidden(context, accountTotpForbidden()); };
    callbacks.onSuccess = successToast(CredentialList::tr("Shared item moved to trash"));
    callbacks.confirm = [context] {
        return askDeletion(context, CredentialList::tr("It will be moved to the trash for all recipients."),
                           CredentialList::tr("Put this shared item in the trash?"));
    };
    return sharedVaultMenuStories().putSharedVaultInTrash(std::move(element), std::move(callbacks));
}

// Takes credentials and folders, as both shared menus lead here. A failure with a message for the
// user is shown after the prefix through onUserError, and the generic text is kept for onError.
QCoro::Task<> unshare(QPointer<QWidget> context, Element element)
{
    SharedMenuCallbacks callbacks;
    callbacks.onError = errorToast(genericError());
    callbacks.confirm = [context] {
        return askConfirmation(context, CredentialList::tr("It will be deleted for all recipients"),
                               QStringLiteral("OK"), true, CredentialList::tr("Unshare this credential?"));
    };
    callbacks.onSuccess = successToast(CredentialList::tr("Credential unshared"));
    callbacks.onUserError = userErrorToast(CredentialList::tr("Cannot unshare credential: "));
    return sharedVaultMenuStories().unshare(std::move(element), std::move(callbacks));
}

// Only asks for the page by a signal; what happens next depends on who is connected. Whether the
// vault is pro is read now and travels with the id and the name.
void openAccesses(const CredentialElementState& element)
{
    emit CredentialRoutes::instance().sharedVaultAccessesRequested(currentVaultIsPro(), element.id(), element.name());
}

QCoro::Task<> moveSharedVault(QPointer<QWidget> context, Element element, QString moved, QString failed)
{
    SharedMenuCallbacks callbacks;
    callbacks.onError = errorToast(failed);
    callbacks.onSuccess = successToast(moved);
    // The element is copied here, not moved: it is also read by single(element) in the same call,
    // and the order in which arguments are evaluated is not fixed. Moving it could leave the
    // picker with a null pointer.
    return sharedVaultMenuStories().moveSharedVault(element, pickerFor(context, single(element)), std::move(callbacks));
}

// A finished task for the actions that complete within the call, such as selecting or emitting a
// route, so that callers of the run functions can await any of them in the same way.
QCoro::Task<> done()
{
    co_return;
}

// Besides success and failure, this story reports how a deletion on the website went. Pending,
// refused and cancelled are warnings, not errors, and confirmForceDeletion lets the user delete
// the vault item even though the website side failed.
QCoro::Task<> deleteCredential(QPointer<QWidget> context, Element element)
{
    DeleteCredentialRequest request;
    request.credential = std::move(element);
    request.onTotpRefusal = [context] { informDeletionForbidden(context, accountTotpForbidden()); };
    request.requestConfirmation = [context] {
        return askDeletion(context, CredentialList::tr("Delete this item?"), std::nullopt);
    };
    request.callbacks.onSuccess = successToast(CredentialList::tr("Credential deleted"));
    request.callbacks.onError = errorToast(CredentialList::tr("Cannot delete this credential"));
    request.onPartnerPending = [] {
        TessalyNotifications::warning(CredentialList::tr(
            "The account deletion on the website is in process. This item will be deleted from you vault soon."));
    };
    request.onPartnerRefused = [] {
        TessalyNotifications::warning(CredentialList::tr(
            "The account deletion on the website was refused. Please contact your site administrator."));
    };
    request.onPartnerCancelled = [] {
        TessalyNotifications::warning(CredentialList::tr(
            "The account deletion on the website was cancelled. Please contact your site administrator."));
    };
    request.confirmForceDeletion = [context] { return askForceDeletion(context); };
    return storyDeleteCredential(std::move(request));
}

QCoro::Task<> leaveSharedCredential(QPointer<QWidget> context, Element element)
{
    auto asking = askConfirmation(context, CredentialList::tr("No longer receive this item?"), QStringLiteral("OK"),
                                  true, std::nullopt);
    // Declining ends here without a toast and before the request exists. The element is a by-value
    // parameter, so it stays alive while the dialog is open and its id and name can still be read
    // afterwards.
    if (!co_await std::move(asking)) co_return;
    LeaveSharedVaultRequest request;
    request.elementId = element->id();
    request.elementName = element->name();
    request.onError = errorToast(CredentialList::tr("Cannot unsubscribe"));
    request.onSuccess = successToast(CredentialList::tr("You no longer receive this item"));
    auto leaving = storyLeaveSharedCredential(std::move(request));
    co_await std::move(leaving);
}

QCoro::Task<> leaveSharedFolder(QPointer<QWidget> context, Folder folder)
{
    // Asked here, before the story: the story itself does not confirm.
    auto asking = askConfirmation(context, CredentialList::tr("You will not be able to access it anymore."),
                                  dialogButtonText(CredentialList::tr("Leave")), true,
                                  CredentialList::tr("Leave this shared vault?"));
    // As in leaveSharedCredential(), declining ends quietly. The folder's id and name are copied
    // into the request, so the story does not depend on this Folder object.
    if (!co_await std::move(asking)) co_return;
    LeaveSharedVaultRequest request;
    request.elementId = folder->id();
    request.elementName = folder->name();
    request.onError = errorToast(CredentialList::tr("Cannot leave shared vault"));
    request.onSuccess = successToast(CredentialList::tr("Shared vault left"));
    auto leaving = storyLeaveSharedVault(std::move(request));
    co_await std::move(leaving);
}

// The new name the user typed, or none when the dialog was closed or the name is unchanged.
QCoro::Task<std::optional<std::string>> askNewFolderName(QPointer<QWidget> context, std::string current)
{
    auto asking = askText(context, CredentialList::tr("Folder name"), q(current));
    std::optional<std::string> name = co_await std::move(asking);
    // An unchanged name becomes "no value", which the rename functions treat like a closed dialog.
    // With current "Work", typing "Work" starts no story and shows no toast, while "work" differs
    // and goes on to the rename. The comparison is exact, spaces and case included.
    if (name && *name == current) co_return std::nullopt;
    co_return name;
}

// Asks first and builds the request after the answer. The story receives the whole folder here,
// whereas renameSharedFolder() hands over only its id.
QCoro::Task<> renameFolder(QPointer<QWidget> context, Folder folder)
{
    auto asking = askNewFolderName(context, folder->name());
    const std::optional<std::string> name = co_await std::move(asking);
    if (!name) co_return;
    RenameFolderRequest request;
    request.folder = folder;
    request.newName = *name;
    request.onError = errorToast(CredentialList::tr("Cannot rename this folder"));
    request.onSuccess = successToast(CredentialList::tr("Folder edited"));
    auto renaming = storyRenameFolder(std::move(request));
    co_await std::move(renaming);
}

QCoro::Task<> renameSharedFolder(QPointer<QWidget> context, Folder folder)
{
    auto asking = askNewFolderName(context, folder->name());
    const std::optional<std::string> name = co_await std::move(asking);
    if (!name) co_return;
    SharedMenuCallbacks callbacks;
    callbacks.onError = errorToast(CredentialList::tr("Cannot rename this folder"));
    callbacks.onSuccess = successToast(CredentialList::tr("Folder edited"));
    // The slot is called without a test, so it must be filled; offered() drops Rename from the
    // shared folder menu when it is empty. The asking part is the same as for an ordinary folder.
    auto renaming = sharedVaultMenuStories().renameSharedVault(folder->id(), *name, std::move(callbacks));
    co_await std::move(renaming);
}

// What the trash of the shared vault holding `id` also holds: folders other than its root, then
// internet accounts, then secure codes.
std::vector<std::string> trashedNamesOfSharedVault(const std::string& id)
{
    // Read from the trash at the time of the call, so the result is only as fresh as that moment.
    // The deletion question therefore calls this when it is about to be shown, not when the menu
    // action starts.
    const TrashedSharedVaultContent content = trashedContentOfSharedVault(id);
    std::vector<std::string> names;
    // Two folders are left out: the root of the vault and the folder that is itself being deleted,
    // since the list is meant for what else would disappear. If the vault's trash holds the root,
    // the folder `id` and a folder "Old", only "Old" is added.
    for (const auto& trashed : content.folders)
        if (trashed.id != ElementIDX::vaultRoot(id) && trashed.id != id) names.push_back(trashed.name);
    for (const auto& account : content.internetAccounts) names.push_back(account.name);
    for (const auto& code : content.secureCodes) names.push_back(code.name);
    return names;
}

// --- Menus ---

QIcon glyphIcon(MaterialGlyph glyph, bool red)
{
    // Red marks the actions that remove something, such as the trash and permanent deletion; the
    // others use the grey of ordinary icons.
    return QIcon(materialIcon(glyph, 24, palette::color(red ? palette::kErrorRed : palette::kIconGrey)));
}

QIcon pictureIcon(const SvgGenImage& image)
{
    return svgButtonIcon(image.path(), 24, palette::color(palette::kIconGrey));
}

// The accesses icon with the recipients' badge: " ! " below two recipients.
QIcon accessesIcon(std::optional<std::int64_t> count)
{
    QPixmap pixmap = materialIcon(MaterialGlyph::supervisorAccount, 24, palette::color(palette::kIconGrey));
    // The badge needs a real pixmap, because QPainter cannot paint on a null one. In that case the
    // icon is simply empty and the entry keeps its text.
    if (accessesDecoration(count).badge && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(palette::kWarningOrange));
        // The painter works in logical units while width() counts device pixels, hence the
        // division. A pixmap 48 pixels wide at a ratio of 2 gives 24 - 11 = 13, so the circle
        // spans 13 to 24 and touches the right edge. Without the division it would start at 37,
        // outside the picture.
        const QRectF badge(pixmap.width() / pixmap.devicePixelRatio() - 11, 0, 11, 11);
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(9);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
    }
    // The inner block has ended the painter by now. That must come first, because the pixmap is
    // copied into the icon here and must not be under painting at that time.
    return QIcon(pixmap);
}

// With five recipients this gives "+4   Manage access"; with one, none or an unknown count it
// gives "Manage access" alone, since the decoration has no text then.
QString accessesText(std::optional<std::int64_t> count)
{
    const QString manage = CredentialList::tr("Manage access");
    const QString others = accessesDecoration(count).others;
    return others.isEmpty() ? manage : others + QStringLiteral("   ") + manage;
}

// Turns entries of one action type into QActions; icon, text, key and run are passed in, so the
// four menus share the same handling of dividers, names and enabled state. Action cannot be
// deduced from the lambdas, so callers name it explicitly.
template <class Action>
void addEntries(QMenu* menu, const std::vector<MenuEntry<Action>>& entries, const std::function<QIcon(Action)>& icon,
                const std::function<QString(Action)>& text, const std::function<const char*(Action)>& key,
                std::function<void(Action)> run)
{
    for (const MenuEntry<Action>& entry : entries) {
        // A divider is drawn only between entries: if the first entry asks for one, the menu is
        // still empty and it is skipped.
        if (entry.dividerBefore && !menu->isEmpty()) menu->addSeparator();
        QAction* action = menu->addAction(icon(entry.action), text(entry.action));
        // The object name comes from the untranslated key, for example "menuEntry_rename", so an
        // entry can be found whatever the language. Changing a key changes that name.
        action->setObjectName(QStringLiteral("menuEntry_%1").arg(QLatin1String(key(entry.action))));
        action->setEnabled(entry.enabled);
        const Action value = entry.action;
        // The action value is copied because `entry` refers to a list that is gone once the menu
        // is shown, and `run` is copied for the same reason. With the menu as receiver, the
        // connection ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [run, value] { run(value); });
    }
}

QMenu* newMenu(QWidget* context, const char* name)
{
    QMenu* menu = windowMenu(context);
    menu->setObjectName(QLatin1String(name));
    // The menu deletes itself when it closes. Whoever receives it from a build function must show
    // it and must not keep the pointer past that point.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// These keys end up in object names, so they are neither translated nor shown. There is no default
// case, which lets the compiler warn about a missing enumerator; the empty string after the switch
// covers a value outside the enumeration.
const char* keyOf(CredentialAction action)
{
    switch (action) {
    case CredentialAction::edit: return "edit";
    case CredentialAction::move: return "move";
    case CredentialAction::select: return "select";
    case CredentialAction::unselect: return "unselect";
    case CredentialAction::share: return "share";
    case CredentialAction::delete_: return "delete";
    case CredentialAction::restore: return "restore";
    case CredentialAction::deletePermanently: return "deletePermanently";
    }
    return "";
}

const char* keyOf(SharedCredentialAction action)
{
    using A = SharedCredentialAction;
    switch (action) {
    case A::edit: return "edit";
    case A::move: return "move";
    case A::select: return "select";
    case A::unselect: return "unselect";
    case A::unshare: return "unshare";
    case A::leave: return "leave";
    case A::manageAccesses: return "manageAccesses";
    // The key differs from the "delete" used for unshared items, although menuEntryText() gives
    // both entries the same words. Code that looks up entries by name must know which menu it has.
    case A::putToTrash: return "putToTrash";
    case A::restore: return "restore";
    case A::deletePermanently: return "deletePermanently";
    }
    return "";
}

const char* keyOf(FolderAction action)
{
    using A = FolderAction;
    switch (action) {
    case A::rename: return "rename";
    case A::move: return "move";
    case A::share: return "share";
    case A::delete_: return "delete";
    case A::addInternetAccount: return "addInternetAccount";
    case A::addSecureCode: return "addSecureCode";
    case A::addFolder: return "addFolder";
    case A::addSharedFolder: return "addSharedFolder";
    case A::restore: return "restore";
    case A::deletePermanently: return "deletePermanently";
    }
    return "";
}

const char* keyOf(SharedFolderAction action)
{
    using A = SharedFolderAction;
    switch (action) {
    case A::rename: return "rename";
    case A::move: return "move";
    case A::leave: return "leave";
    case A::manageAccesses: return "manageAccesses";
    case A::unshare: return "unshare";
    case A::addInternetAccount: return "addInternetAccount";
    case A::addSecureCode: return "addSecureCode";
    case A::addFolder: return "addFolder";
    case A::putToTrash: return "putToTrash";
    case A::restore: return "restore";
    case A::deletePermanently: return "deletePermanently";
    }
    return "";
}

QIcon iconOf(CredentialAction action)
{
    switch (action) {
    case CredentialAction::edit: return glyphIcon(MaterialGlyph::edit, false);
    case CredentialAction::move: return glyphIcon(MaterialGlyph::driveFileMove, false);
    // Selecting and unselecting share one icon; the text is what tells the user which of them the
    // entry will do.
    case CredentialAction::select:
    case CredentialAction::unselect: return glyphIcon(MaterialGlyph::checkBox, false);
    case CredentialAction::share: return glyphIcon(MaterialGlyph::share, false);
    case CredentialAction::delete_: return glyphIcon(MaterialGlyph::delete_, true);
    case CredentialAction::restore: return glyphIcon(MaterialGlyph::undo, false);
    case CredentialAction::deletePermanently: return glyphIcon(MaterialGlyph::close, true);
    }
    return {};
}

template <class A>
bool installed(A)
{
    return true;
}

// Chosen over the template above because a non-template overload wins on an exact match. It covers
// the actions that call a slot of the table; the rest, such as leave or permanent deletion, call
// their story directly and need no slot.
bool installed(SharedCredentialAction action)
{
    const SharedVaultMenuStories& stories = sharedVaultMenuStories();
    switch (action) {
    case SharedCredentialAction::move: return static_cast<bool>(stories.moveSharedVault);
    case SharedCredentialAction::unshare: return static_cast<bool>(stories.unshare);
    case SharedCredentialAction::putToTrash: return static_cast<bool>(stories.putSharedVaultInTrash);
    case SharedCredentialAction::restore: return static_cast<bool>(stories.restoreSharedVault);
    default: return true;
    }
}

// Must stay in step with runSharedFolderAction(): an action that starts to use a slot there needs
// a case here, otherwise its entry would be offered even when the slot is empty.
bool installed(SharedFolderAction action)
{
    const SharedVaultMenuStories& stories = sharedVaultMenuStories();
    switch (action) {
    case SharedFolderAction::move: return static_cast<bool>(stories.moveSharedVault);
    case SharedFolderAction::unshare: return static_cast<bool>(stories.unshare);
    case SharedFolderAction::rename: return static_cast<bool>(stories.renameSharedVault);
    case SharedFolderAction::putToTrash: return static_cast<bool>(stories.putSharedVaultInTrash);
    case SharedFolderAction::restore: return static_cast<bool>(stories.restoreSharedVault);
    default: return true;
    }
}

// Creating a shared folder is the one folder action that depends on the vault: it is hidden in a
// pro vault when the table has no creator for it.
bool installed(FolderAction action)
{
    return action != FolderAction::addSharedFolder || canCreateSharedFolder(currentVaultIsPro());
}

// Filters out entries that cannot run without losing the grouping. For edit, then move with a
// divider, then unshare, an empty move slot would take the divider away with it; here the divider
// stays pending and is put before unshare instead. If nothing follows, the pending divider
// disappears, so no separator is left at the end.
template <class A>
std::vector<MenuEntry<A>> offered(std::vector<MenuEntry<A>> entries)
{
    std::vector<MenuEntry<A>> kept;
    bool dividerPending = false;
    for (MenuEntry<A>& entry : entries) {
        dividerPending = dividerPending || entry.dividerBefore;
        if (!installed(entry.action)) continue;
        entry.dividerBefore = dividerPending;
        // Cleared once it has been handed to a kept entry; otherwise the entries after it would
        // get a divider as well.
        dividerPending = false;
        kept.push_back(entry);
    }
    return kept;
}

// Reached from the default branch of iconOf(FolderAction) below. Its own default draws the shared
// folder, which is meant for addSharedFolder; a new action without a case in either function would
// get that picture too.
QIcon addEntryIcon(FolderAction action)
{
    switch (action) {
    case FolderAction::addInternetAccount: return pictureIcon(Assets::website);
    case FolderAction::addSecureCode: return pictureIcon(Assets::digicode);
    case FolderAction::addFolder: return pictureIcon(Assets::folder);
    default: return pictureIcon(Assets::folderShared);
    }
}

QIcon iconOf(FolderAction action)
{
    using A = FolderAction;
    switch (action) {
    case A::rename: return glyphIcon(MaterialGlyph::edit, false);
    case A::move: return glyphIcon(MaterialGlyph::driveFileMove, false);
    case A::share: return pictureIcon(Assets::folderShared);
    case A::delete_: return glyphIcon(MaterialGlyph::delete_, true);
    case A::restore: return glyphIcon(MaterialGlyph::undo, false);
    case A::deletePermanently: return glyphIcon(MaterialGlyph::close, true);
    default: return addEntryIcon(action);
    }
}

}  // namespace

AccessesDecoration accessesDecoration(std::optional<std::int64_t> recipientCount)
{
    // An unknown count is not treated as zero: it gives the default decoration, so no number is
    // claimed before the count is available.
    if (!recipientCount) return {};
    // The first value is the badge, set below two recipients; the second is the number of others,
    // leaving one out. Counts of 0 and 1 give the badge and no text, 2 gives no badge and "+1",
    // and 5 gives "+4".
    return {*recipientCount<2, *recipientCount> 1 ? QStringLiteral("+%1").arg(*recipientCount - 1) : QString()};
}

AccessLevel accessLevelOf(const std::string& elementId, Subscriber* subscriber)
{
    // An element outside shared vaults has no access rights to look up and counts as the owner's.
    // The subscriber is not used on this path; it is handed on only for a shared id.
    if (!ElementIDX::isShared(elementId)) return AccessLevel::OwnerAccess;
    return useAccessLevel(elementId, subscriber);
}

bool canCreateSharedFolder(bool isPro)
{
    // A vault that is not pro takes the other path of addSharedFolder(), which needs no slot, so
    // the answer is true at once. In a pro vault it depends on whether the creator slot is filled.
    return !isPro || static_cast<bool>(sharedVaultMenuStories().createProSharedVaultFolder);
}

SharedVaultMenuStories& sharedVaultMenuStories()
{
    // Built at the first call and returned by mutable reference, so a slot can be replaced or
    // emptied while the program runs. The menus and actions read the table anew each time, so a
    // change shows in the next menu. The designated initialisers must follow the order of the
    // members in the struct.
    static SharedVaultMenuStories stories{
        .moveSharedVault =
            [](Element element, FolderPicker chooseTarget, SharedMenuCallbacks callbacks) {
                // The fields are filled by position, and both callbacks take no arguments, so
                // swapping them would still compile and would announce failures as successes. The
                // confirm and onUserError callbacks are not passed on for a move.
                SharedVaultStoryCallbacks outcome{std::move(callbacks.onError), std::move(callbacks.onSuccess)};
                // Both shared menus come through this slot with a plain element, so the type
                // decides: a folder goes on by its id, another element as a whole. The test must
                // come before the element is moved into the second call.
                if (dynamic_cast<const FolderState*>(element.get())) {
                    return storyMoveSharedVault(element->id(), std::move(chooseTarget), std::move(outcome));
                }
                return storyMoveSharedCredential(std::move(element), std::move(chooseTarget), std::move(outcome));
            },
        .unshare =
            [](Element element, SharedMenuCallbacks callbacks) {
                // Filled by position, in the order confirm, onUserError, onError, onSuccess. The
                // last two look alike to the compiler, so the order has to be checked by hand
                // whenever the target struct changes.
                return storyUnshareCredential(std::move(element),
                                              {std::move(callbacks.confirm), std::move(callbacks.onUserError),
                                               std::move(callbacks.onError), std::move(callbacks.onSuccess)});
            },
        .renameSharedVault =
            [](std::string folderId, std::string newName, SharedMenuCallbacks callbacks) {
                return storyRenameSharedVault(std::move(folderId), std::move(newName),
                                              {std::move(callbacks.onError), std::move(callbacks.onSuccess)});
            },
        .putSharedVaultInTrash =
            [](Element element, SharedMenuCallbacks callbacks) {
                // This target struct starts with the TOTP refusal and the question, and ends with
                // onError and onSuccess. There is no place for onUserError, so setting it has no
                // effect here.
                return storyPutSharedVaultInTrash(std::move(element),
                                                  {std::move(callbacks.onHasTotp), std::move(callbacks.confirm),
                                                   std::move(callbacks.onError), std::move(callbacks.onSuccess)});
            },
        .restoreSharedVault =
            [](Element element, std::string targetFolderId, SharedMenuCallbacks callbacks) {
                return storyRestoreSharedVault(std::move(element), std::move(targetFolderId),
                                               {std::move(callbacks.onError), std::move(callbacks.onSuccess)});
            },
        .createProSharedVaultFolder =
            [](std::string name, std::optional<std::string> parentId, SharedMenuCallbacks callbacks) {
                // One struct carries the name, the parent and the callbacks, again by position. A
                // parent without a value is passed on as it is, and the story decides where the
                // folder goes.
                return storyCreateProSharedVaultFolder({std::move(name), std::move(parentId),
                                                        std::move(callbacks.onUserError), std::move(callbacks.onError),
                                                        std::move(callbacks.onSuccess)});
            },
    };
    return stories;
}

// The base wording: the other three overloads call this one wherever the action means the same to
// the user, so a changed text here changes several menus.
QString menuEntryText(CredentialAction action)
{
    switch (action) {
    case CredentialAction::edit: return CredentialList::tr("Edit");
    case CredentialAction::move: return CredentialList::tr("Move to folder");
    case CredentialAction::select: return CredentialList::tr("Select");
    case CredentialAction::unselect: return CredentialList::tr("Unselect");
    case CredentialAction::share: return CredentialList::tr("Share");
    case CredentialAction::delete_: return CredentialList::tr("Put to trash");
    case CredentialAction::restore: return CredentialList::tr("Restore");
    case CredentialAction::deletePermanently: return CredentialList::tr("Delete permanently");
    }
    return {};
}

QString menuEntryText(SharedCredentialAction action)
{
    using A = SharedCredentialAction;
    switch (action) {
    case A::edit: return menuEntryText(CredentialAction::edit);
    case A::move: return menuEntryText(CredentialAction::move);
    case A::select: return menuEntryText(CredentialAction::select);
    case A::unselect: return menuEntryText(CredentialAction::unselect);
    case A::unshare: return CredentialList::tr("Unshare");
    // The line break is part of the translated text and splits this long entry over two lines; a
    // translation may place it elsewhere.
    case A::leave: return CredentialList::tr("No longer receive\nthis item");
    case A::manageAccesses: return CredentialList::tr("Manage access");
    case A::putToTrash: return menuEntryText(CredentialAction::delete_);
    case A::restore: return menuEntryText(CredentialAction::restore);
    case A::deletePermanently: return menuEntryText(CredentialAction::deletePermanently);
    }
    return {};
}

// Holds the texts for renaming and adding; the shared folder overload takes them from here.
QString menuEntryText(FolderAction action)
{
    using A = FolderAction;
    switch (action) {
    case A::rename: return CredentialList::tr("Rename");
    case A::move: return menuEntryText(CredentialAction::move);
    case A::share: return menuEntryText(CredentialAction::share);
    case A::delete_: return menuEntryText(CredentialAction::delete_);
    case A::addInternetAccount: return CredentialList::tr("Add a password");
    case A::addSecureCode: return CredentialList::tr("Add a secure code");
    case A::addFolder: return CredentialList::tr("Add a folder");
    case A::addSharedFolder: return CredentialList::tr("Create a shared folder");
    case A::restore: return menuEntryText(CredentialAction::restore);
    case A::deletePermanently: return menuEntryText(CredentialAction::deletePermanently);
    }
    return {};
}

QString menuEntryText(SharedFolderAction action)
{
    using A = SharedFolderAction;
    switch (action) {
    case A::rename: return menuEntryText(FolderAction::rename);
    case A::move: return menuEntryText(CredentialAction::move);
    case A::leave: return CredentialList::tr("Leave shared vault");
    case A::manageAccesses: return CredentialList::tr("Manage access");
    case A::unshare: return menuEntryText(SharedCredentialAction::unshare);
    case A::addInternetAccount: return menuEntryText(FolderAction::addInternetAccount);
    case A::addSecureCode: return menuEntryText(FolderAction::addSecureCode);
    case A::addFolder: return menuEntryText(FolderAction::addFolder);
    case A::putToTrash: return menuEntryText(CredentialAction::delete_);
    case A::restore: return menuEntryText(CredentialAction::restore);
    case A::deletePermanently: return menuEntryText(CredentialAction::deletePermanently);
    }
    return {};
}

// Access level and selection are read once, while the menu is being built. The menu does not
// follow later changes, so a new one must be built each time it is opened.
QMenu* buildCredentialMenu(QWidget* context, Element element, bool isInTrash)
{
    QMenu* menu = newMenu(context, "credentialMenu");
    const AccessLevel level = accessLevelOf(element->id());
    const bool selected = SelectedCredentials::isCredentialSelected(*element, SelectedCredentials::notifier().value());
    // The handler keeps a guarded pointer to the widget and a shared pointer to the element. If
    // the widget dies first, the action still runs, with a null context; the element lives as long
    // as the menu's handlers do.
    QPointer<QWidget> owner(context);
    addEntries<CredentialAction>(
        menu, credentialMenuEntries(isInTrash, level, element->isShared(), selected),
        [](CredentialAction a) { return iconOf(a); }, [](CredentialAction a) { return menuEntryText(a); },
        [](CredentialAction a) { return keyOf(a); },
        [owner, element](CredentialAction a) { runCredentialAction(owner, element, a); });
    return menu;
}

QMenu* buildSharedCredentialMenu(QWidget* context, Element element, bool isInTrash)
{
    using A = SharedCredentialAction;
    QMenu* menu = newMenu(context, "sharedCredentialMenu");
    const AccessLevel level = accessLevelOf(element->id());
    const bool selected = SelectedCredentials::isCredentialSelected(*element, SelectedCredentials::notifier().value());
    // The recipient count is wanted just once, but the function asks for a subscriber. This one
    // does nothing and goes away at the end of the function, so the menu keeps the count it was
    // built with.
    Subscriber unused([] {});
    const std::optional<std::int64_t> count = useSharedVaultRecipientCount(element->id(), unused);
    QPointer<QWidget> owner(context);
    // The entries pass through offered() first, since some of these actions need a slot of the
    // shared-vault table. Icon and text for managing accesses depend on the count, which is why
    // those two lambdas capture it.
    addEntries<A>(
        menu, offered(sharedCredentialMenuEntries(isInTrash, level, selected)),
        [count](A a) {
            switch (a) {
            case A::unshare: return glyphIcon(MaterialGlyph::groupOff, false);
            case A::leave: return glyphIcon(MaterialGlyph::exitToApp, true);
            case A::manageAccesses: return accessesIcon(count);
            case A::putToTrash: return iconOf(CredentialAction::delete_);
            case A::edit: return iconOf(CredentialAction::edit);
            case A::move: return iconOf(CredentialAction::move);
            case A::select:
            case A::unselect: return iconOf(CredentialAction::select);
            case A::restore: return iconOf(CredentialAction::restore);
            case A::deletePermanently: return iconOf(CredentialAction::deletePermanently);
            }
            return QIcon();
        },
        [count](A a) { return a == A::manageAccesses ? accessesText(count) : menuEntryText(a); },
        [](A a) { return keyOf(a); }, [owner, element](A a) { runSharedCredentialAction(owner, element, a); });
    return menu;
}

QMenu* buildFolderMenu(QWidget* context, Folder folder, bool isInTrash)
{
    QMenu* menu = newMenu(context, "folderMenu");
    const AccessLevel level = accessLevelOf(folder->id());
    // A folder in the trash cannot be shared, so the sharing state is not even looked up for it.
    // The null subscriber means that the answer is for this menu only.
    const bool canShare = !isInTrash && useCanShareFolder(*folder, nullptr);
    QPointer<QWidget> owner(context);
    // hasCycle() is passed to the entry list so that a folder caught in a parent loop can get a
    // different set of entries. offered() then removes the shared folder creation where it is
    // unavailable.
    addEntries<FolderAction>(
        menu, offered(folderMenuEntries(isInTrash, level, folder->isShared(), canShare, folder->hasCycle())),
        [](FolderAction a) { return iconOf(a); }, [](FolderAction a) { return menuEntryText(a); },
        [](FolderAction a) { return keyOf(a); },
        [owner, folder](FolderAction a) { runFolderAction(owner, folder, a); });
    return menu;
}

QMenu* buildSharedFolderMenu(QWidget* context, Folder folder, bool isInTrash)
{
    using A = SharedFolderAction;
    QMenu* menu = newMenu(context, "sharedFolderMenu");
    const AccessLevel level = accessLevelOf(folder->id());
    Subscriber unused([] {});
    // Taken once per menu, as in buildSharedCredentialMenu(). It drives both the badge on the icon
    // and the "+n" before the text.
    const std::optional<std::int64_t> count = useSharedVaultRecipientCount(folder->id(), unused);
    QPointer<QWidget> owner(context);
    addEntries<A>(
        menu, offered(sharedFolderMenuEntries(isInTrash, level)),
        [count](A a) {
            switch (a) {
            case A::rename: return iconOf(FolderAction::rename);
            case A::move: return iconOf(FolderAction::move);
            case A::leave: return glyphIcon(MaterialGlyph::exitToApp, true);
            case A::manageAccesses: return accessesIcon(count);
            case A::unshare: return glyphIcon(MaterialGlyph::groupOff, false);
            case A::addInternetAccount: return iconOf(FolderAction::addInternetAccount);
            case A::addSecureCode: return iconOf(FolderAction::addSecureCode);
            case A::addFolder: return iconOf(FolderAction::addFolder);
            case A::putToTrash: return iconOf(FolderAction::delete_);
            case A::restore: return iconOf(FolderAction::restore);
            case A::deletePermanently: return iconOf(FolderAction::deletePermanently);
            }
            return QIcon();
        },
        [count](A a) { return a == A::manageAccesses ? accessesText(count) : menuEntryText(a); },
        [](A a) { return keyOf(a); }, [owner, folder](A a) { runSharedFolderAction(owner, folder, a); });
    return menu;
}

QCoro::Task<> runCredentialAction(QWidget* contextWidget, Element element, CredentialAction action)
{
    // Not a coroutine: the chosen branch runs at once and returns the story's task, or done() when
    // there is nothing to wait for. The guarded pointer is made first because the callbacks below
    // run later, when the widget may have been destroyed.
    QPointer<QWidget> context(contextWidget);
    switch (action) {
    case CredentialAction::edit: emit CredentialRoutes::instance().editionRequested(element); return done();
    case CredentialAction::move: {
        // The story opens the picker through pickTarget and reports one of three ends. Missing
        // write access is shown as information, apart from a real failure.
        MoveCredentialRequest request;
        request.credential = element;
        request.pickTarget = pickerFor(context, single(element));
        request.onSuccess = successToast(movedText(*element));
        request.onError = errorToast(moveFailedText(*element));
        request.onNoWriteAccess = [] { TessalyNotifications::info(noWriteAccessText()); };
        return storyMoveCredential(std::move(request));
    }
    case CredentialAction::select: SelectedCredentials::select(element); return done();
    case CredentialAction::unselect: SelectedCredentials::unselect(*element); return done();
    case CredentialAction::share: {
        // Two questions belong to this action: whether to share, and under which name to appear.
        // Both are callbacks, so the story asks them at the point where it needs the answers.
        ShareCredentialRequest request;
        request.credential = element;
        request.requestConfirmation = [context] {
            return askConfirmation(context, CredentialList::tr("Are you sure you want to share this credential?"),
                                   QStringLiteral("OK"), false, std::nullopt);
        };
        request.askDisplayName = [context](std::string defaultName) {
            return askMyName(context, CredentialList::tr("Your name to display for this shared credential"),
                             std::move(defaultName));
        };
        // The same text in both languages.
        request.onSuccess = successToast(QStringLiteral("Credential successfully shared"));
        request.onError = errorToast(QStringLiteral("Cannot share credential"));
        return storyShareCredential(std::move(request));
    }
    case CredentialAction::delete_: return deleteCredential(context, element);
    case CredentialAction::restore:
        // The target is settled in restoreFlow(), and the lambda is the step it runs after
        // confirmation. It holds the element itself, because it is called after this function has
        // returned.
        return restoreFlow(context, element,
                           [element](std::string target) { return restoreWithStory(element, std::move(target)); });
    case CredentialAction::deletePermanently: return permanentlyDelete(context, element);
    }
    return done();
}

QCoro::Task<> runSharedCredentialAction(QWidget* contextWidget, Element element, SharedCredentialAction action)
{
    using A = SharedCredentialAction;
    QPointer<QWidget> context(contextWidget);
    switch (action) {
    // Editing and selecting do not differ for shared credentials, so they reuse the plain action.
    // The guarded pointer converts back to a raw one here and may be null, which the callee
    // accepts.
    case A::edit: return runCredentialAction(context, element, CredentialAction::edit);
    case A::select: return runCredentialAction(context, element, CredentialAction::select);
    case A::unselect: return runCredentialAction(context, element, CredentialAction::unselect);
    case A::move: return moveSharedVault(context, element, movedText(*element), moveFailedText(*element));
    case A::unshare: return unshare(context, element);
    case A::leave: return leaveSharedCredential(context, element);
    case A::manageAccesses: openAccesses(*element); return done();
    case A::putToTrash: return putSharedVaultInTrash(context, element);
    case A::restore:
        return restoreFlow(context, element, [element](std::string target) {
            return restoreSharedWithStory(element, std::move(target));
        });
    case A::deletePermanently: {
        // Calls its story directly, not through the table, so the entry does not depend on a slot.
        // The title asks the question and the message warns that the recipients lose the item too.
        DeleteSharedVaultRequest request;
        request.onRefusedForTotp = [context] { informDeletionForbidden(context, accountTotpForbidden()); };
        request.confirm = [context] {
            return askDeletion(context, deletedForAllRecipients(), permanentlyDeleteQuestion());
        };
        request.onSuccess = successToast(CredentialList::tr("Item permanently deleted"));
        request.onUserError = userErrorToast(CredentialList::tr("Cannot delete this shared credential: "));
        request.onError = errorToast(genericError());
        return storyDeleteSharedCredential(element, std::move(request));
    }
    }
    return done();
}

QCoro::Task<> addFolder(QWidget* contextWidget, std::optional<std::string> parentId)
{
    QPointer<QWidget> context(contextWidget);
    // The window is taken from the widget just below without a further test, so a vanished widget
    // must stop here.
    if (!context) co_return;
    // The dialog offers a parent only when none was given and there is a real choice. A list that
    // is not loaded or that holds one folder gives false; two folders or more give true.
    const bool offerParent = !parentId && flatFolderListState().value() && flatFolderListState().value()->size() > 1;
    auto asking = credentialDialogHooks().showFolderCreationDialog(context->window(), offerParent);
    const std::optional<FolderCreationChoice> choice = co_await std::move(asking);
    if (!choice) co_return;
    CreateFolderRequest request;
    request.folderName = choice->name;
    // A parent given by the caller wins, then the one chosen in the dialog, and the root folder is
    // used when the dialog's choice is empty. Called from a folder's menu with "A", the new folder
    // goes into "A"; called with no parent and nothing chosen, it goes to the root.
    request.parentID =
        parentId ? *parentId : (choice->parentId.empty() ? std::string(ElementIDX::rootFolderID) : choice->parentId);
    request.onError = errorToast(CredentialList::tr("Cannot create folder"));
    request.onSuccess = successToast(CredentialList::tr("Folder created"));
    auto creating = storyCreateFolder(std::move(request));
    co_await std::move(creating);
}

// Pro and other vaults take different ways. For a pro vault the name is asked here and given to
// the table's creator; otherwise the story asks for the whole form through a callback. Without a
// current vault or a living widget nothing happens and no toast is shown.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> addSharedFolder(QWidget* contextWidget, std::optional<std::string> parentId)
{
    QPointer<QWidget> context(contextWidget);
    // Copied rather than referenced, so the decision below rests on the vault that was current at
    // the start, even if the state changes while a dialog is open.
    const std::optional<CurrentVault> vault = currentVault().value();
    if (!vault || !context) co_return;
    const auto onError = errorToast(genericError());
    const auto onSuccess = successToast(CredentialList::tr("Shared vault created"));
    const auto onUserError = [](const TessalyException& error) { TessalyNotifications::error(userErrorText(error)); };
    if (vault->isPro) {
        if (!canCreateSharedFolder(true)) co_return;
        auto asking = askText(context, CredentialList::tr("Shared folder name"), std::nullopt);
        const std::optional<std::string> name = co_await std::move(asking);
        // A name given after the list went away is dropped.
        if (!name || !context || !sharedVaultMenuStories().createProSharedVaultFolder) co_return;
        SharedMenuCallbacks callbacks;
        callbacks.onError = onError;
        callbacks.onSuccess = onSuccess;
        callbacks.onUserError = onUserError;
        auto creating = sharedVaultMenuStories().createProSharedVaultFolder(*name, parentId, std::move(callbacks));
        co_await std::move(creating);
        co_return;
    }
    CreatePersoSharedVaultFolderRequest request;
    // The body has no co_await or co_return, so this lambda is an ordinary function returning the
    // dialog's task. Its capture is used before it returns and need not survive the wait; turning
    // it into a coroutine would change that.
    request.askForm = [context](std::string defaultName) -> QCoro::Task<std::optional<PersoSharedVaultForm>> {
        return credentialDialogHooks().showPersoSharedVaultCreationForm(context ? context->window() : nullptr,
                                                                        std::move(defaultName));
    };
    request.parentID = parentId;
    request.onError = onError;
    request.onSuccess = onSuccess;
    request.onUserError = onUserError;
    auto creating = storyCreatePersoSharedVaultFolder(std::move(request));
    co_await std::move(creating);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

QCoro::Task<> runFolderAction(QWidget* contextWidget, Folder folder, FolderAction action)
{
    using A = FolderAction;
    // Works like runCredentialAction(): the branch runs at once and the callbacks keep the guarded
    // widget. The folder is captured or copied as a shared pointer, so it outlives the menu that
    // started the action.
    QPointer<QWidget> context(contextWidget);
    switch (action) {
    case A::rename: return renameFolder(context, folder);
    case A::move: {
        // A folder move can end in one more way than a credential's: it may be barred from leaving
        // its shared vault. That and missing write access are information toasts, so onError is
        // left for real failures.
        MoveFolderRequest request;
        request.folder = folder;
        request.pickTarget = pickerFor(context, single(folder));
        request.onNoWriteAccess = [] { TessalyNotifications::info(noWriteAccessText()); };
        request.onCannotLeaveSharedVault = [] {
            TessalyNotifications::info(CredentialList::tr("You cannot move elements out of this this shared vault"));
        };
        request.onSuccess = successToast(CredentialList::tr("Folder moved"));
        request.onError = errorToast(CredentialList::tr("Cannot move this folder"));
        return storyMoveFolder(std::move(request));
    }
    case A::share: {
        ShareFolderRequest request;
        request.folder = folder;
        // The name is converted now and kept in the lambda, so the question shows the name the
        // folder had when the action was chosen.
        request.requestConfirmation = [context, name = q(folder->name())] {
            return askConfirmation(context, CredentialList::tr("Share folder \"%1\"?").arg(name), QStringLiteral("OK"),
                                   false, std::nullopt);
        };
        request.askDisplayName = [context](std::string defaultName) {
            return askMyName(context, CredentialList::tr("Your name to display in the shared folder"),
                             std::move(defaultName));
        };
        request.onSuccess = successToast(CredentialList::tr("Folder is now shareable"));
        // This story reports user errors as an exception_ptr, not as a TessalyException, so
        // userErrorToast() does not fit; exceptionMessageOrGeneric() does the unpacking and the
        // fallback.
        request.onUserError = [](std::exception_ptr error) {
            TessalyNotifications::error(exceptionMessageOrGeneric(error));
        };
        request.onError = errorToast(genericError());
        return storyShareFolder(std::move(request));
    }
    case A::delete_: {
        DeleteFolderRequest request;
        request.folder = folder;
        request.onTotpRefusal = [context] {
            const QString text = CredentialList::tr(
                "This folder contains an internet account with a TOTP key, which you cannot delete. You must "
                "manually remove the TOTP key before.");
            informDeletionForbidden(context, text);
        };
        request.requestConfirmation = [context] {
            return askDeletion(context, CredentialList::tr("All the associated data will be deleted forever"),
                               CredentialList::tr("Delete this folder?"));
        };
        request.onSuccess = successToast(CredentialList::tr("Folder and associated data deleted"));
        request.onError = errorToast(CredentialList::tr("Cannot delete this folder"));
        return storyDeleteFolder(std::move(request));
    }
    case A::addInternetAccount:
        // The folder's id is sent as the place for the new account. Only the request is emitted
        // here; the creation itself belongs to whoever is connected to the route.
        emit CredentialRoutes::instance().internetAccountCreationRequested(folder->id());
        return done();
    case A::addSecureCode: emit CredentialRoutes::instance().secureCodeCreationRequested(folder->id()); return done();
    case A::addFolder: return addFolder(context, folder->id());
    case A::addSharedFolder: return addSharedFolder(context, folder->id());
    case A::restore:
        // The folder goes through the same flow as a credential, because both are elements. Only
        // the shared menus use restoreSharedWithStory() as the final step.
        return restoreFlow(context, folder,
                           [folder](std::string target) { return restoreWithStory(folder, std::move(target)); });
    case A::deletePermanently: return permanentlyDelete(context, folder);
    }
    return done();
}

QCoro::Task<> runSharedFolderAction(QWidget* contextWidget, Folder folder, SharedFolderAction action)
{
    using A = SharedFolderAction;
    QPointer<QWidget> context(contextWidget);
    switch (action) {
    case A::move:
        // Folder wording is passed explicitly, because movedText() would speak of an account. The
        // table's slot recognises the folder and picks the right story.
        return moveSharedVault(context, folder, CredentialList::tr("Folder moved"),
                               CredentialList::tr("Cannot move this folder"));
    case A::unshare: return unshare(context, folder);
    case A::rename: return renameSharedFolder(context, folder);
    case A::manageAccesses: openAccesses(*folder); return done();
    // Adding to a shared folder is the same request as adding to an ordinary one, as only the
    // folder's id matters to the route.
    case A::addInternetAccount: return runFolderAction(context, folder, FolderAction::addInternetAccount);
    case A::addSecureCode: return runFolderAction(context, folder, FolderAction::addSecureCode);
    case A::addFolder: return addFolder(context, folder->id());
    case A::putToTrash: return putSharedVaultInTrash(context, folder);
    case A::leave: return leaveSharedFolder(context, folder);
    case A::restore:
        return restoreFlow(context, folder,
                           [folder](std::string target) { return restoreSharedWithStory(folder, std::move(target)); });
    case A::deletePermanently: {
        DeleteSharedVaultRequest request;
        request.onRefusedForTotp = [context] { informDeletionForbidden(context, accountTotpForbidden()); };
        // Only the id is kept; the trashed names are collected when the story asks for
        // confirmation. The list therefore shows the trash at that moment, not at the time of the
        // click.
        request.confirm = [context, id = folder->id()] {
            return askDeletion(context, sharedFolderDeletionMessage(trashedNamesOfSharedVault(id)),
                               permanentlyDeleteQuestion());
        };
        request.onSuccess = successToast(CredentialList::tr("Item permanently deleted"));
        request.onUserError = userErrorToast(CredentialList::tr("Cannot delete shared folder: "));
        request.onError = errorToast(genericError());
        return storyDeleteSharedFolder(folder->id(), std::move(request));
    }
    }
    return done();
}

// Shows the target and returns one of three answers. The enumerators double as the dialog's result
// codes, which is why they are cast to int on the way in and compared on the way out.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<RestoreDialogAction> showRestoreTargetConfirmationDialog(QWidget* context, QString message)
{
    // The cancel code is given to the constructor so that it agrees with the cancel button; see
    // the mapping of results at the end.
    auto* dialog = new AlertDialog(context, true, static_cast<int>(RestoreDialogAction::cancel));
    dialog->setObjectName(QStringLiteral("restoreTargetDialog"));
    QLabel* label = new QLabel(message);
    // The message contains folder names chosen by users. QLabel would otherwise guess the format,
    // and a folder called "<b>Work</b>" could be drawn as bold text instead of being shown as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("dialogMessage"));
    dialog->content()->addWidget(label);
    const auto add = [dialog](const QString& text, RestoreDialogAction action, const char* name, DialogActionRole role) {
        dialog->addAction(
            dialogButtonText(text), [dialog, action] { dialog->done(static_cast<int>(action)); }, QLatin1String(name), role);
    };
    add(CredentialList::tr("Cancel"), RestoreDialogAction::cancel, "cancelButton", DialogActionRole::cancel);
    add(CredentialList::tr("Change target folder"), RestoreDialogAction::changeTargetFolder, "changeTargetButton",
        DialogActionRole::plain);
    // Enter restores, as Enter confirms every other dialog.
    add(CredentialList::tr("Restore"), RestoreDialogAction::confirm, "confirmButton", DialogActionRole::primary);
    // The result is an int and may hold something other than the three codes. Two values are
    // recognised and the rest count as cancel, so an unexpected result restores nothing.
    const int result = co_await execDialog(dialog);
    if (result == static_cast<int>(RestoreDialogAction::changeTargetFolder))
        co_return RestoreDialogAction::changeTargetFolder;
    if (result == static_cast<int>(RestoreDialogAction::confirm)) co_return RestoreDialogAction::confirm;
    co_return RestoreDialogAction::cancel;
}
TESSALY_IGNORE_FRAME_LINKAGE_END

std::string firstRestoreTarget(const CredentialElementState& element)
{
    // The original folder is proposed if it can still be found for display; otherwise the root of
    // the vault that held it. An element whose parent was removed is thus offered a place in the
    // same vault, not in another one.
    if (findFolderForDisplay(element.parentID())) return element.parentID();
    return ElementIDX::vaultRoot(element.parentID());
}

// Refuses, or asks until the user confirms or gives up, then calls `restore` once. If the first
// target is "A" and the user picks "B", the dialog comes back naming "B", and confirming restores
// into "B". The function object is taken by value so that it lives through all the dialogs.
QCoro::Task<> restoreFlow(QWidget* contextWidget, Element element,
                          std::function<QCoro::Task<>(std::string targetId)> restore)
{
    QPointer<QWidget> context(contextWidget);
    // Checked before any dialog: an element whose folder is itself in the trash is refused with
    // the reason, and no target can be chosen for it.
    if (!canRestoreElement(*element)) {
        TessalyNotifications::error(CredentialList::tr(
            "This item cannot be restored because its folder is in the trash. Restore the folder first."));
        co_return;
    }
    // The window is remembered apart from the widget, which may be destroyed while the window
    // stays. The confirmation can then still be shown, whereas choosing another folder needs the
    // widget and ends the flow without it.
    QPointer<QWidget> window(context ? context->window() : nullptr);
    std::string target = firstRestoreTarget(*element);
    while (true) {
        const QString message =
            CredentialList::tr("The item will be restored in folder: ") + q(folderPathString(target));
        auto asking = showRestoreTargetConfirmationDialog(window, message);
        const RestoreDialogAction answer = co_await std::move(asking);
        if (answer == RestoreDialogAction::cancel) co_return;
        if (answer == RestoreDialogAction::confirm) break;
        if (!context) co_return;
        auto picking = pickFolder(context, single(element), true);
        const Folder picked = co_await std::move(picking);
        // Closing the picker leaves the target as it was, and the loop shows the same question
        // again instead of cancelling the restore.
        if (picked) target = picked->id();
    }
    // The target can be moved here because the loop is over and its text is no longer needed.
    // Inside the loop it must stay intact for the next message.
    auto restoring = restore(std::move(target));
    co_await std::move(restoring);
}

QCoro::Task<> moveSelectedCredentials(QWidget* contextWidget)
{
    // The selection is not read here: the story passes it to pickTarget, so the picker gets the
    // elements the story is about to move.
    QPointer<QWidget> context(contextWidget);
    MoveSelectedRequest request;
    request.pickTarget = [context](std::vector<Element> selection) {
        return pickFolder(context, std::move(selection), false);
    };
    request.onSuccess = successToast(CredentialList::tr("Items moved"));
    request.onError = errorToast(CredentialList::tr("Cannot move selected item(s)"));
    return storyMoveSelected(std::move(request));
}

QString deleteSelectionQuestion(long long count)
{
    // Only a count of exactly one takes the singular; 3 gives "Delete these 3 items?". The number
    // is put in after translation, so the translated text must keep its %1.
    if (count == 1) return CredentialList::tr("Delete this item?");
    return CredentialList::tr("Delete these %1 items?").arg(count);
}

QString sharedFolderDeletionMessage(const std::vector<std::string>& trashedNames)
{
    // With no names this is just the warning for all recipients. With "Mail" and "Bank" it is
    // followed by a blank line, the introduction and two lines, "• Mail" and "• Bank", in the
    // order of the list.
    QString message = deletedForAllRecipients();
    if (trashedNames.empty()) return message;
    message +=
        QStringLiteral("\n\n") + CredentialList::tr(
                                     "The following items already in the trash also belong to this shared folder and "
                                     "will be permanently deleted too:");
    for (const std::string& name : trashedNames) message += QStringLiteral("\n• ") + q(name);
    return message;
}

QCoro::Task<> deleteSelectedCredentials(QWidget* contextWidget)
{
    QPointer<QWidget> context(contextWidget);
    // The count is taken before the story starts and kept in the question. It is for display only;
    // the request carries no list of elements.
    const long long count = SelectedCredentials::nbSelected(SelectedCredentials::notifier().value());
    DeleteSelectedRequest request;
    request.onTotpRefusal = [context] {
        // With the widget gone the notice is dropped, so it does not appear as a dialog without a
        // parent.
        if (context) informDeletionForbidden(context, accountTotpForbidden());
    };
    request.requestConfirmation = [context, count] {
        return askDeletion(context, deleteSelectionQuestion(count), std::nullopt);
    };
    request.onNotAllowed = [](const CredentialElementState&) {
        TessalyNotifications::warning(CredentialList::tr("You are not allowed to delete some of these shared items."));
    };
    request.onItemFailures = [](const ItemFailures& failures) {
        // The outcomes are gathered and shown by one call, so that their order is kept: the
        // success line first, then one line per failure. Two failures give three toasts.
        OrderedToasts toasts;
        toasts.add(CredentialList::tr("Items deleted"), NotificationType::success);
        // Both values go into a single arg() call, which replaces %1 and %2 in one pass. With two
        // chained calls, a credential whose name contains "%2" would have the error text put into
        // its name.
        for (const auto& [element, error] : failures)
            toasts.add(CredentialList::tr("Cannot delete credential %1:\n%2")
                           .arg(q(element->name()), exceptionMessageOrGeneric(error)),
                       NotificationType::error);
        TessalyNotifications::multiple(toasts);
    };
    request.onError = errorToast(CredentialList::tr("Cannot delete selected item(s)"));
    return storyDeleteSelected(std::move(request));
}

}  // namespace tessaly
