/*
 * Fills sample vaults against local servers, then walks the app's pages and takes a picture at
 * each stop. renderVaultContentPages installs the global services, creates one personal vault and
 * an organisation's vaults once, then opens a new window for each language and width and runs the
 * personal walk followed by the organisation's. Both walks act on shared state (the current vault,
 * the navigator, the sample data), so each stop depends on the steps before it. Steps that take
 * time are awaited by polling, and one that never ends throws, which ends the run with 1.
 */
#include "vault_content_shots.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <boost/json/array.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <qcorotask.h>

#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/codes/secure_code_pages.h"
#include "app/pages/folders/folder_picker.h"
#include "app/pages/pro_password/pro_vault_reset_password_screen.h"
#include "app/pages/pro_recipients/recipient_addition_screen.h"
#include "app/pages/pro_recipients/shared_vault_infos_screen.h"
#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"
#include "app/pages/shamir/shamir_approval_page.h"
#include "app/pages/shared_accesses/perso_shared_vault_infos_screen.h"
#include "app/pages/vault/credential_filters.h"
#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "app/pages/vault/vault_page.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "model/elements/element_id.h"
#include "model/elements/totp_url_descriptor.h"
#include "platform/api/personal/tessaly_api.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "screenshot_support.h"
#include "state/app/loading_state.h"
#include "state/app/sync_state.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folder_tree.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/credentials/credential_stories.h"
#include "stories/folders/folder_stories.h"
#include "stories/strength/password_strength.h"
#include "support/local_organisation_server.h"
#include "support/local_personal_server.h"
#include "ui/l10n/language.h"
#include "ui/widgets/toasts/toast_host.h"
#include "vaults/pro/pro_vault_orchestration.h"
#include "vaults/pro/pro_vault_orchestrator.h"
#include "vaults/setup/create_perso_vault_story.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/shamir/shamir_backup.h"
#include "vaults/shamir/shamir_hooks.h"
#include "vaults/shared/pro_shared_vault_methods.h"
#include "vaults/shared/shared_vault_orchestration.h"
#include "vaults/shared/shared_vault_stories.h"

