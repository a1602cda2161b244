/*
 * Holds the two process-wide meeting points of the credential list: the object whose signals ask
 * for other pages, and the table of replaceable dialogs with its defaults. Callers go through the
 * table at each use, so a replaced entry takes effect from the next call. The helpers above it
 * adapt existing dialogs and tile widgets to the signatures the table expects.
 */
#include "app/pages/vault/credentials/credential_routes.h"

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/internet_account_tile_content.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/connectors/connector_account_pages.h"
#include "app/pages/folders/folder_picker.h"
#include "app/pages/folders/shared_vault_creation_form.h"
#include "app/pages/vault/credential_filters.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "state/vaults/current_vault.h"

namespace tessaly {
namespace {

using Element = std::shared_ptr<const CredentialElementState>;
using Folder = std::shared_ptr<const FolderForDisplay>;

QCoro::Task<std::optional<FolderCreationChoice>> folderCreation(QWidget* context, bool offerParentChooser)
{
    auto asking = showFolderCreationDialog(context, offerParentChooser);
    const std::optional<FolderCreationAnswer> answer = co_await std::move(asking);
    if (!answer) co_return std::nullopt;
    // Without the parent choice the caller's parent holds.
    co_return FolderCreationChoice{answer->name, offerParentChooser ? answer->parentID : std::string()};
}

// The open tile shows the kind's own content.
QWidget* tileContent(Element element, bool isInTrash)
{
    const std::optional<CurrentVault> vault = currentVault().value();
    // With no current vault the index falls back to 0.
    const std::int64_t vaultIndex = vault ? vault->index : 0;
    // A trashed element is no longer among the live ones: its tile shows the element as given.
    if (const auto* account = dynamic_cast<const InternetAccountState*>(element.get())) {
        if (isInTrash) return new InternetAccountTileContent(*account, hasAccessToSecrets(account->id()));
        // A live tile receives the id and vault index instead of the element held by the row.
        return new InternetAccountTileContent(element->id(), vaultIndex);
    }
    if (const auto* code = dynamic_cast<const SecureCodeState*>(element.get())) {
        if (isInTrash) return new SecureCodeTileContent(*code, hasAccessToSecrets(code->id()));
        return new SecureCodeTileContent(element->id(), vaultIndex);
    }
    // The pointer cast shares ownership, so the tile can keep the account after the row is gone.
    // The trash flag makes no difference for this kind.
    if (auto connector = std::dynamic_pointer_cast<const ConnectorAccountState>(element)) return new ConnectorAccountTile(connector);
    // Any other kind gets an empty named widget, so the caller has a widget to place in every
    // case. The widgets made here are given no parent: the caller must adopt them.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("credentialTileContent"));
    return content;
}

}  // namespace

CredentialRoutes& CredentialRoutes::instance()
{
    // Built on the first call and the same object afterwards, so a connection made by one page
    // receives signals emitted from another.
    static CredentialRoutes routes;
    return routes;
}

CredentialDialogHooks& credentialDialogHooks()
{
    // Returned by mutable reference: assigning one field replaces that dialog for later callers
    // and leaves the other defaults in place.
    static CredentialDialogHooks hooks{
        .showFolderPicker = [](QWidget* context, std::vector<Element> items,
                               bool isRestore) { return showFolderPicker(context, std::move(items), isRestore); },
        .showFolderCreationDialog = folderCreation,
        .showFilterDialog = showCredentialFilterBottomSheet,
        .showPersoSharedVaultCreationForm = showPersoSharedVaultCreationForm,
        .expandedTileContent = tileContent,
    };
    return hooks;
}

}  // namespace tessaly
