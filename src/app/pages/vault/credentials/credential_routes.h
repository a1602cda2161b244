#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>
#include <QObject>
#include <QString>

#include "vaults/shared/shared_vault_stories.h"

class QWidget;

namespace tessaly {

class CredentialElementState;
class FolderForDisplay;

// The pages the credential list opens but does not own. Each request is a signal: the pages that
// answer it (account and secure code creation and edition, import, shared vault recipients)
// connect to it where they are installed.
class CredentialRoutes : public QObject {
    Q_OBJECT
public:
    static CredentialRoutes& instance();

signals:
    // No parent: the page proposes the root folder.
    void internetAccountCreationRequested(std::optional<std::string> initialParentID);
    void secureCodeCreationRequested(std::optional<std::string> initialParentID);
    // The edition page of the element's kind.
    void editionRequested(std::shared_ptr<const CredentialElementState> element);
    void importRequested();
    // The recipients page of the shared vault that holds the element.
    void sharedVaultAccessesRequested(bool isPro, std::string elementId, std::string elementName);
};

// What the user names in the folder creation dialog.
struct FolderCreationChoice {
    std::string name;
    std::string parentId;
};

// The dialogs the menus ask through, replaceable by richer ones. The defaults are plain dialogs
// of this folder over the shared text dialog and the picker rules.
struct CredentialDialogHooks {
    // The folder the items go to, or none when the user leaves the picker.
    std::function<QCoro::Task<std::shared_ptr<const FolderForDisplay>>(
        QWidget* context, std::vector<std::shared_ptr<const CredentialElementState>> items, bool isRestore)>
        showFolderPicker;
    // With `offerParentChooser` the user also picks the parent; else the caller's parent holds.
    std::function<QCoro::Task<std::optional<FolderCreationChoice>>(QWidget* context, bool offerParentChooser)>
        showFolderCreationDialog;
    // The advanced search and filters dialog.
    std::function<QCoro::Task<>(QWidget* context)> showFilterDialog;
    // The shared folder's name and the name the other recipients see, or nothing.
    std::function<QCoro::Task<std::optional<PersoSharedVaultForm>>(QWidget* context, std::string defaultName)>
        showPersoSharedVaultCreationForm;
    // The content of an open credential tile; in the trash it shows the trashed element itself.
    std::function<QWidget*(std::shared_ptr<const CredentialElementState> element, bool isInTrash)> expandedTileContent;
};

CredentialDialogHooks& credentialDialogHooks();

}  // namespace tessaly