namespace tessaly::screenshots {
namespace {

using testing::LocalOrganisationServer;
using testing::LocalPersonalServer;
using testing::PluginNativePath;

// The first is the master password set for each enrolled colleague; the second replaces it in the
// fallback recovery, where it is typed into both fields.
constexpr const char* kProPassword = "Correct horse 1!";
constexpr const char* kRecoveryPassword = "Brand new horse 2!";

void spinUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    // qWaitFor keeps the event loop running while it polls, so network answers and coroutines go
    // on meanwhile. The exception is caught in renderVaultContentPages.
    if (!QTest::qWaitFor(done, milliseconds)) throw std::runtime_error("a step of the sample vaults did not end");
}

void waitIdle()
{
    // Passes at once when nothing has started yet, so a caller whose work begins with a delay has
    // to wait for that start first. The closing settle lets the widgets take in the new state.
    spinUntil([] {
        return synchronizationState().value() != SyncState::syncing && !loadingStateNotifier().value().isLoading;
    });
    settle();
}

std::string folderId(const std::string& name)
{
    // The first row of that name wins, so sample folders need distinct names.
    for (const auto& row : *flatFolderListState().value()) {
        if (row.element().name() == name) return row.element().id();
    }
    throw std::runtime_error("no folder " + name);
}

std::string addFolder(const std::string& name, const std::string& parent = "0_0")
{
    // QCoro::waitFor runs an event loop until the story ends, so the new folder can then be looked
    // up by name for its identifier.
    QCoro::waitFor(storyCreateFolder({.folderName = name, .parentID = parent}));
    return folderId(name);
}

void addAccount(const std::string& name, const std::string& parent, const std::string& password,
                std::optional<TotpUrlDescriptor> totp = std::nullopt)
{
    AddInternetAccountRequest request;
    request.name = name;
    request.login = "ann.martin@example.org";
    request.password = password;
    // Mail gets a site of its own; all the other accounts share one.
    request.urls = {"https://www." + std::string(name == "Mail" ? "mail" : "example") + ".org/login"};
    request.parentID = parent;
    request.totp = std::move(totp);
    QCoro::waitFor(storyAddInternetAccount(std::move(request)));
}

QCoro::Task<bool> yes()
{
    // Stands in for the user's answer to a confirmation, so that deletions run without a dialog.
    co_return true;
}

std::shared_ptr<const CredentialElementState> elementNamed(const std::string& name)
{
    // Folders are searched first, so a folder wins over a credential of the same name. Credentials
    // come from the filtered tree: one that is not in it counts as missing and throws.
    for (const auto& row : *flatFolderListState().value()) {
        if (row.element().name() == name) return row.elementPointer();
    }
    if (const SharedFolderTree tree = filteredCredentials().value()) {
        const auto found = tree->allElementsWhere([&](const CredentialElementState& element) { return element.name() == name; });
        if (!found.empty()) return found.front();
    }
    throw std::runtime_error("no element " + name);
}

QCoro::Task<std::optional<PersoSharedVaultForm>> householdForm(std::string)
{
    // Answers the shared folder's form in the user's place. The name "Household" is looked up
    // again by fillPersonalVault and by the walk.
    co_return PersoSharedVaultForm{"Household", "Ann"};
}

// A personal vault with folders (one empty), accounts of every strength, a one-time password, a
// secure code, a shared folder and a trash holding a folder and an account. The shared folder's
// root identifier.
std::string fillPersonalVault()
{
    CreatePersoVaultRequest creation;
    creation.name = "Family";
    creation.onNameTaken = [](const std::string&) {};
    creation.onCreated = [](const std::string&) {};
    creation.onFinished = [] {};
    // The callbacks only log an error; a failed creation is caught below by the absence of a
    // current vault.
    creation.onError = [](const TessalyException& error) { qWarning("%s", error.what()); };
    creation.onUnexpectedError = [] {};
    QCoro::waitFor(storyCreatePersoVault(std::move(creation)));
    if (!currentVault().value()) throw std::runtime_error("the personal vault was not created");
    const std::string banks = addFolder("Banks");
    const std::string social = addFolder("Social");
    // Games is nested in Social, which gives the list a second level; Travel gets no content.
    const std::string games = addFolder("Games", social);
    addFolder("Travel");
    const std::string archive = addFolder("Archive");
    addAccount("Mail", "0_0", "Rk5!cVb9#Jd2@Lq7$Hs4");
    addAccount("Forum", "0_0", "password");
    addAccount("Savings bank", banks, "Summer2024!");
    addAccount("Credit union", banks, "v8#Lw2!qZr6&Tn4$Kp");
    addAccount("Tweet", social, "123456");
    // The only account with a one-time password, and the one whose tile the walk opens.
    addAccount("Chess", games, "QueenGambit1972", TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    addAccount("Old shop", archive, "shop-2019");
    addAccount("Old forum", "0_0", "forum-2018");
    QCoro::waitFor(storyAddSecureCode({.code = "4821", .name = "Garage door", .parentID = "0_0"}));
    CreatePersoSharedVaultFolderRequest shared;
    shared.askForm = householdForm;
    shared.onUserError = [](const TessalyException& error) { qWarning("%s", error.what()); };
    shared.onError = [] {};
    shared.onSuccess = [] {};
    QCoro::waitFor(storyCreatePersoSharedVaultFolder(std::move(shared)));
    // Deletions come last: Archive must already hold its account when it goes to the trash, and
    // both elements have to be found by name beforehand.
    DeleteCredentialRequest trashed;
    trashed.credential = elementNamed("Old forum");
    trashed.requestConfirmation = yes;
    QCoro::waitFor(storyDeleteCredential(std::move(trashed)));
    DeleteFolderRequest trashedFolder;
    trashedFolder.folder = std::dynamic_pointer_cast<const FolderForDisplay>(elementNamed("Archive"));
    trashedFolder.requestConfirmation = yes;
    QCoro::waitFor(storyDeleteFolder(std::move(trashedFolder)));
    waitIdle();
    return folderId("Household");
}

QCoro::Task<std::optional<std::string>> newProPassword(bool)
{
    co_return std::string(kProPassword);
}

QCoro::Task<std::optional<std::string>> noPassword(PasswordPromptRequest)
{
    // Gives no existing password: a newly enrolled vault gets its password from newProPassword
    // instead.
    co_return std::nullopt;
}

std::shared_ptr<ProVaultOrchestrator> proVault(std::int64_t index)
{
    // The cast gives null for a vault of another kind. Callers use the result unchecked, so they
    // pass only indexes that came from enrolColleague.
    return std::dynamic_pointer_cast<ProVaultOrchestrator>(vaultListOrchestrator().proVaults().find(index));
}

// A colleague of the organisation enrolled on this device, the mailed code confirmed and the first
// content made: the unlocked vault's index.
std::int64_t enrolColleague(const LocalOrganisationServer& organisation, const std::string& email)
{
    // Two callbacks can report the vault: one with an answer about device access, the other with
    // the index alone. In the second case the answer stays empty, the comparison with mailSent is
    // false and the mailed code is skipped.
    std::optional<std::int64_t> index;
    std::optional<DeviceAccessRequestResult> answer;
    QCoro::waitFor(ProSetupStory::createProVaultWithEmailSubStory(
        ProVaultConfig{"Tessaly Demo", false, {}}, email,
        [&](DeviceAccessRequestResult result, std::int64_t vaultIndex) {
            answer = result;
            index = vaultIndex;
        },
        [&](std::int64_t vaultIndex) { index = vaultIndex; }, std::nullopt, organisation.baseUrl()));
    if (!index) throw std::runtime_error("no professional vault for " + email);
    if (answer == DeviceAccessRequestResult::mailSent)
        QCoro::waitFor(proVault(*index)->proApi()->checkDevice(organisation.lastMail(email, "device_validation")));
    // Comes after the device check. The error callback stays silent because the returned boolean
    // already tells whether the vault opened.
    ProUnlockRequest unlock;
    unlock.vaultIndex = *index;
    unlock.askPassword = noPassword;
    unlock.askNewMasterPassword = newProPassword;
    unlock.onError = [](UiStoryOnSelectVaultForUnlockErrors) {};
    unlock.showEmailConfirmation = [](std::int64_t) {};
    if (!QCoro::waitFor(proVaultOrchestration().createOrUnlockProVault(std::move(unlock))))
        throw std::runtime_error("the professional vault of " + email + " did not open");
    return *index;
}

// The organisation's colleagues: Ann shares "Team" with Bob; Carol's password is split among
// three trusted persons (two shares needed), who also have a stricter protocol to approve.
struct Organisation {
    // These are vault indexes on this device, as proVault and setCurrentVault take them.
    std::int64_t ann = 0;
    std::int64_t bob = 0;
    // Each walks the fallback recovery in one language: Carol in English, Dan in French.
    std::int64_t recovering[2] = {};
    std::int64_t holders[3] = {};
    // Identifies the shared vault itself and is not an index on this device.
    std::int64_t teamId = 0;
    // Ann, Bob and Carol, in that order: the recipient pages take the first two by position. Dan
    // is left out.
    std::vector<std::string> emails;
};

void addShamirConfig(const LocalOrganisationServer& organisation, const char* name, int minShares,
                     const std::vector<std::string>& holderEmails)
{
    boost::json::array holders;
    // Each holder has one share, so minShares is also the number of people needed: 2 of three
    // holders, or all three when it is 3.
    for (const std::string& email : holderEmails) holders.push_back({{"email", email}, {"nbShares", 1}});
    organisation.control("POST", "shamir-config",
                         {{"name", name}, {"minShares", minShares}, {"supportEmail", "help@example.com"},
                          {"creatorEmail", "admin@example.com"}, {"holders", std::move(holders)}});
}

Organisation fillOrganisation(const LocalOrganisationServer& organisation)
{
    Organisation made;
    made.emails = {"ann@acme.example", "bob@acme.example", "carol@acme.example"};
    made.ann = enrolColleague(organisation, made.emails[0]);
    made.bob = enrolColleague(organisation, made.emails[1]);
    made.recovering[0] = enrolColleague(organisation, made.emails[2]);
    made.recovering[1] = enrolColleague(organisation, "dan@acme.example");
    std::vector<std::string> holderEmails;
    for (int i = 0; i < 3; ++i) {
        holderEmails.push_back("holder" + std::to_string(i) + "@acme.example");
        made.holders[i] = enrolColleague(organisation, holderEmails.back());
    }
    setCurrentVault(made.ann, true);
    made.teamId = QCoro::waitFor(createProSharedVault(proVault(made.ann), std::string("Team")));
    QCoro::waitFor(inviteRecipientToProSharedVault(proVault(made.ann), made.teamId, made.emails[1]));
    // The order counts. Both recovering vaults make their backup while this is the only protocol;
    // the stricter one is added afterwards, which leaves a change for the holders to approve.
    addShamirConfig(organisation, "Recovery", 2, holderEmails);
    for (const std::int64_t recovering : made.recovering) QCoro::waitFor(setupShamirBackupSilently(proVault(recovering), false, true));
    addShamirConfig(organisation, "Stricter", 3, holderEmails);
    // The recovery and password reset pages are opened later on these three vaults, so they are
    // locked here. Ann and the holders stay open, since the walk makes them current without
    // unlocking.
    for (const std::int64_t locked : {made.recovering[0], made.recovering[1], made.bob}) QCoro::waitFor(proVault(locked)->lock(nullptr));
    // Leaves no vault current, so a caller that still needs the personal vault's index must read
    // it before this function runs.
    currentVault().setValue(std::nullopt);
    waitIdle();
    return made;
}

// The visible widget of that name in the window.
template <class T = QWidget>
T* shown(QWidget& window, const QString& name)
{
    // Several pages can hold widgets of the same name, so hidden ones are passed over. Null when
    // none is visible.
    for (T* widget : window.findChildren<T*>(name)) {
        if (widget->isVisible()) return widget;
    }
    return nullptr;
}

template <class T = QWidget>
T* waitShown(QWidget& window, const QString& name)
{
    // Does not return null: the wait throws first, and no event runs between its last check and
    // the lookup below.
    spinUntil([&] { return shown<T>(window, name) != nullptr; });
    return shown<T>(window, name);
}

int rowOf(CredentialListFolded* list, const QString& name)
{
    // Matches the displayed text. Positions shift when tiles or folders open and close, so callers
    // ask again before each use instead of keeping a number.
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (list->model()->data(list->model()->index(i), Qt::DisplayRole).toString() == name) return i;
    throw std::runtime_error("no row " + name.toStdString());
}

// The vault page of the current vault, once its entry synchronisation is over.
VaultScreen* openVaultPage(MainWindow& window)
{
    auto* page = new VaultScreen(false, false);
    window.navigator()->push(page);
    // Its synchronisation on entry starts after the first frame.
    QTest::qWait(100);
    // Would be useless without the pause above: before the synchronisation starts, the states
    // already look idle.
    waitIdle();
    // Messages left by earlier steps would otherwise cover part of the next picture.
    ToastHost::current()->clearAll();
    settle();
    return page;
}

void clickTab(MainWindow& window, const char* tab)
{
    // Does not wait: the tab has to be visible already, otherwise this throws.
    auto* button = shown<QAbstractButton>(window, QString::fromLatin1(tab));
    if (!button) throw std::runtime_error(std::string("no tab ") + tab);
    button->click();
    settle();
}

void shootDialog(const Shot& shot, MainWindow& window, const QString& name)
{
    // The dialog is still open while the Shot runs, so its layout is checked too. When none
    // appears the picture is skipped and the walk goes on.
    if (QDialog* dialog = openedDialog()) shot(name, withDialog(window, dialog));
    closeDialogs();
}

void shootPersonalVault(const Shot& shot, MainWindow& window, const std::string& household, int width)
{
    // Expects the personal vault to be current. One list widget serves the whole credentials part,
    // so each stop undoes its open tile, menu, selection or search before the next.
    openVaultPage(window);
    auto* list = waitShown<CredentialListFolded>(window, QStringLiteral("credentialList"));
    shot(QStringLiteral("vault_content"), grabAtWidth(window, width));
    list->tapRow(rowOf(list, QStringLiteral("Chess")));
    settle();
    shot(QStringLiteral("vault_content_open_tile"), grabAtWidth(window, width));
    // Tab from the list goes into the open tile: its first button.
    window.activateWindow();
    // Keyboard focus is only reported in an active window. On a platform that refuses activation
    // the walk goes on with a warning.
    if (!QTest::qWaitForWindowActive(&window)) qWarning("the window is not active");
    list->view()->setFocus(Qt::TabFocusReason);
    // Presses Tab until a button has the focus, eight times at most, and stops if the focus is
    // lost. It presses nothing when a button already has it.
    for (int i = 0; i < 8 && QApplication::focusWidget() && !qobject_cast<QAbstractButton*>(QApplication::focusWidget()); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    shot(QStringLiteral("vault_content_open_tile_keyboard"), grabAtWidth(window, width));
    // A second tap closes the tile again, so the next picture shows a plain list.
    list->tapRow(rowOf(list, QStringLiteral("Chess")));
    settle();
    // The row the keyboard is on, framed around its tile.
    window.activateWindow();
    // The Tab reason tells widgets that the focus came from the keyboard, which is what lets them
    // draw their focus frame.
    list->view()->setFocus(Qt::TabFocusReason);
    list->view()->setCurrentIndex(list->model()->index(rowOf(list, QStringLiteral("Mail"))));
    settle();
    shot(QStringLiteral("vault_content_keyboard"), grabAtWidth(window, width));
    // The stop after the fold-all button, and a tab.
    const std::pair<const char*, QString> stops[] = {{"vault_content_keyboard_fold", QStringLiteral("bulkFoldingButton")},
                                                     {"vault_content_keyboard_add", QStringLiteral("addMenuButton")},
                                                     {"vault_content_keyboard_filter", QStringLiteral("filterButton")},
                                                     {"vault_content_keyboard_tab", QStringLiteral("vaultTab_trash")}};
    for (const auto& [name, stop] : stops) {
        // A stop that is not visible leaves the focus where it was; its picture is taken all the
        // same.
        if (QWidget* widget = shown(window, stop)) widget->setFocus(Qt::TabFocusReason);
        settle();
        shot(QString::fromLatin1(name), grabAtWidth(window, width));
    }
    const std::pair<const char*, QString> menus[] = {{"vault_content_folder_menu", QStringLiteral("Banks")},
                                                     {"vault_content_credential_menu", QStringLiteral("Forum")},
                                                     {"vault_content_shared_folder_menu", QStringLiteral("Household")}};
    for (const auto& [name, row] : menus) {
        // withMenus closes the menu once drawn, so each row starts with no menu open.
        list->openRowMenu(rowOf(list, row));
        shot(QString::fromLatin1(name), withMenus(window));
    }
    // The secure code form of a vault with folders: Tab reaches the folder field after the code.
    openSecureCodeCreation();
    settle();
    if (auto* code = shown<QLineEdit>(window, QStringLiteral("codeFieldInput"))) {
        code->setFocus(Qt::TabFocusReason);
        QTest::keyClick(code, Qt::Key_Tab);
    }
    settle();
    shot(QStringLiteral("code_creation_keyboard_folder"), grabAtWidth(window, width));
    Navigator::root()->pop();
    settle();
    // The result is held and not waited for: the dialog is closed only by shootDialog, so waiting
    // here would block. The folder picker below works the same way.
    auto filters = showCredentialFilterBottomSheet(&window);
    shootDialog(shot, window, QStringLiteral("vault_content_filters"));
    auto picking = showFolderPicker(&window, {elementNamed("Forum")});
    shootDialog(shot, window, QStringLiteral("vault_content_folder_picker"));
    for (const char* name : {"Mail", "Forum"}) SelectedCredentials::select(elementNamed(name));
    settle();
    shot(QStringLiteral("vault_content_selection"), grabAtWidth(window, width));
    // Selection and search are shared by the whole app, so each is taken off after its picture;
    // otherwise it would show on later pages and in the next round.
    SelectedCredentials::reset();
    setSearch("bank");
    settle();
    shot(QStringLiteral("vault_content_search"), grabAtWidth(window, width));
    setSearch(std::string());
    settle();

    clickTab(window, "vaultTab_trash");
    // The trash has its own list under the same object name, so the visible one is looked up
    // again.
    auto* trash = waitShown<CredentialListFolded>(window, QStringLiteral("credentialList"));
    shot(QStringLiteral("trash_content"), grabAtWidth(window, width));
    trash->openRowMenu(rowOf(trash, QStringLiteral("Archive")));
    shot(QStringLiteral("trash_menu"), withMenus(window));
    clickTab(window, "vaultTab_devices");
    shot(QStringLiteral("devices_perso"), grabAtWidth(window, width));
    window.navigator()->push(new PersoSharedVaultInfosScreen(household, QStringLiteral("Household")));
    waitIdle();
    shot(QStringLiteral("perso_shared_accesses"), grabAtWidth(window, width));
    // Each button's name has the prefix plus its own ending. The first one that really has a menu
    // is enough for the picture.
    for (auto* button : window.navigator()->top()->findChildren<QToolButton*>()) {
        if (!button->objectName().startsWith(QLatin1String("recipientMenu_")) || !openMenuOf(button)) continue;
        shot(QStringLiteral("perso_shared_accesses_menu"), withMenus(window));
        break;
    }
    // Leaves the vault page as well. The vault stays current, so the elements edited below can
    // still be found by name.
    window.navigator()->popToRoot();
    settle();
    // The edition pages of an account and of a code.
    window.navigator()->push(new InternetAccountEditionScreen(elementNamed("Mail")->id()));
    settle();
    shot(QStringLiteral("account_edition"), grabAtWidth(window, width));
    window.navigator()->popToRoot();
    window.navigator()->push(new SecureCodeEditionScreen(elementNamed("Garage door")->id()));
    settle();
    shot(QStringLiteral("code_edition"), grabAtWidth(window, width));
    window.navigator()->popToRoot();
    settle();
}

// `first`: the first round in the current language, which walks that language's fallback recovery.
void shootOrganisation(const Shot& shot, MainWindow& window, const Organisation& organisation, bool first, int width)
{
    // Goes through four people in turn: Ann's shared vault, Carol or Dan recovering access, a
    // trusted person approving, and Bob resetting his password. Each part returns to the root page
    // before the next, and the current vault is cleared before the recovery and reset pages.
    Navigator& navigator = *window.navigator();
    setCurrentVault(organisation.ann, true);
    openVaultPage(window);
    shot(QStringLiteral("vault_content_pro"), grabAtWidth(window, width));
    auto* list = waitShown<CredentialListFolded>(window, QStringLiteral("credentialList"));
    list->openRowMenu(rowOf(list, QStringLiteral("Team")));
    shot(QStringLiteral("vault_content_pro_shared_menu"), withMenus(window));
    clickTab(window, "vaultTab_devices");
    // This button shows that the devices page is there; waitIdle alone could pass before its
    // loading has begun.
    waitShown(window, QStringLiteral("connectNewDeviceButton"));
    waitIdle();
    shot(QStringLiteral("devices_pro"), grabAtWidth(window, width));
    for (auto* button : window.findChildren<QToolButton*>()) {
        // The search covers the whole window, including pages under the top one, so visibility is
        // checked as well as the name.
        if (!button->isVisible() || !button->objectName().startsWith(QLatin1String("proDeviceMenu_")) || !openMenuOf(button)) continue;
        shot(QStringLiteral("devices_pro_menu"), withMenus(window));
        break;
    }
    waitShown<QAbstractButton>(window, QStringLiteral("connectNewDeviceButton"))->click();
    shootDialog(shot, window, QStringLiteral("devices_pro_connect"));
    clickTab(window, "vaultTab_credentials");
    // The page wants an element identifier, built here from the shared vault's identifier and its
    // root folder.
    openProSharedVaultInfosScreen(QString::fromStdString(ElementIDX::stateID(organisation.teamId, ElementIDX::rootFolderID)),
                                  QStringLiteral("Team"));
    waitShown(window, QStringLiteral("recipientLine"));
    waitIdle();
    shot(QStringLiteral("pro_recipients"), grabAtWidth(window, width));
    for (QWidget* line : window.findChildren<QWidget*>(QStringLiteral("recipientLine"))) {
        // The menu belongs to the line and not to a button, so openMenuOf cannot be used and it is
        // popped up by hand.
        auto* menu = line->isVisible() ? line->findChild<QMenu*>(QStringLiteral("recipientMenu")) : nullptr;
        if (!menu) continue;
        menu->popup(line->mapToGlobal(QPoint(line->width() - 200, line->height())));
        shot(QStringLiteral("pro_recipient_menu"), withMenus(window));
        break;
    }
    // Ann and Bob are passed because they already share Team; the typed text is common to the
    // addresses of all colleagues.
    navigator.push(new ProSharedVaultRecipientAdditionScreen(QStringLiteral("Team"), organisation.teamId,
                                                             {organisation.emails[0], organisation.emails[1]}));
    settle();
    if (auto* search = shown<QLineEdit>(window, QStringLiteral("recipientSearchField"))) QTest::keyClicks(search, QStringLiteral("acme"));
    // What the typing sets off may start late, and waitIdle would pass before it has begun.
    QTest::qWait(400);
    waitIdle();
    shot(QStringLiteral("pro_recipient_addition"), grabAtWidth(window, width));
    navigator.popToRoot();
    currentVault().setValue(std::nullopt);
    settle();

    navigator.push(new ProVaultFallbackRecoveryPage(organisation.recovering[Language::isFrench() ? 1 : 0]));
    waitIdle();
    // A recovery can be started only once per person, as it then stays pending on the server.
    // Carol starts hers in the narrow English round; the wide one skips this block and goes
    // straight to the pending page. Dan does the same in French.
    if (first) {
        shot(QStringLiteral("pro_fallback_recovery"), grabAtWidth(window, width));
        waitShown<QAbstractButton>(window, QStringLiteral("fallbackRecoveryStart"))->click();
        for (const char* field : {"masterPasswordField", "repeatPasswordField"}) {
            auto* input = waitShown<QLineEdit>(window, QString::fromLatin1(field));
            input->setFocus();
            QTest::keyClicks(input, QString::fromLatin1(kRecoveryPassword));
        }
        shot(QStringLiteral("pro_fallback_recovery_new_password"), grabAtWidth(window, width));
        // Return in the second field submits the form; the recovery page coming back on top shows
        // that the request went through.
        QTest::keyClick(shown(window, QStringLiteral("repeatPasswordField")), Qt::Key_Return);
        spinUntil([&] { return navigator.top() && navigator.top()->objectName() == QStringLiteral("proVaultFallbackRecoveryPage"); });
    }
    // Reached by both rounds: after the request just made, or from the one an earlier round left
    // pending.
    waitShown(window, QStringLiteral("proVaultPasswordShamirRecovery"));
    waitIdle();
    shot(QStringLiteral("pro_fallback_recovery_pending"), grabAtWidth(window, width));
    navigator.popToRoot();

    // One holder is enough for the pictures, and this vault was left unlocked by fillOrganisation.
    setCurrentVault(organisation.holders[0], true);
    auto* approval = new ShamirApprovalPage;
    navigator.push(approval);
    // The page opens on whichever list arrived first holding something: the recovery tab is asked for.
    approval->selectTab(ShamirApprovalPage::Tab::recoveryRequests);
    waitShown(window, QStringLiteral("shamirRecoveryHeadline"));
    waitIdle();
    shot(QStringLiteral("shamir_approval"), grabAtWidth(window, width));
    waitShown<QAbstractButton>(window, QStringLiteral("shamirRecoveryApprove"))->click();
    if (QDialog* dialog = openedDialog()) {
        // Ticked so that the dialog is pictured as it looks just before approval.
        if (auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("shamirIdentityChecked"))) check->click();
        shot(QStringLiteral("shamir_approval_dialog"), withDialog(window, dialog));
    }
    // The approval is dismissed and never confirmed, so the request is still there for the next
    // round to show.
    closeDialogs();
    approval->selectTab(ShamirApprovalPage::Tab::configChange);
    waitIdle();
    shot(QStringLiteral("shamir_config_change"), grabAtWidth(window, width));
    navigator.popToRoot();
    currentVault().setValue(std::nullopt);

    // Bob's vault has been locked since the sample data was made, and no vault is current at this
    // point.
    openProVaultResetPasswordScreen(organisation.bob);
    waitIdle();
    shot(QStringLiteral("pro_reset_password"), grabAtWidth(window, width));
    navigator.popToRoot();
    settle();
}

}  // namespace

int renderVaultContentPages(const QString& outputFolder)
{
    // Returns 0 when every round ran and 1 when one stopped or anything threw.
    try {
        const LocalOrganisationServer organisation;
        // Is given the organisation server's address, so that server has to exist first. Locals
        // are destroyed in reverse order, so it also outlives this one.
        const LocalPersonalServer personal({"--pro-url", organisation.baseUrl() + "/1"});
        const PluginNativePath nativePath;
        TessalyCryptographyV2::init();
        // The services are registered before any data is made, because the stories that fill the
        // vaults go through them.
        registerTessalyApi(std::make_shared<TessalyApi>(appVersionCache().value_or("1.0.0"), personal.baseUrl()));
        setProVaultOrchestration(std::make_shared<ProVaultOrchestration>());
        installSharedVaultOrchestration();
        installShamirHooks();
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        installVaultPages();
        // The data is made once, and all the rounds share it. What a round changes on the servers
        // is therefore seen by the next ones.
        const std::string household = fillPersonalVault();
        // Read now, because fillOrganisation ends with no current vault.
        const std::int64_t family = currentVault().value()->index;
        const Organisation colleagues = fillOrganisation(organisation);
        QSet<QString> languagesWalked;
        const bool rendered = forEachLanguageAndWidth(outputFolder, [&](const Shot& shot, int width) {
            // As the app's services name it in the loaded language.
            setRootFolderName(QCoreApplication::translate("tessaly::AppServicesWrapper", "Root folder").toStdString());
            // A new window each round, so that all its texts are built in the language just
            // installed.
            MainWindow window;
            window.resize(width, 760);
            window.showApp(new VaultListScreen);
            window.show();
            settle();
            shot(QStringLiteral("vault_list_with_vaults"), window.grab().toImage());
            setCurrentVault(family, false);
            shootPersonalVault(shot, window, household, width);
            // The set is empty in the narrow English round, so `first` is true; the language is
            // added afterwards and the wide round gets false. French goes through the same two
            // steps.
            shootOrganisation(shot, window, colleagues, !languagesWalked.contains(Language::localeName()), width);
            languagesWalked.insert(Language::localeName());
            return true;
        });
        // The registry lets go of the API client before the local servers it talks to are
        // destroyed at the end of this block.
        registerTessalyApi(nullptr);
        setPasswordStrengthEstimator(nullptr);
        return rendered ? 0 : 1;
    } catch (const std::exception& error) {
        qWarning("The vault content pages were not rendered: %s", error.what());
        return 1;
    }
}

}  // namespace tessaly::screenshots
