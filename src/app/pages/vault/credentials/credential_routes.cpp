#include "app/pages/vault/credentials/credential_routes.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/pages/vault/credentials/credential_actions.h"
#include "model/views/folder_for_display.h"
#include "model/views/internet_account_state.h"
#include "state/folder_tree/folder_trees.h"
#include "stories/folders/folder_picker_rules.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {
namespace {

using Element = std::shared_ptr<const CredentialElementState>;
using Folder = std::shared_ptr<const FolderForDisplay>;

// Every folder of the vault, root first, less those the items may not go to.
QCoro::Task<Folder> plainFolderPicker(QWidget* context, std::vector<Element> items, bool isRestore)
{
    const FlatRows rows = flatFolderListState().value();
    const OrderedIdSet unusable = useUnusableFoldersForPicker(isRestore, items, nullptr);
    std::vector<Folder> folders;
    auto* dialog = new AlertDialog(context, true, 0);
    dialog->setObjectName(QStringLiteral("folderPicker"));
    dialog->setTitle(CredentialList::tr("Move to folder"));
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("folderPickerList"));
    if (rows) {
        for (const auto& row : *rows) {
            auto folder = std::dynamic_pointer_cast<const FolderForDisplay>(row.elementPointer());
            if (!folder || unusable.contains(folder->id())) continue;
            folders.push_back(folder);
            auto* item = new QListWidgetItem(QString(static_cast<int>(row.depth()) * 4, QLatin1Char(' ')) +
                                             QString::fromStdString(folder->name()));
            item->setData(Qt::UserRole, QString::fromStdString(folder->id()));
            list->addItem(item);
        }
    }
    list->setMinimumHeight(240);
    dialog->content()->addWidget(list);
    QObject::connect(list, &QListWidget::itemClicked, dialog,
                     [dialog, list](QListWidgetItem* item) { dialog->done(list->row(item) + 1); });
    dialog->addAction(
        dialogButtonText(CredentialList::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"));
    const int chosen = co_await execDialog(dialog);
    if (chosen <= 0 || chosen > static_cast<int>(folders.size())) co_return Folder();
    co_return folders[static_cast<std::size_t>(chosen - 1)];
}

QCoro::Task<std::optional<FolderCreationChoice>> plainFolderCreation(QWidget* context, bool offerParentChooser)
{
    QPointer<QWidget> window(context);
    auto asking = showTextEditionDialog(window, CredentialList::tr("Folder name"));
    const std::optional<QString> name = co_await std::move(asking);
    if (!name) co_return std::nullopt;
    FolderCreationChoice choice{name->toStdString(), {}};
    if (offerParentChooser) {
        auto picking = plainFolderPicker(window, std::vector<Element>(), false);
        const Folder parent = co_await std::move(picking);
        if (!parent) co_return std::nullopt;
        choice.parentId = parent->id();
    }
    co_return choice;
}

QCoro::Task<std::optional<PersoSharedVaultForm>> plainSharedVaultForm(QWidget* context, std::string defaultName)
{
    QPointer<QWidget> window(context);
    auto askingName = showTextEditionDialog(window, CredentialList::tr("Shared folder name"));
    const std::optional<QString> name = co_await std::move(askingName);
    if (!name) co_return std::nullopt;
    auto askingMyName = showTextEditionDialog(window, CredentialList::tr("Your name to display in the shared folder"),
                                              QString::fromStdString(defaultName));
    const std::optional<QString> myName = co_await std::move(askingMyName);
    if (!myName) co_return std::nullopt;
    co_return PersoSharedVaultForm{name->toStdString(), myName->toStdString()};
}

// What an open tile shows until the kinds' own contents are installed: an account's login and
// first address, nothing secret.
QWidget* plainTileContent(Element element)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("credentialTileContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(40, 0, 12, 12);
    if (const auto* account = dynamic_cast<const InternetAccountState*>(element.get())) {
        if (!account->login().empty())
            column->addWidget(plainLabel(QString::fromStdString(account->login()), QuorvelFont::bodyNormal()));
        if (!account->urls().empty())
            column->addWidget(plainLabel(QString::fromStdString(account->urls().front()), QuorvelFont::hintRegular()));
    }
    return content;
}

}  // namespace

CredentialRoutes& CredentialRoutes::instance()
{
    static CredentialRoutes routes;
    return routes;
}

CredentialDialogHooks& credentialDialogHooks()
{
    static CredentialDialogHooks hooks{
        plainFolderPicker, plainFolderCreation, {}, plainSharedVaultForm, plainTileContent};
    return hooks;
}

}  // namespace tessaly
