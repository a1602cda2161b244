#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>
#include <QCoreApplication>
#include <QString>

#include "app/pages/vault/credentials/credential_menus.h"
#include "model/exceptions/tessaly_exception.h"
#include "stories/folders/folder_stories.h"

class QMenu;
class QWidget;

namespace tessaly {

class CredentialElementState;
class Subscriber;
class FolderForDisplay;

// The translation context of the credential list, its menus and the trash.
class CredentialList {
    Q_DECLARE_TR_FUNCTIONS(CredentialList)
};

// The user's level on an element of the current vault: owner outside shared vaults, else as
// useAccessLevel says; with a subscriber the screen follows it.
AccessLevel accessLevelOf(const std::string& elementId, Subscriber* subscriber = nullptr);

// The shared-vault operations the shared menus run. An operation left empty is not offered.
struct SharedMenuCallbacks {
    std::function<void()> onSuccess = [] {};
    std::function<void()> onError = [] {};
    std::function<void(const TessalyException&)> onUserError = [](const TessalyException&) {};
    std::function<void()> onHasTotp = [] {};
    std::function<QCoro::Task<bool>()> confirm;
};
struct SharedVaultMenuStories {
    // A one-credential shared vault, or a shared vault's root folder, into another folder.
    std::function<QCoro::Task<>(std::shared_ptr<const CredentialElementState> element, FolderPicker chooseTarget,
                                SharedMenuCallbacks callbacks)>
        moveSharedVault;
    std::function<QCoro::Task<>(std::shared_ptr<const CredentialElementState> element, SharedMenuCallbacks callbacks)>
        unshare;
    std::function<QCoro::Task<>(std::string folderId, std::string newName, SharedMenuCallbacks callbacks)>
        renameSharedVault;
    std::function<QCoro::Task<>(std::shared_ptr<const CredentialElementState> element, SharedMenuCallbacks callbacks)>
        putSharedVaultInTrash;
    std::function<QCoro::Task<>(std::shared_ptr<const CredentialElementState> element, std::string targetFolderId,
                                SharedMenuCallbacks callbacks)>
        restoreSharedVault;
    std::function<QCoro::Task<>(std::string name, std::optional<std::string> parentId, SharedMenuCallbacks callbacks)>
        createProSharedVaultFolder;
};
SharedVaultMenuStories& sharedVaultMenuStories();
// A personal vault shares folders through its own story; a professional one needs its story set.
bool canCreateSharedFolder(bool isPro);

// What the access-management entry adds to its icon for the recipients of the shared vault: the
// " ! " badge while fewer than two receive it, "+" and the number of the others beyond one.
// Nothing while the count is unknown.
struct AccessesDecoration {
    bool badge = false;
    QString others;

    friend bool operator==(const AccessesDecoration&, const AccessesDecoration&) = default;
};
AccessesDecoration accessesDecoration(std::optional<std::int64_t> recipientCount);

// The entries' texts, in the current language.
QString menuEntryText(CredentialAction action);
QString menuEntryText(SharedCredentialAction action);
QString menuEntryText(FolderAction action);
QString menuEntryText(SharedFolderAction action);

// The menus as the rows open them, rebuilt each time; every entry's object name is its text's
// key ("menuEntry_edit"). Entries whose operation is not installed are left out.
QMenu* buildCredentialMenu(QWidget* context, std::shared_ptr<const CredentialElementState> element, bool isInTrash);
QMenu* buildSharedCredentialMenu(QWidget* context, std::shared_ptr<const CredentialElementState> element,
                                 bool isInTrash);
QMenu* buildFolderMenu(QWidget* context, std::shared_ptr<const FolderForDisplay> folder, bool isInTrash);
QMenu* buildSharedFolderMenu(QWidget* context, std::shared_ptr<const FolderForDisplay> folder, bool isInTrash);

// The handlers of the entries. `context` is the row: the flows that go on after a dialog stop
// when it is gone.
QCoro::Task<> runCredentialAction(QWidget* context, std::shared_ptr<const CredentialElementState> element,
                                  CredentialAction action);
QCoro::Task<> runSharedCredentialAction(QWidget* context, std::shared_ptr<const CredentialElementState> element,
                                        SharedCredentialAction action);
QCoro::Task<> runFolderAction(QWidget* context, std::shared_ptr<const FolderForDisplay> folder, FolderAction action);
QCoro::Task<> runSharedFolderAction(QWidget* context, std::shared_ptr<const FolderForDisplay> folder,
                                    SharedFolderAction action);

// The add menu's folder entries: a folder (the parent chosen in the dialog when `parentId` is
// none) and a shared folder.
QCoro::Task<> addFolder(QWidget* context, std::optional<std::string> parentId);
QCoro::Task<> addSharedFolder(QWidget* context, std::optional<std::string> parentId);

enum class RestoreDialogAction { cancel, changeTargetFolder, confirm };
QCoro::Task<RestoreDialogAction> showRestoreTargetConfirmationDialog(QWidget* context, QString message);

// Asks where a trashed element goes back (its former folder when it still exists, else the root
// of the vault that held it) and runs `restore` with the target the user confirmed.
QCoro::Task<> restoreFlow(QWidget* context, std::shared_ptr<const CredentialElementState> element,
                          std::function<QCoro::Task<>(std::string targetId)> restore);
// The first folder the restore flow proposes.
std::string firstRestoreTarget(const CredentialElementState& element);

// The selection bar's two actions.
QCoro::Task<> moveSelectedCredentials(QWidget* context);
QCoro::Task<> deleteSelectedCredentials(QWidget* context);

// "Delete this item?" for one, "Delete these n items?" otherwise.
QString deleteSelectionQuestion(long long count);
// The question before a shared folder is deleted for good, listing what its trash also holds.
QString sharedFolderDeletionMessage(const std::vector<std::string>& trashedNames);

}  // namespace tessaly
