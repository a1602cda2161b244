// The credential list and the trash of a seeded vault, clicked through offscreen against the local
// personal server and the real stories.
#include <cstdlib>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/pages/folders/folder_tile.h"
#include "app/pages/vault/credentials/credential_list_folded.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "app/pages/vault/credential_selection_app_bar.h"
#include "app/pages/vault/credentials/credentials_view.h"
#include "app/pages/vault/trash/trash_view.h"
#include "app/pages/vault/vault_page.h"
#include "focus_chain.h"
#include "model/elements/totp_url_descriptor.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folded_folders.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "stories/credentials/credential_stories.h"
#include "stories/folders/folder_stories.h"
#include "stories/strength/password_strength.h"
#include "ui/theme/palette.h"
#include "ui/widgets/buttons/speed_dial_child.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/nav/tab_nav.h"
#include "vault_pages_fixture.h"
#include "vaults/shared/shared_vault_orchestration.h"

namespace tessaly::testing {
namespace {

// Tests act through the window as a user does and read the result from rows(), a text picture of
// the visible list. Clicks are sent first and their effect is awaited with spinUntil, because
// stories and list rebuilds finish later. The selection, the search, the filter and the password
// estimator outlive a test, so TearDown puts them back.
class CredentialListTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        // As the program does: the list rates every password.
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
        installSharedVaultOrchestration();
        VaultPagesTest::SetUp();
    }

    void TearDown() override
    {
        setPasswordStrengthEstimator(nullptr);
        // Selection mode is held statically, not by the window. A test that stops halfway would
        // otherwise leave the next one with checkboxes where it expects row menus.
        SelectedCredentials::reset();
        // The search and the filter are the whole app's: none leaks into the next test.
        setSearch("");
        resetFilter(false);
        VaultPagesTest::TearDown();
    }

    // A vault holding, in name order:
    //   Alpha (root)
    //   Banks/ Bank1
    //   Social/ Tweet, Games/ Chess
    void seed()
    {
        // A new vault opens a password proposal, which is cancelled here, and synchronises. Both
        // must be over before stories add elements. Parents are created before children, since
        // folderId() looks a parent up in the folder list.
        createVault(QStringLiteral("Home"));
        passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
        addFolder("Banks", "0_0");
        addFolder("Social", "0_0");
        addFolder("Games", folderId("Social"));
        addAccount("Alpha", "0_0");
        addAccount("Bank1", folderId("Banks"));
        addAccount("Tweet", folderId("Social"));
        addAccount("Chess", folderId("Games"));
        // Three folders and four accounts make 7 rows, all of them unfolded. Tests can read rows()
        // right after seed() thanks to this wait.
        spinUntil([this] { return list() && rows().size() == 7; });
    }

    static void addFolder(const std::string& name, const std::string& parent)
    {
        // The story reports success through a callback and not a return value. The flag is
        // captured by reference, which holds because runTask() waits for the story before this
        // function returns. A failed ASSERT leaves this helper alone, not the test that called it.
        CreateFolderRequest request;
        request.folderName = name;
        request.parentID = parent;
        bool created = false;
        request.onSuccess = [&created] { created = true; };
        runTask(storyCreateFolder(std::move(request)));
        ASSERT_TRUE(created) << name;
    }

    static void addAccount(const std::string& name, const std::string& parent,
                           std::optional<TotpUrlDescriptor> totp = std::nullopt)
    {
        AddInternetAccountRequest request;
        request.name = name;
        request.login = name + "@example.org";
        // The name is part of the password, so no two seeded accounts share one. Reused passwords
        // are rated weaker, and the strength bar test counts on 4 strong ones.
        request.password = "correct horse battery " + name;
        request.urls = {"https://" + name + ".example.org"};
        request.parentID = parent;
        // Moved in, as the parameter is this function's own copy. Without a key the request
        // carries an empty optional and the account has no one-time code.
        request.totp = std::move(totp);
        bool created = false;
        request.callbacks.onSuccess = [&created] { created = true; };
        runTask(storyAddInternetAccount(std::move(request)));
        ASSERT_TRUE(created) << name;
    }

    static std::string folderId(const std::string& name)
    {
        // The list is copied into a local first, so that the rows being walked stay those of one
        // moment. Names are assumed unique: the first match wins.
        const FlatRows flat = flatFolderListState().value();
        for (const auto& row : *flat)
            if (row.element().name() == name) return row.element().id();
        // A missing folder marks the test failed but does not stop it; the caller goes on with an
        // empty id.
        ADD_FAILURE() << "no folder " << name;
        return {};
    }

    // The credentials tab and the trash both name their list "credentialList", so the visible one
    // is taken. It is null while a help or "no match" text stands in its place, which is why waits
    // across a tab change or a search test list() before rows().
    CredentialListFolded* list() const
    {
        for (auto* candidate : window->findChildren<CredentialListFolded*>(QStringLiteral("credentialList")))
            if (candidate->isVisible()) return candidate;
        return nullptr;
    }

    // "name@depth" per row, "+" after an open tile and "-" after a folded folder.
    QStringList rows() const
    {
        // With the seeded vault, Chess reads "Chess@2" since it lies in Games within Social. An
        // open Alpha reads "Alpha@0+" and a folded Banks "Banks@0-". With no visible list the
        // result is empty, the same as for a list without rows.
        QStringList shown;
        CredentialListFolded* l = list();
        if (!l) return shown;
        for (int i = 0; i < l->model()->rowCount(); ++i) {
            const CredentialListRow& row = l->model()->row(i);
            QString text = l->model()->data(l->model()->index(i), Qt::DisplayRole).toString() +
                           QStringLiteral("@%1").arg(row.depth);
            if (row.isOpen) text += QLatin1Char('+');
            // The fold mark is given to folder rows alone, so a credential can never show "-".
            if (row.kind == CredentialListRow::Kind::folder && row.isFolded) text += QLatin1Char('-');
            shown << text;
        }
        return shown;
    }

    // The number found holds until the rows next change, so callers ask again after each action.
    // It needs a visible list, and a name that is not there fails the test and yields -1.
    int rowOf(const QString& name) const
    {
        CredentialListFolded* l = list();
        for (int i = 0; i < l->model()->rowCount(); ++i)
            if (l->model()->data(l->model()->index(i), Qt::DisplayRole).toString() == name) return i;
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }

    // A click on the row's name, as a user taps a folder or a tile.
    void clickRow(const QString& name)
    {
        CredentialListFolded* l = list();
        const int row = rowOf(name);
        // An open tile is a real widget set on its row, while a closed row has none and is drawn
        // by the view. The click therefore goes to the title inside the tile in the first case,
        // and to a point of the viewport in the second.
        QWidget* tile = l->view()->indexWidget(l->model()->index(row));
        if (tile) {
            QWidget* title = tile->findChild<QWidget*>(QStringLiteral("openCredentialName"));
            QTest::mouseClick(title, Qt::LeftButton);
        } else {
            // 120 pixels from the row's left edge is past what stands before the name, and well
            // short of the menu button at the other end.
            const QRect rect = l->view()->visualRect(l->model()->index(row));
            QTest::mouseClick(l->view()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 120, rect.center().y()));
        }
        QCoreApplication::processEvents();
    }

    // Opens the row's menu by its button and chooses an entry; false when the entry is absent.
    bool chooseInMenu(const QString& name, const QString& entry)
    {
        CredentialListFolded* l = list();
        const int row = rowOf(name);
        // A row out of sight has its rectangle outside the viewport, where the click would miss;
        // scrolling comes first, and the button's place is asked after it.
        l->view()->scrollTo(l->model()->index(row));
        const QRect button = l->rowMenuRect(row);
        // An empty rectangle means the row offers no menu.
        if (button.isEmpty()) return false;
        QTest::mouseClick(l->view()->viewport(), Qt::LeftButton, {}, button.center());
        spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        // Entries are found by object name, so "rename" works in any language. menuEntries()
        // returns the texts as shown instead: "restore" here is "Restore" there.
        auto* action = menu->findChild<QAction*>(QStringLiteral("menuEntry_") + entry);
        // A disabled entry counts as absent. The menu is then closed by hand, as no click will do
        // it and an open popup would take the next click.
        const bool found = action && action->isEnabled();
        if (found)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        else
            menu->close();
        // The popup has to be gone before returning: the next call takes whatever popup is active
        // as its own menu.
        spinUntil([] { return QApplication::activePopupWidget() == nullptr; });
        QCoreApplication::processEvents();
        return found;
    }

    // In selection mode: the row's checkbox.
    void tick(const QString& name)
    {
        // In selection mode the checkbox takes the place of the menu button, so the same rectangle
        // serves for both. The check after the click fails a test that is not in selection mode,
        // where a menu would open.
        CredentialListFolded* l = list();
        QTest::mouseClick(l->view()->viewport(), Qt::LeftButton, {}, l->rowMenuRect(rowOf(name)).center());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a checkbox, not a menu";
    }

    QStringList menuEntries(const QString& name)
    {
        CredentialListFolded* l = list();
        // Unlike chooseInMenu(), this does not scroll, so the row must already be in sight.
        QTest::mouseClick(l->view()->viewport(), Qt::LeftButton, {}, l->rowMenuRect(rowOf(name)).center());
        spinUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        QStringList texts;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return texts;
        // Separators become "--", so a comparison covers the grouping of the entries as well as
        // their texts.
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        menu->close();
        spinUntil([] { return QApplication::activePopupWidget() == nullptr; });
        return texts;
    }

    // Answers the open confirmation dialog and returns its message.
    QString answer(const char* button)
    {
        // Without a dialog the answer is an empty string, so a caller comparing the message fails
        // there, and one that ignores it fails at its next wait.
        auto* dialog = waitFor(QStringLiteral("confirmationDialog"));
        if (!dialog) return {};
        // Read before the click, since the dialog and its label go away with the answer.
        const QString message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        // Some tests ask the same question again at once. Waiting until this dialog is gone keeps
        // the next answer() from finding the old one.
        spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
        return message;
    }

    // A tap on the folder's row, then OK to the question.
    void pickFolder(const QString& name)
    {
        QWidget* picker = waitFor(QStringLiteral("folderPicker"));
        ASSERT_NE(picker, nullptr);
        FolderTile* row = nullptr;
        for (auto* tile : picker->findChildren<FolderTile*>()) {
            for (auto* label : tile->findChildren<ElidedLabel*>()) {
                // fullText() is the whole name, even when the label shows it shortened with an
                // ellipsis in a narrow picker.
                if (label->fullText() == name) row = tile;
            }
        }
        ASSERT_NE(row, nullptr) << name.toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
        // Picking a folder does not move anything yet: the picker asks first, and the confirmation
        // is part of the pick here.
        QWidget* question = waitFor(QStringLiteral("confirmationDialog"));
        ASSERT_NE(question, nullptr);
        question->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    }

    void showTab(const char* tab)
    {
        QTest::mouseClick(find<NavTab>(QLatin1String(tab)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The window dragged narrower down to `width`: the bars that turn compact on the way let it
    // go narrower than they did with their full labels.
    void narrowTo(int width)
    {
        // A resize stops at the window's current minimum width. Each pass of the wait lets the
        // bars lay themselves out more compactly, which lowers that minimum, so the resize is
        // tried again until the width holds.
        spinUntil([&] {
            window->resize(width, window->height());
            return window->width() == width;
        });
    }

    static std::string parentOf(const std::string& name)
    {
        // The list read here has no trashed accounts. "(none)" thus stands for an account in the
        // trash, and the tests compare with it to see that a restore did or did not happen.
        for (const auto& account : *internetAccountListState().value())
            if (account->name() == name) return account->parentID();
        return "(none)";
    }
};

TEST_F(CredentialListTest, AnEmptyVaultShowsTheHelpTextAndASearchWithoutMatchSaysSo)
{
    // seed() is not used, because the help text shows only while the vault has no element.
    createVault(QStringLiteral("Home"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    auto* help = waitFor<QLabel>(QStringLiteral("credentialListEmpty"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->text().startsWith(QStringLiteral("Save your credentials for each website: internet address")));
    // Under a search the empty vault says that nothing matches instead of how to begin, and the
    // two texts are not shown together.
    setSearch("nothing");
    spinUntil([&] { return find(QStringLiteral("noMatchText")) != nullptr; });
    EXPECT_EQ(find<QLabel>(QStringLiteral("noMatchText"))->text(), QStringLiteral("No element matches your search"));
    EXPECT_EQ(find(QStringLiteral("credentialListEmpty")), nullptr);
    // The texts follow the language.
    Language::install(QStringLiteral("fr"));
    // The label is looked up again at each pass, since the change of language may renew the text
    // or the widget that shows it.
    spinUntil([&] {
        return find<QLabel>(QStringLiteral("noMatchText"))->text() ==
               QStringLiteral("Aucun élément ne correspond à votre recherche");
    });
    setSearch("");
    auto* french = waitFor<QLabel>(QStringLiteral("credentialListEmpty"));
    ASSERT_NE(french, nullptr);
    EXPECT_TRUE(french->text().startsWith(QStringLiteral("Enregistrez vos informations d'identification")));
    // The entry of the closed add menu is checked too: its bubble was built in English and must
    // have followed the language.
    auto* add = find<TessalySpeedDialChild>(QStringLiteral("addFolderEntry"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->bubble()->text(), QStringLiteral("Ajouter un dossier"));
    // The other tests compare English texts, and the language is the whole program's.
    Language::install(QStringLiteral("en"));
}

TEST_F(CredentialListTest, AnEmptyTrashUnderAFilterSaysNothingMatchesAndClearResetsTheFilter)
{
    createVault(QStringLiteral("Home"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    showTab("vaultTab_trash");
    auto* empty = waitFor<QLabel>(QStringLiteral("trashEmptyText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("Trash is empty"));
    // With nothing in the trash there is nothing to empty or to fold, so both buttons are hidden,
    // not merely disabled.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("emptyTrashButton"))->isVisible());
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("bulkFoldingButton"))->isVisible());

    // A single field is set and the search stays empty, so it is the filter alone that turns
    // "Trash is empty" into "No element matches your search".
    setFilter(CredentialFilterChanges{.showSecureCodes = true});
    spinUntil([&] { return find(QStringLiteral("noMatchText")) != nullptr; });
    EXPECT_EQ(find<QLabel>(QStringLiteral("noMatchText"))->text(), QStringLiteral("No element matches your search"));
    auto* clear = find<QPushButton>(QStringLiteral("searchClearButton"));
    // The Clear button must come alive for a filter without any search text. A click sent before
    // that would be ignored by the disabled button.
    spinUntil([&] { return clear->isEnabled(); });
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_FALSE(credentialFilterState().value().hasFilters()) << "Clear also resets the filter";
    spinUntil([&] { return find(QStringLiteral("trashEmptyText")) != nullptr; });
}

// The threshold is two folders: the button stays hidden with none and with one, and shows at the
// second. The three vault states are built one after the other so that the same button is seen
// changing.
TEST_F(CredentialListTest, TheBulkFoldingButtonShowsOnlyWhenThereAreFoldersToFold)
{
    createVault(QStringLiteral("Home"));
    passwordProposal()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
    spinUntil([this] { return window->findChild<CredentialsView*>() != nullptr; });
    auto* view = window->findChild<CredentialsView*>();
    ASSERT_NE(view, nullptr);
    // Looked up inside the credentials view, because the trash has a button of the same name.
    // isHidden() is asked instead of isVisible(), so that a hidden parent cannot pass for the
    // button's own state.
    auto* fold = view->findChild<BulkFoldingStateButton*>(QStringLiteral("bulkFoldingButton"));
    ASSERT_NE(fold, nullptr);
    EXPECT_TRUE(fold->isHidden()) << "an empty vault has nothing to fold";

    addAccount("Alpha", "0_0");
    spinUntil([this] { return list() && rows().size() == 1; });
    EXPECT_TRUE(fold->isHidden()) << "a list without folders has nothing to fold";

    addFolder("Banks", "0_0");
    // Joining the rows lets "Banks@0" match with or without a fold mark after it; the list's own
    // contains() would want the exact text.
    spinUntil([this] { return rows().join(QLatin1Char(' ')).contains(QStringLiteral("Banks@0")); });
    EXPECT_TRUE(fold->isHidden()) << "one folder folds with its own row";

    addFolder("Social", "0_0");
    spinUntil([this] { return rows().join(QLatin1Char(' ')).contains(QStringLiteral("Social@0")); });
    EXPECT_FALSE(fold->isHidden());
    EXPECT_EQ(fold->toolTip(), QStringLiteral("Collapse all"));
}

TEST_F(CredentialListTest, FoldersFoldAndUnfoldOneAtATimeOrAllTogether)
{
    seed();
    // Within Social the account Tweet comes before the folder Games, although G sorts before T: a
    // folder's credentials stand ahead of its subfolders.
    EXPECT_EQ(rows(), (QStringList{"Alpha@0", "Banks@0", "Bank1@1", "Social@0", "Tweet@1", "Games@1", "Chess@2"}))
        << rows().join(QLatin1Char(' ')).toStdString();
    clickRow(QStringLiteral("Social"));
    // Folding Social hides Tweet, Games and Chess, which takes the 7 rows to 4.
    spinUntil([&] { return rows().size() == 4; });
    EXPECT_EQ(rows(), (QStringList{"Alpha@0", "Banks@0", "Bank1@1", "Social@0-"}));
    EXPECT_TRUE(FoldedFolders::notifier().value().contains(folderId("Social"))) << "the folding is the vault's";
    clickRow(QStringLiteral("Social"));
    spinUntil([&] { return rows().size() == 7; });

    auto* fold = waitFor<QToolButton>(QStringLiteral("bulkFoldingButton"));
    ASSERT_NE(fold, nullptr);
    EXPECT_EQ(fold->toolTip(), QStringLiteral("Collapse all"));
    fold->click();
    // Alpha, Banks and Social remain. Games is folded as well, but does not show since its parent
    // is closed.
    spinUntil([&] { return rows().size() == 3; });
    EXPECT_EQ(rows(), (QStringList{"Alpha@0", "Banks@0-", "Social@0-"}));
    EXPECT_EQ(fold->toolTip(), QStringLiteral("Expand all")) << "every folder is folded";
    fold->click();
    spinUntil([&] { return rows().size() == 7; });
    // Unfolding everything leaves the stored set empty, Games included, instead of just opening
    // the top-level folders.
    EXPECT_EQ(FoldedFolders::notifier().value().size(), 0u);

    // A search shows every folder open, and clearing it brings the stored folding back.
    clickRow(QStringLiteral("Banks"));
    // Banks holds one account, so one row goes: 7 becomes 6. This folding is the one the search
    // must set aside and then give back.
    spinUntil([&] { return rows().size() == 6; });
    setSearch("bank1");
    spinUntil([&] { return rows() == QStringList{"Banks@0", "Bank1@1+"}; });
    EXPECT_EQ(rows(), (QStringList{"Banks@0", "Bank1@1+"})) << "the only match opens on its own";
    // Forced open: neither the folder on the way nor the tile reacts to a tap.
    clickRow(QStringLiteral("Banks"));
    clickRow(QStringLiteral("Bank1"));
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a wrong
    // reaction time to show before the rows are compared.
    QTest::qWait(50);
    EXPECT_EQ(rows(), (QStringList{"Banks@0", "Bank1@1+"}));
    EXPECT_TRUE(FoldedFolders::notifier().value().contains(folderId("Banks"))) << "the stored folding is kept";
    setSearch("");
    spinUntil([&] { return rows().size() == 6; });
    EXPECT_TRUE(rows().contains(QStringLiteral("Banks@0-")));
    // The strength bar counts the vault's passwords, whatever the search, while the list shows one.
    auto* shield = waitFor<ShieldStatistics>(QStringLiteral("shieldStatistics"));
    ASSERT_NE(shield, nullptr);
    // The third count is that of the strong passwords, as the tooltip's text confirms. The four
    // seeded passwords differ from each other, so none is lowered for reuse.
    EXPECT_EQ(shield->counts(), (std::array<std::int64_t, 3>{0, 0, 4}));
    EXPECT_EQ(shield->tooltipAt(QPoint(shield->width() / 2, 2)), QStringLiteral("4 strong passwords"));
    setSearch("bank1");
    spinUntil([&] { return rows().size() == 2; });
    EXPECT_TRUE(shield->isVisible());
    EXPECT_EQ(shield->counts(), (std::array<std::int64_t, 3>{0, 0, 4}));
    setSearch("nothing at all");
    // The bar keeps counting the whole vault under a search, but goes away with the list when
    // nothing matches at all.
    spinUntil([&] { return !shield->isVisible(); });
    setSearch("");
}

TEST_F(CredentialListTest, RenamingAFolderToItsOwnNameRunsNoStoryAndANewNameRenamesIt)
{
    seed();
    // Opens the menu of Banks, so it works as long as the folder still has that name. The second
    // call finding it again also shows that the first one changed nothing. An ASSERT that fails in
    // here leaves the lambda, not the test.
    const auto rename = [&](const QString& name) {
        ASSERT_TRUE(chooseInMenu(QStringLiteral("Banks"), QStringLiteral("rename")));
        auto* form = waitFor<FreezeSafeTextFormField>(QStringLiteral("textEditionField"));
        ASSERT_NE(form, nullptr);
        QLineEdit* field = form->lineEdit();
        EXPECT_EQ(field->text(), QStringLiteral("Banks")) << "the current name first";
        // The field opens with the current name in it; selecting it all makes the typed text
        // replace it instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, name);
        find(QStringLiteral("textEditionDialog"))->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        spinUntil([&] { return find(QStringLiteral("textEditionDialog")) == nullptr; });
    };
    // Seeding may have left toasts on show. They are cleared so that an empty list means the
    // rename to the same name said nothing.
    ToastHost::current()->clearAll();
    rename(QStringLiteral("Banks"));
    // A story run by mistake would answer with a toast a little later, so the check waits before
    // it looks.
    QTest::qWait(100);
    EXPECT_TRUE(toastTexts().isEmpty()) << toastTexts().join(QLatin1Char('|')).toStdString();
    rename(QStringLiteral("Money"));
    waitForToast(QStringLiteral("Folder edited"));
    spinUntil([&] { return rows().contains(QStringLiteral("Money@0")); });
    EXPECT_FALSE(rows().contains(QStringLiteral("Banks@0")));
}

TEST_F(CredentialListTest, OnlyOneTileIsOpenAtATime)
{
    seed();
    clickRow(QStringLiteral("Alpha"));
    spinUntil([&] { return rows().contains(QStringLiteral("Alpha@0+")); });
    // An open row is backed by a widget; the labels in it show that the tile has content and is
    // not an empty frame.
    auto* tile = list()->view()->indexWidget(list()->model()->index(rowOf(QStringLiteral("Alpha"))));
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(tile->findChild<QLabel*>(), nullptr);
    clickRow(QStringLiteral("Chess"));
    spinUntil([&] { return rows().contains(QStringLiteral("Chess@2+")); });
    EXPECT_TRUE(rows().contains(QStringLiteral("Alpha@0"))) << "opening a tile closes the other";
    // filter() keeps the rows containing "+", the open mark, so its size is the number of open
    // tiles in the whole list.
    EXPECT_EQ(rows().filter(QStringLiteral("+")).size(), 1);
    clickRow(QStringLiteral("Chess"));
    spinUntil([&] { return rows().filter(QStringLiteral("+")).isEmpty(); });
    EXPECT_TRUE(rows().filter(QStringLiteral("+")).isEmpty()) << "a tap on the open tile closes it";

    // From the keyboard: Enter on the current row opens its tile, and on a folder folds it.
    QListView* view = list()->view();
    view->setFocus();
    // The current row is set by hand, as the arrow keys would leave it, and Enter then acts on
    // that row without the mouse.
    view->setCurrentIndex(list()->model()->index(rowOf(QStringLiteral("Bank1"))));
    QTest::keyClick(view, Qt::Key_Return);
    spinUntil([&] { return rows().contains(QStringLiteral("Bank1@1+")); });
    view->setCurrentIndex(list()->model()->index(rowOf(QStringLiteral("Social"))));
    QTest::keyClick(view, Qt::Key_Return);
    spinUntil([&] { return rows().contains(QStringLiteral("Social@0-")); });
    // The rows made again, the keyboard is still on the folder it folded.
    EXPECT_EQ(view->currentIndex().row(), rowOf(QStringLiteral("Social")));
}

TEST_F(CredentialListTest, OnAWideWindowTheListKeepsToACentredColumnThatTheWheelScrollsFromItsSides)
{
    seed();
    window->resize(1100, 720);
    clickRow(QStringLiteral("Alpha"));
    spinUntil([&] { return rows().contains(QStringLiteral("Alpha@0+")); });
    // Layout requests are posted events. Delivering them now makes the geometry read below that of
    // the new size and of the opened tile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QListView* view = list()->view();
    // Positions are compared in window coordinates. At a width of 1100 the middle is 550, and an
    // area may reach half of kMaxContentWidth to either side, with 16 pixels of tolerance.
    const int middle = window->width() / 2;
    // What a user sees of the list: each row, the open tile, the strength bar and the fold button.
    const auto expectInColumn = [&](const QRect& area, const QString& what) {
        EXPECT_LE(area.width(), kMaxContentWidth) << what.toStdString();
        EXPECT_GE(area.left(), middle - kMaxContentWidth / 2 - 16) << what.toStdString();
        EXPECT_LE(area.right(), middle + kMaxContentWidth / 2 + 16) << what.toStdString();
    };
    const auto inWindow = [&](QWidget* widget, const QRect& area) {
        // visualRect() answers in the viewport's coordinates and a widget's rect() in its own.
        // Mapping through the widget that the rectangle belongs to makes them comparable.
        return QRect(widget->mapTo(window.get(), area.topLeft()), area.size());
    };
    for (int row = 0; row < list()->model()->rowCount(); ++row) {
        const QRect area = inWindow(view->viewport(), view->visualRect(list()->model()->index(row)));
        expectInColumn(area, QStringLiteral("row %1").arg(row));
        // The bounds alone would accept a narrow row pushed to one side, so the centre is checked
        // as well.
        EXPECT_LE(std::abs(area.center().x() - middle), 16) << "row " << row << " is centred";
    }
    QWidget* tile = view->indexWidget(list()->model()->index(rowOf(QStringLiteral("Alpha"))));
    ASSERT_NE(tile, nullptr);
    expectInColumn(inWindow(tile, tile->rect()), QStringLiteral("the open tile"));
    auto* shield = find<ShieldStatistics>(QStringLiteral("shieldStatistics"));
    ASSERT_NE(shield, nullptr);
    ASSERT_TRUE(shield->isVisible());
    expectInColumn(inWindow(shield, shield->rect()), QStringLiteral("the strength bar"));
    auto* fold = find<QToolButton>(QStringLiteral("bulkFoldingButton"));
    expectInColumn(inWindow(fold, fold->rect()), QStringLiteral("the fold button"));

    // A window too low for the rows: the wheel turned beside them scrolls them.
    window->resize(1100, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    // 20 pixels from the view's left edge lies beside the centred column. The view itself spans
    // the wider area, and that is why a wheel turned there can still reach it.
    const QPoint beside(view->mapTo(window.get(), QPoint(20, view->height() / 2)));
    QWidget* under = window->childAt(beside);
    ASSERT_NE(under, nullptr);
    // The event is sent to the widget really lying under that point. If it were neither the view
    // nor inside it, the wheel would not scroll the list for a user.
    ASSERT_TRUE(under == view || view->isAncestorOf(under)) << under->metaObject()->className();
    // The angle of -120 is one notch of the wheel towards the user, which scrolls down. There is
    // no pixel delta, as with a plain mouse.
    QWheelEvent wheel(under->mapFrom(window.get(), beside), window->mapToGlobal(beside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(under, &wheel);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);

    // The trash keeps to the column too: its text while empty, then its rows and buttons.
    showTab("vaultTab_trash");
    auto* empty = waitFor<QLabel>(QStringLiteral("trashEmptyText"));
    ASSERT_NE(empty, nullptr);
    expectInColumn(inWindow(empty, empty->rect()), QStringLiteral("the empty trash"));
    showTab("vaultTab_credentials");
    window->resize(1100, 720);
    // A folder with a subfolder, so that the trash has folders to fold.
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Social"), QStringLiteral("delete")));
    answer("confirmButton");
    waitForToast(QStringLiteral("Folder and associated data deleted"));
    showTab("vaultTab_trash");
    auto* emptyTrash = waitFor<QPushButton>(QStringLiteral("emptyTrashButton"));
    ASSERT_NE(emptyTrash, nullptr);
    // Right after the tab change the credentials list may still be the visible one, and it could
    // hold a "Social@0" row too; isInTrash() tells the two apart.
    spinUntil([&] { return list() && list()->isInTrash() && rows().contains(QStringLiteral("Social@0")); });
    ASSERT_TRUE(list() && list()->isInTrash());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    expectInColumn(inWindow(list()->view()->viewport(), list()->view()->visualRect(list()->model()->index(0))),
                   QStringLiteral("the trashed row"));
    expectInColumn(inWindow(emptyTrash, emptyTrash->rect()), QStringLiteral("the empty-trash button"));
    // The two tabs have a fold button of the same kind, so this one is found next to the
    // empty-trash button.
    auto* trashFold = emptyTrash->parentWidget()->findChild<BulkFoldingStateButton*>();
    ASSERT_NE(trashFold, nullptr);
    ASSERT_TRUE(trashFold->isVisible());
    expectInColumn(inWindow(trashFold, trashFold->rect()), QStringLiteral("the trash's fold button"));
}

TEST_F(CredentialListTest, AnOpenTileThatGrowsGetsARowOfItsNewHeight)
{
    seed();
    // The one-time code is what makes this tile grow while open: its code and countdown appear
    // only when asked for.
    addAccount("Otp", "0_0", TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    spinUntil([this] { return rows().contains(QStringLiteral("Otp@0")); });
    clickRow(QStringLiteral("Otp"));
    spinUntil([&] { return rows().contains(QStringLiteral("Otp@0+")); });
    QListView* view = list()->view();
    QWidget* tile = view->indexWidget(list()->model()->index(rowOf(QStringLiteral("Otp"))));
    ASSERT_NE(tile, nullptr);
    auto* generate = tile->findChild<QToolButton*>(QStringLiteral("generateTotpButton"));
    ASSERT_NE(generate, nullptr);
    // The height of the open row before the code shows, which the tile has to outgrow for the test
    // to mean anything.
    const int before = view->visualRect(list()->model()->index(rowOf(QStringLiteral("Otp")))).height();

    // The code and its countdown make the tile taller: the row grows with it, nothing is cut off.
    QTest::mouseClick(generate, Qt::LeftButton);
    auto* countdown = tile->findChild<QWidget*>(QStringLiteral("totpCountdown"));
    ASSERT_NE(countdown, nullptr);
    // Two waits, as two things follow each other: first the tile wants more height, then the list
    // gives its row that height.
    spinUntil([&] { return countdown->isVisible() && tile->sizeHint().height() > before; });
    ASSERT_GT(tile->sizeHint().height(), before);
    spinUntil([&] { return tile->height() >= tile->sizeHint().height(); });
    const QRect row = view->visualRect(list()->model()->index(rowOf(QStringLiteral("Otp"))));
    // Equality in both checks: a row too low would cut the countdown off, and one too high would
    // leave a gap below the tile.
    EXPECT_EQ(row.height(), tile->sizeHint().height());
    EXPECT_EQ(tile->height(), tile->sizeHint().height());
    const QRect ring(countdown->mapTo(tile, QPoint(0, 0)), countdown->size());
    EXPECT_TRUE(tile->rect().contains(ring)) << "the countdown is drawn whole";
}

TEST_F(CredentialListTest, MoveThroughThePickerTrashAndRestoreToTheFirstValidParentThenEmptyTheTrash)
{
    seed();
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Alpha"), QStringLiteral("move")));
    pickFolder(QStringLiteral("Banks"));
    waitForToast(QStringLiteral("Account moved"));
    EXPECT_EQ(parentOf("Alpha"), folderId("Banks"));
    // Alpha has left the root, so Banks is now the first row, with Alpha before Bank1 inside it by
    // name.
    spinUntil([&] { return rows().first() == QStringLiteral("Banks@0"); });
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Banks@0", "Alpha@1", "Bank1@1"}));

    // Tweet goes to the trash, then its folder: its former folder no longer stands.
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Tweet"), QStringLiteral("delete")));
    EXPECT_EQ(answer("confirmButton"), QStringLiteral("Delete this item?"));
    waitForToast(QStringLiteral("Credential deleted"));
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Social"), QStringLiteral("delete")));
    EXPECT_EQ(answer("confirmButton"), QStringLiteral("All the associated data will be deleted forever"));
    waitForToast(QStringLiteral("Folder and associated data deleted"));
    spinUntil([&] { return !rows().contains(QStringLiteral("Social@0")); });

    showTab("vaultTab_trash");
    spinUntil([&] { return list() && rows().contains(QStringLiteral("Tweet@0")); });
    EXPECT_EQ(rows(), (QStringList{"Tweet@0", "Social@0", "Games@1", "Chess@2"}))
        << rows().join(QLatin1Char(' ')).toStdString();
    // Top-level rows tell when they were deleted and where they came from; the others do not.
    const auto details = [&](const QString& name) { return list()->model()->row(rowOf(name)).trashDetails; };
    EXPECT_TRUE(details(QStringLiteral("Tweet")).startsWith(QStringLiteral("Deleted on: ")));
    // The place of origin is still told as "/Social" although that folder is by now in the trash
    // itself.
    EXPECT_TRUE(details(QStringLiteral("Tweet")).endsWith(QStringLiteral(" - /Social")));
    EXPECT_TRUE(details(QStringLiteral("Social")).endsWith(QStringLiteral(" - /")));
    EXPECT_TRUE(details(QStringLiteral("Games")).isEmpty());
    // The fold button of the trash folds the trash's own folders.
    auto* fold = waitFor<QToolButton>(QStringLiteral("bulkFoldingButton"));
    ASSERT_NE(fold, nullptr);
    fold->click();
    // Social's subtree is two rows, Games and Chess, so folding takes the trash from 4 rows to 2.
    spinUntil([&] { return rows().size() == 2; });
    EXPECT_EQ(rows(), (QStringList{"Tweet@0", "Social@0-"}));
    fold->click();
    spinUntil([&] { return rows().size() == 4; });
    EXPECT_EQ(menuEntries(QStringLiteral("Tweet")),
              (QStringList{QStringLiteral("Restore"), QStringLiteral("--"), QStringLiteral("Delete permanently")}));
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Tweet"), QStringLiteral("restore")));
    auto* dialog = waitFor(QStringLiteral("restoreTargetDialog"));
    ASSERT_NE(dialog, nullptr);
    // Tweet came from Social, which is in the trash and so cannot receive it. The proposal climbs
    // to the nearest parent still standing, here the root, and it is shown before anything is
    // restored.
    EXPECT_EQ(
        dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
        QStringLiteral("The item will be restored in folder: ") + QString::fromStdString(folderPathString("0_0")));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    waitForToast(QStringLiteral("Item restored"));
    EXPECT_EQ(parentOf("Tweet"), "0_0") << "the root of the vault, its folder being in the trash";

    // Bank1, whose folder stands, goes back into it once the user changes nothing.
    showTab("vaultTab_credentials");
    spinUntil([&] { return list() && rows().contains(QStringLiteral("Bank1@1")); });
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Bank1"), QStringLiteral("delete")));
    answer("confirmButton");
    waitForToast(QStringLiteral("Credential deleted"));
    showTab("vaultTab_trash");
    spinUntil([&] { return list() && rows().contains(QStringLiteral("Bank1@0")); });
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Bank1"), QStringLiteral("restore")));
    dialog = waitFor(QStringLiteral("restoreTargetDialog"));
    // Banks still stands, so it is offered as it is; together with Tweet this covers both outcomes
    // of the search for a parent.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("The item will be restored in folder: /Banks"));
    // Another target through the picker, then closing the picker keeps the chosen one.
    dialog->findChild<QPushButton*>(QStringLiteral("changeTargetButton"))->click();
    pickFolder(QString::fromStdString(rootFolderName()));
    // Fetched again: the picker and its question came in between, and the message must now name
    // the folder picked there.
    dialog = waitFor(QStringLiteral("restoreTargetDialog"));
    EXPECT_EQ(
        dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
        QStringLiteral("The item will be restored in folder: ") + QString::fromStdString(folderPathString("0_0")));
    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    spinUntil([&] { return find(QStringLiteral("restoreTargetDialog")) == nullptr; });
    // The target had been changed before the cancel, and still nothing was moved: choosing a
    // folder and restoring are separate steps.
    EXPECT_EQ(parentOf("Bank1"), "(none)") << "cancelled: still in the trash";

    auto* empty = waitFor<QPushButton>(QStringLiteral("emptyTrashButton"));
    ASSERT_NE(empty, nullptr);
    empty->click();
    EXPECT_EQ(answer("cancelButton"),
              QStringLiteral("Permanently delete all items in the trash?\nThis action cannot be undone."));
    EXPECT_TRUE(rows().contains(QStringLiteral("Bank1@0"))) << "cancelled: nothing changes";
    // Enter, as the question opens, empties nothing.
    empty->click();
    // The helper has assertions of its own, and a fatal one in it would only leave the helper. The
    // macro carries it over to this test.
    ASSERT_NO_FATAL_FAILURE(pressEnterInDialog(QStringLiteral("confirmationDialog")));
    EXPECT_TRUE(rows().contains(QStringLiteral("Bank1@0"))) << "Enter: nothing changes";
    empty->click();
    answer("confirmButton");
    waitForToast(QStringLiteral("The trash has been emptied"));
    auto* text = waitFor<QLabel>(QStringLiteral("trashEmptyText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Trash is empty"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("emptyTrashButton"))->isVisible());
}

// Rows are not dragged: a press carried from a credential onto a folder marks no folder as a place
// to drop it, and letting go there neither moves the credential nor folds the folder.
TEST_F(CredentialListTest, APressCarriedOntoAFolderInvitesNoDropAndTapsNothing)
{
    seed();
    ToastHost::current()->clearAll();
    // Compared as a whole after the release, so that a fold, an opened tile or a moved row would
    // each show as a difference.
    const QStringList before = rows();
    CredentialListFolded* l = list();
    QWidget* viewport = l->view()->viewport();
    const auto pointOf = [&](const QString& name) {
        const QRect rect = l->view()->visualRect(l->model()->index(rowOf(name)));
        return QPoint(rect.left() + 120, rect.center().y());
    };
    const QPoint from = pointOf(QStringLiteral("Alpha"));
    const QPoint onto = pointOf(QStringLiteral("Social"));
    // Events are built by hand to control both button fields. A move has no button of its own but
    // says the left one is held, and a release names the left button with none held any more.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Four moves, at a quarter, a half, three quarters and the whole of the way. A single jump
    // could pass as a plain click elsewhere, while a held button moving step by step is what
    // starts a drag.
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + (onto - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    // Asked while the button is still down, since that is when a view would mark the row under the
    // pointer.
    EXPECT_NE(l->view()->currentIndex().row(), rowOf(QStringLiteral("Social"))) << "the folder is not marked";
    send(QEvent::MouseButtonRelease, onto, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), before) << "neither folded nor opened";
    // A move set off by mistake would run as a story after the release; the parent is read once
    // such work has had time to finish.
    waitIdle();
    EXPECT_EQ(parentOf("Alpha"), "0_0");
    EXPECT_EQ(toastTexts(), QStringList());

    // A click still taps the row it is on.
    clickRow(QStringLiteral("Social"));
    EXPECT_TRUE(rows().contains(QStringLiteral("Social@0-")));
}

// The trash's search is the credentials' one, shown in the trash's field, and it matches the place
// each trashed row says it came from: the path typed in the credentials finds what was trashed there.
TEST_F(CredentialListTest, TheTrashShowsTheSearchInForceAndMatchesThePathItShows)
{
    seed();
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Chess"), QStringLiteral("delete")));
    answer("confirmButton");
    waitForToast(QStringLiteral("Credential deleted"));
    auto* field = find<QLineEdit>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("/Social/Games/"));
    // The typed text reaches the shared search state with a delay. Changing tabs before that would
    // test the trash under an older search.
    spinUntil([] { return searchState().value() == "/Social/Games/"; });

    showTab("vaultTab_trash");
    spinUntil([&] { return list() && list()->isInTrash(); });
    ASSERT_TRUE(list() && list()->isInTrash()) << "no match in the trash";
    // Chess is the only match, so its tile opens on its own, as in the credentials.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Chess@0+")});
    // The row shows the path without a final slash, while the search ends with one and still
    // matches: the path is compared as that of a folder, not letter by letter with the text shown.
    EXPECT_TRUE(list()->model()->row(rowOf(QStringLiteral("Chess"))).trashDetails.endsWith(QStringLiteral(" - /Social/Games")));
    QLineEdit* trashField = nullptr;
    // Each tab has a field of this name, and after the tab change the one in use is the one that
    // is visible.
    for (auto* candidate : window->findChildren<QLineEdit*>(QStringLiteral("searchField")))
        if (candidate->isVisible()) trashField = candidate;
    ASSERT_NE(trashField, nullptr);
    EXPECT_EQ(trashField->text(), QStringLiteral("/Social/Games/")) << "the search in force shows";

    // Narrowed further in the trash: nothing matches, and the credentials see the same search.
    setSearch("/Social/Games/Bishop");
    spinUntil([&] { return find(QStringLiteral("noMatchText")) != nullptr; });
    EXPECT_EQ(trashField->text(), QStringLiteral("/Social/Games/Bishop"));
    showTab("vaultTab_credentials");
    spinUntil([&] { return list() && !list()->isInTrash(); });
    for (auto* candidate : window->findChildren<QLineEdit*>(QStringLiteral("searchField"))) {
        if (!candidate->isVisible()) continue;
        EXPECT_EQ(candidate->text(), QStringLiteral("/Social/Games/Bishop"));
    }
}

// The fold-all button stands above the list, on a narrow and a wide window: it covers neither the
// first row's icon nor the list's top.
TEST_F(CredentialListTest, TheFoldButtonStandsAboveTheListRatherThanOverItsFirstRow)
{
    // Nothing reads this object: it is there for the look it gives the application, and being a
    // local it lasts until the end of the test.
    const AppTheme theme;
    seed();
    for (const int width : {420, 1100}) {
        window->resize(width, 700);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        auto* fold = waitFor<QToolButton>(QStringLiteral("bulkFoldingButton"));
        ASSERT_NE(fold, nullptr);
        QWidget* viewport = list()->view()->viewport();
        // Both rectangles are brought to window coordinates, as the button and the viewport have
        // different parents and their own positions could not be compared.
        const QRect foldArea(fold->mapTo(window.get(), QPoint()), fold->size());
        const QRect listArea(viewport->mapTo(window.get(), QPoint()), viewport->size());
        EXPECT_FALSE(foldArea.intersects(listArea))
            << width << ": button " << foldArea.y() << ".." << foldArea.bottom() << ", list from " << listArea.y();
    }
}

// At 420 pixels the search hint shows whole in both languages ("Rechercher un identifiant" too),
// under the credentials and under the trash.
TEST_F(CredentialListTest, TheSearchHintShowsWholeOnANarrowWindowInBothLanguages)
{
    const AppTheme theme;
    seed();
    for (const char* tab : {"vaultTab_credentials", "vaultTab_trash"}) {
        for (const char* language : {"en", "fr"}) {
            SCOPED_TRACE(std::string(tab) + " " + language);
            // The language is set before the tab is shown and the window narrowed, so that the
            // width is reached with that language's labels. The four combinations share one
            // window.
            Language::install(QString::fromLatin1(language));
            showTab(tab);
            narrowTo(420);
            QLineEdit* field = nullptr;
            // The wait fills `field` as a side effect: it ends at the first pass that finds a
            // visible search field, and that one is measured below.
            spinUntil([&] {
                for (auto* candidate : window->findChildren<QLineEdit*>(QStringLiteral("searchField")))
                    if (candidate->isVisible()) field = candidate;
                return field != nullptr;
            });
            ASSERT_NE(field, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            EXPECT_EQ(window->width(), 420) << "the window may be that narrow";
            // The hint is drawn only while the field is empty, so any text left in it would be
            // measured in its place.
            ASSERT_TRUE(field->text().isEmpty());
            // The hint's ink, right of the magnifier: as wide as the whole hint, not cut short.
            const QImage shot = field->grab().toImage();
            const int textLeft = 44;
            int right = -1;
            // Looks for ink in the middle half of the height and stops 4 pixels before the right
            // end, which keeps the field's border out. The last column with a pixel darker than
            // 200 becomes the right end of the text.
            for (int x = textLeft; x < shot.width() - 4; ++x)
                for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
                    if (qGray(shot.pixel(x, y)) < 200) right = x;
            // For a hint 160 pixels wide, the ink must reach at least column 200, since 200 - 44 +
            // 1 = 157 = 160 - 3. The 3 pixels allow for the blank edge of the last letter. Image
            // columns are compared with font units, so this counts on a pixel ratio of 1.
            EXPECT_GE(right - textLeft + 1, field->fontMetrics().horizontalAdvance(field->placeholderText()) - 3)
                << field->placeholderText().toStdString() << " in a box " << field->width() << " wide";
        }
    }
    Language::install(QStringLiteral("en"));
}

// The row the keyboard is on is framed where its tile is drawn, not from the row's left edge (over
// the strength mark and the nesting guides).
TEST_F(CredentialListTest, TheKeyboardsFrameOutlinesTheTileItself)
{
    const AppTheme theme;
    seed();
    window->activateWindow();
    // The keyboard's frame is drawn in an active window only, so the test cannot go on without the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QListView* view = list()->view();
    view->setFocus(Qt::TabFocusReason);
    const QColor frame = palette::color(palette::kPrimaryPurple);
    const QColor card(0xEE, 0xEE, 0xEE);
    const auto near = [](const QColor& a, const QColor& b) {
        // Adds up the differences of the three channels: (230, 232, 236) against the card's (238,
        // 238, 238) gives 8 + 6 + 2 = 16 and is near. This lets antialiased pixels through without
        // mixing the purple with the grey.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    for (const char* name : {"Alpha", "Bank1"}) {
        SCOPED_TRACE(name);
        const QModelIndex index = list()->model()->index(rowOf(QString::fromLatin1(name)));
        view->setCurrentIndex(index);
        view->scrollTo(index);
        QCoreApplication::processEvents();
        const QRect row = view->visualRect(index);
        // The picture holds the row alone, so its column 0 is the row's left edge and both
        // positions found below are measured from there.
        const QImage shot = view->viewport()->grab(row).toImage();
        // Starts at the width, meaning "not found". The inner loop runs up to the best column so
        // far, so each line can only move it left, and the result is the leftmost frame pixel of
        // the row.
        int frameLeft = shot.width();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < frameLeft; ++x)
                if (near(shot.pixelColor(x, y), frame)) frameLeft = x;
        // The card's grey, on the line through the middle of its name.
        int cardLeft = -1;
        for (int x = 0; x < shot.width() && cardLeft < 0; ++x)
            if (near(shot.pixelColor(x, shot.height() / 2 - 14), card)) cardLeft = x;
        ASSERT_LT(frameLeft, shot.width()) << "the frame shows";
        ASSERT_GE(cardLeft, 0);
        // The frame may differ from the card's edge by up to 2 pixels, the thickness of a line. A
        // frame starting at the row's own edge would be much further left, most of all for the
        // nested Bank1.
        EXPECT_NEAR(frameLeft, cardLeft, 2);
    }
}

// The keyboard answers the restore dialog as it answers every other dialog: Enter restores,
// Escape leaves the element in the trash.
TEST_F(CredentialListTest, EnterInTheRestoreDialogRestoresAndEscapeDoesNot)
{
    seed();
    // Both accounts are trashed one by one while Social still stands, so Tweet has a folder to go
    // back to and the trash ends with two top-level rows.
    for (const char* name : {"Alpha", "Tweet"}) {
        ASSERT_TRUE(chooseInMenu(QString::fromLatin1(name), QStringLiteral("delete")));
        answer("confirmButton");
        waitForToast(QStringLiteral("Credential deleted"));
    }
    showTab("vaultTab_trash");
    spinUntil([&] { return list() && rows().size() == 2; });

    // The order counts: Escape leaves Alpha in the trash, and that is what lets the second case
    // restore it with Return. Tweet covers the keypad's Enter and a parent other than the root.
    const struct {
        const char* name;
        Qt::Key key;
        const char* keyName;
        std::string parentAfter;
    } cases[] = {
        {"Alpha", Qt::Key_Escape, "Escape", "(none)"},
        {"Alpha", Qt::Key_Return, "Return", "0_0"},
        {"Tweet", Qt::Key_Enter, "Enter", folderId("Social")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.keyName);
        // The two restores give the same toast; one still showing from the case before would end
        // the wait too early.
        ToastHost::current()->clearAll();
        ASSERT_TRUE(chooseInMenu(QString::fromLatin1(c.name), QStringLiteral("restore")));
        auto* dialog = waitFor(QStringLiteral("restoreTargetDialog"));
        ASSERT_NE(dialog, nullptr);
        // Keys go where the dialog put the focus, as a user's keys do.
        QWidget* focused = dialog->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, c.key);
        spinUntil([&] { return find(QStringLiteral("restoreTargetDialog")) == nullptr; });
        // Escape gives no toast, so waiting for one would hold up the first case.
        if (c.parentAfter != "(none)") waitForToast(QStringLiteral("Item restored"));
        EXPECT_EQ(parentOf(c.name), c.parentAfter);
    }
}

TEST_F(CredentialListTest, AnOpenTileInTheTrashShowsTheTrashedElementItself)
{
    seed();
    AddSecureCodeRequest code;
    code.name = "Padlock";
    code.code = "4321";
    code.parentID = "0_0";
    bool created = false;
    code.callbacks.onSuccess = [&created] { created = true; };
    runTask(storyAddSecureCode(std::move(code)));
    ASSERT_TRUE(created);
    spinUntil([&] { return list() && rows().contains(QStringLiteral("Padlock@0")); });
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Padlock"), QStringLiteral("delete")));
    answer("confirmButton");
    waitForToast(QStringLiteral("Credential deleted"));
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Alpha"), QStringLiteral("delete")));
    answer("confirmButton");
    spinUntil([&] { return !rows().contains(QStringLiteral("Alpha@0")); });
    // Reports made while seeding and deleting are dropped, so that those listed at the end come
    // from showing the trash.
    reporter->reports.clear();

    showTab("vaultTab_trash");
    spinUntil([&] { return list() && rows().contains(QStringLiteral("Padlock@0")); });
    // Opening the second tile closes the first, so the loop ends with Alpha open. The assertion
    // inside catches a row that never opened before its content is looked for.
    for (const QString& name : {QStringLiteral("Padlock"), QStringLiteral("Alpha")}) {
        clickRow(name);
        spinUntil([&] { return rows().contains(name + QStringLiteral("@0+")); });
        ASSERT_TRUE(rows().contains(name + QStringLiteral("@0+"))) << rows().join(QLatin1Char(' ')).toStdString();
    }
    // Alpha is open now; Padlock was open before it, and each showed its own content.
    QWidget* tile = list()->view()->indexWidget(list()->model()->index(rowOf(QStringLiteral("Alpha"))));
    ASSERT_NE(tile, nullptr);
    // This content belongs to an internet account: it shows that the tile was made for the trashed
    // account and did not keep what Padlock had shown.
    auto* login = tile->findChild<QWidget*>(QStringLiteral("internetAccountTileContent"));
    EXPECT_NE(login, nullptr);
    clickRow(QStringLiteral("Padlock"));
    spinUntil([&] { return rows().contains(QStringLiteral("Padlock@0+")); });
    // The tile is asked for again, because the earlier pointer was Alpha's and that tile closed
    // when Padlock opened.
    tile = list()->view()->indexWidget(list()->model()->index(rowOf(QStringLiteral("Padlock"))));
    ASSERT_NE(tile, nullptr);
    auto* shown = tile->findChild<QLabel*>(QStringLiteral("codeText"));
    ASSERT_NE(shown, nullptr) << "the trashed code is shown, not an empty card";
    EXPECT_EQ(shown->text(), QStringLiteral("4321"));
    // A tile that looked its element up among the live ones would report an error instead of
    // failing a check, hence the reports are turned into failures here.
    for (const auto& report : reporter->reports) ADD_FAILURE() << "reported: " << report.message;
}

TEST_F(CredentialListTest, ASharedCredentialCarriesTheSharedMarkAndTheSharedCredentialMenu)
{
    seed();
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Alpha"), QStringLiteral("share")));
    EXPECT_EQ(answer("confirmButton"), QStringLiteral("Are you sure you want to share this credential?"));
    auto* form = waitFor<FreezeSafeTextFormField>(QStringLiteral("textEditionField"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lineEdit()->text(), QStringLiteral("Home")) << "the vault's name first";
    find(QStringLiteral("textEditionDialog"))->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    waitForToast(QStringLiteral("Credential successfully shared"));
    // The toast can come before the list has the new element. The row keeps its name, so the wait
    // looks at the element behind it.
    spinUntil([&] { return list() && list()->model()->row(rowOf(QStringLiteral("Alpha"))).element->isShared(); });
    // A reference into the model, good until the rows are next made again; it is read at once,
    // before the menu is opened.
    const CredentialListRow& row = list()->model()->row(rowOf(QStringLiteral("Alpha")));
    EXPECT_TRUE(row.element->isOneElementSharedVault());
    EXPECT_EQ(row.credentialMenu, CredentialRowMenu::sharedCredential);
    // The owner edits, selects and manages who receives it; the entries whose shared-vault story
    // is not installed are not offered.
    const QStringList entries = menuEntries(QStringLiteral("Alpha"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Edit")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Select")));
    // The entry is matched by a part of its text and must occur exactly once, so whatever else its
    // label carries does not matter here.
    EXPECT_TRUE(entries.filter(QStringLiteral("Manage access")).size() == 1) << entries.join('|').toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("Share")));
    EXPECT_FALSE(entries.contains(QStringLiteral("No longer receive\nthis item")));
}

TEST_F(CredentialListTest, TheFolderDialogOfTheAddMenuTakesTheKeyboard)
{
    seed();
    // Used twice, once to leave with Escape and once to create. It returns the dialog, or null if
    // none came, which the callers check.
    const auto openDialog = [&] {
        // The loading veil takes every click while a story runs.
        spinUntil([] { return !loadingStateNotifier().value().isLoading; });
        click(QStringLiteral("addMenuButton"));
        auto* entry = waitFor<TessalySpeedDialChild>(QStringLiteral("addFolderEntry"));
        EXPECT_NE(entry, nullptr);
        if (entry) QTest::mouseClick(entry->iconButton(), Qt::LeftButton);
        return waitFor(QStringLiteral("folderCreationDialog"));
    };
    // Typed as it opens, the name lands in its field; Escape leaves without a folder.
    QWidget* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("folderNameField"));
    // The focus is asked of the dialog, not of the program, so the check does not depend on the
    // window being active. The keys below go to that same widget.
    ASSERT_EQ(dialog->focusWidget(), name->lineEdit()) << "the caret is in the name";
    QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Drafts"));
    EXPECT_EQ(name->text(), QStringLiteral("Drafts"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    spinUntil([&] { return find(QStringLiteral("folderCreationDialog")) == nullptr; });
    ASSERT_EQ(find(QStringLiteral("folderCreationDialog")), nullptr);

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Taxes"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    waitForToast(QStringLiteral("Folder created"));
    spinUntil([&] { return rows().contains(QStringLiteral("Taxes@0")); });
    EXPECT_TRUE(rows().contains(QStringLiteral("Taxes@0")));
    // Checked once Taxes is listed: the list has been renewed by then, so a folder created by the
    // Escape would show as well.
    EXPECT_FALSE(rows().contains(QStringLiteral("Drafts@0")));
}

TEST_F(CredentialListTest, TheAddMenuCreatesASharedFolderWhoseMenuAddsInsideIt)
{
    seed();
    // Fills the dialog's name field and saves.
    const auto fill = [&](const char* dialogName, const char* fieldName, const char* button, const QString& text) {
        QWidget* dialog = waitFor(QLatin1String(dialogName));
        ASSERT_NE(dialog, nullptr) << dialogName;
        // An empty text leaves what the dialog proposes in its field. Both calls below give a
        // name, which replaces it.
        if (!text.isEmpty()) dialog->findChild<FreezeSafeTextFormField*>(QLatin1String(fieldName))->setText(text);
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        spinUntil([&] { return find(QLatin1String(dialogName)) == nullptr; });
    };
    click(QStringLiteral("addMenuButton"));
    auto* entry = waitFor<TessalySpeedDialChild>(QStringLiteral("addSharedFolderEntry"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry->iconButton(), Qt::LeftButton);
    EXPECT_FALSE(find(QStringLiteral("addMenu"))->isVisible()) << "an entry closes the menu";
    // The name the others see: the vault's, as proposed.
    fill("sharedVaultCreationForm", "sharedFolderNameField", "finishButton", QStringLiteral("Family"));
    waitForToast(QStringLiteral("Shared vault created"));
    spinUntil([&] { return rows().contains(QStringLiteral("Family@0")); });
    const CredentialListRow& row = list()->model()->row(rowOf(QStringLiteral("Family")));
    // The menu is chosen by the folder's role: the shared folder itself gets its own menu, while
    // Kids, shared through its parent, gets the ordinary folder menu further down.
    EXPECT_EQ(row.folderMenu, FolderRowMenu::sharedFolder);
    EXPECT_TRUE(row.element->isShared());
    const QStringList entries = menuEntries(QStringLiteral("Family"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Add a folder"))) << entries.join('|').toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("Leave shared vault"))) << "its owner does not leave it";

    // Adding the folder renews the rows, so the reference to the Family row is not used after this
    // point; the Kids row is fetched from the model anew.
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Family"), QStringLiteral("addFolder")));
    fill("folderCreationDialog", "folderNameField", "saveButton", QStringLiteral("Kids"));
    waitForToast(QStringLiteral("Folder created"));
    spinUntil([&] { return rows().contains(QStringLiteral("Kids@1")); });
    const CredentialListRow& kids = list()->model()->row(rowOf(QStringLiteral("Kids")));
    EXPECT_TRUE(kids.element->isShared()) << "inside the shared vault";
    EXPECT_EQ(kids.folderMenu, FolderRowMenu::folder);
    EXPECT_FALSE(menuEntries(QStringLiteral("Kids")).contains(QStringLiteral("Create a shared folder")))
        << "no shared folder inside a shared folder";
}

TEST_F(CredentialListTest, BulkDeletionAsksForTheCountAndAOneTimePasswordBlocksIt)
{
    seed();
    // Where the vault page shows it: in the window, over the page.
    auto& bar = *new CredentialSelectionAppBar(window.get());
    bar.show();
    // Choosing "select" in a row's menu turns selection mode on with that row already in it, which
    // is why the title says 1 before anything is ticked.
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Alpha"), QStringLiteral("select")));
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("selectionTitle"))->text(), QStringLiteral("1 selected"));
    // In selection mode the row's control is a checkbox.
    tick(QStringLiteral("Bank1"));
    tick(QStringLiteral("Chess"));
    spinUntil([&] {
        return bar.findChild<QLabel*>(QStringLiteral("selectionTitle"))->text() == QStringLiteral("3 selected");
    });
    bar.findChild<QToolButton*>(QStringLiteral("deleteSelectionButton"))->click();
    EXPECT_EQ(answer("cancelButton"), QStringLiteral("Delete these 3 items?"));
    // The question was cancelled, so the four seeded accounts are still there. The same three
    // items stay selected, as the next click deletes them without ticking again.
    EXPECT_EQ(internetAccountListState().value()->size(), 4u) << "cancelled";
    bar.findChild<QToolButton*>(QStringLiteral("deleteSelectionButton"))->click();
    answer("confirmButton");
    // Four accounts less Alpha, Bank1 and Chess leave Tweet, still in its folder.
    spinUntil([] { return internetAccountListState().value()->size() == 1; });
    EXPECT_EQ(parentOf("Tweet"), folderId("Social"));
    // A new selection can only be started from a row's menu, so the mode has to be over before the
    // next part chooses "select".
    spinUntil([] { return !SelectedCredentials::notifier().value(); });  // selection mode ends

    addAccount("Authenticator", "0_0", TotpUrlDescriptor::fromSecret("JBFHX9CSUMMI2IFV"));
    spinUntil([&] { return rows().contains(QStringLiteral("Authenticator@0")); });
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Authenticator"), QStringLiteral("select")));
    // Tweet has no TOTP key and could be deleted by itself. It is added to show that one blocked
    // item stops the whole selection.
    tick(QStringLiteral("Tweet"));
    bar.findChild<QToolButton*>(QStringLiteral("deleteSelectionButton"))->click();
    auto* info = waitFor(QStringLiteral("informationDialog"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("You cannot delete an internet account with a TOTP key. You must manually remove the "
                             "TOTP key before."));
    EXPECT_EQ(find(QStringLiteral("confirmationDialog")), nullptr) << "no confirmation";
    // Tweet and Authenticator make 2. The check comes before any question is asked, so there is no
    // half-done deletion.
    EXPECT_EQ(internetAccountListState().value()->size(), 2u) << "nothing is deleted, not even the other item";
    info->findChild<QPushButton*>()->click();
    spinUntil([&] { return find(QStringLiteral("informationDialog")) == nullptr; });

    // Nothing selected: the bar still asks, for 0 items, and says it could not.
    bar.findChild<QToolButton*>(QStringLiteral("unselectAllButton"))->click();
    spinUntil([&] {
        return bar.findChild<QLabel*>(QStringLiteral("selectionTitle"))->text() == QStringLiteral("0 selected");
    });
    // With 0 items the move and unselect buttons are disabled while the delete button still
    // answers, ending in the toast below.
    EXPECT_FALSE(bar.findChild<QToolButton*>(QStringLiteral("moveSelectionButton"))->isEnabled());
    EXPECT_FALSE(bar.findChild<QToolButton*>(QStringLiteral("unselectAllButton"))->isEnabled());
    bar.findChild<QToolButton*>(QStringLiteral("deleteSelectionButton"))->click();
    EXPECT_EQ(answer("confirmButton"), QStringLiteral("Delete these 0 items?"));
    waitForToast(QStringLiteral("Cannot delete selected item(s)"));
    bar.findChild<QToolButton*>(QStringLiteral("exitSelectionButton"))->click();
    EXPECT_FALSE(SelectedCredentials::notifier().value()) << "the cross ends selection mode";
}

// The list makes its open tile again whenever its rows change (a synchronisation, a password
// rated later): the control the keyboard was on in it holds the focus again, and Tab goes on from
// there.
TEST_F(CredentialListTest, AnOpenTileMadeAgainKeepsTheKeyboardWhereItWas)
{
    seed();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    clickRow(QStringLiteral("Alpha"));
    ASSERT_TRUE(rows().contains(QStringLiteral("Alpha@0+")));
    const auto tileOfAlpha = [&] { return list()->view()->indexWidget(list()->model()->index(rowOf(QStringLiteral("Alpha")))); };
    // A QPointer turns null when its widget is destroyed, which is how the test can tell a new
    // tile from the old one kept in place.
    const QPointer<QWidget> first = tileOfAlpha();
    auto* copy = first->findChild<QWidget*>(QStringLiteral("copyPasswordButton"));
    ASSERT_NE(copy, nullptr);
    copy->setFocus(Qt::TabFocusReason);
    list()->rebuild();
    // Widgets given to deleteLater() go when a deferred-delete event is delivered, and
    // processEvents() may leave those waiting. Sending them here destroys the old tile now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first) << "the tile was made again";
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The old button no longer exists, so the focus found here is on a new widget. It is
    // recognised by its name, and the next check places it inside the new tile.
    EXPECT_EQ(focused->objectName(), QStringLiteral("copyPasswordButton"));
    EXPECT_TRUE(tileOfAlpha()->isAncestorOf(focused));
    // The focus could be set right while the Tab order was broken. One Tab more must stay in the
    // tile, whose next control follows the copy button.
    QTest::keyClick(focused, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(tileOfAlpha()->isAncestorOf(QApplication::focusWidget())) << stopName(QApplication::focusWidget()).toStdString();
}

// The footer's stops come in the order they show, after the fold-all button: the search field, the
// filter button, then the add button; the add button's focus shows plainly on its own colour, Space opens its menu and Escape
// closes it, the keyboard staying on the button.
TEST_F(CredentialListTest, TheAddButtonComesLastInTheFooterShowsItsFocusAndEscapeClosesItsMenu)
{
    const AppTheme theme;
    seed();
    window->resize(1100, 800);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QStringList problems;
    // Walks the window's Tab stops once around. The pointers are guarded because a stop may be
    // destroyed during the walk, and such a stop becomes an empty name below.
    const QList<QPointer<QWidget>> cycle = tabCycle(window.get(), &problems);
    EXPECT_EQ(problems, QStringList());
    QStringList stops;
    for (const QPointer<QWidget>& stop : cycle) stops << (stop ? stopName(stop) : QString());
    const qsizetype field = stops.indexOf(QStringLiteral("QLineEdit searchField"));
    ASSERT_GE(field, 0) << stops.join(u',').toStdString();
    // Three consecutive stops are compared, so another stop slipped in between them fails as
    // surely as a wrong order.
    EXPECT_EQ(stops.mid(field, 3), (QStringList{QStringLiteral("QLineEdit searchField"), QStringLiteral("QToolButton filterButton"),
                                                QStringLiteral("tessaly::SpeedDial addMenuButton")}))
        << stops.join(u',').toStdString();
    EXPECT_LT(stops.indexOf(QStringLiteral("tessaly::BulkFoldingStateButton bulkFoldingButton")), field)
        << "the fold-all button, above the list, comes first";

    // Inside the button, on its own colour, the focus changes pixels that stand out from it.
    auto* add = find<QWidget>(QStringLiteral("addMenuButton"));
    auto* search = find<QWidget>(QStringLiteral("searchField"));
    add->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QRect area(add->mapTo(window.get(), QPoint(0, 0)), add->size());
    // The same area is pictured twice, with the focus on the button and then on the search field,
    // so the differences between the two pictures come from the focus.
    const QImage focused = window->grab(area).toImage();
    search->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage plain = window->grab(area).toImage();
    ASSERT_EQ(focused.size(), plain.size());
    int standingOut = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb before = plain.pixel(x, y);
            // Counts a pixel as the button's own colour when each channel of the unfocused picture
            // is within 8 of the purple. This leaves out the icon and whatever lies around the
            // round button.
            const bool onTheButton = std::abs(qRed(before) - qRed(palette::kPrimaryPurple)) <= 8 &&
                                     std::abs(qGreen(before) - qGreen(palette::kPrimaryPurple)) <= 8 &&
                                     std::abs(qBlue(before) - qBlue(palette::kPrimaryPurple)) <= 8;
            if (onTheButton && contrastRatio(focused.pixel(x, y), before) >= 3.0) ++standingOut;
        }
    }
    // One or two stray pixels do not make a visible mark. A button of 56 by 56 would need at least
    // 56 pixels with a contrast of 3 or more, about a line across it.
    EXPECT_GE(standingOut, std::min(add->width(), add->height()));

    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Space);
    auto* menu = find<QWidget>(QStringLiteral("addMenu"));
    ASSERT_NE(menu, nullptr);
    spinUntil([&] { return menu->isVisible(); });
    ASSERT_TRUE(menu->isVisible());
    // Sent to whatever holds the focus, as the open menu may have taken it from the button; the
    // last check wants it back on the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    spinUntil([&] { return !menu->isVisible(); });
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), add);
}

// A keyboard user walks the vault page with Tab: each stop of each tab shows that it holds the
// focus with the contrast of the theme's ring (the add button after the fold-all button, the filter
// button, the tabs, the open tile, the trash, selection) and comes into sight, at a wide and a
// narrow width.
TEST_F(CredentialListTest, EveryTabStopOfTheVaultPageShowsTheFocus)
{
    const AppTheme theme;
    seed();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Goes through the window's stops from where the focus is and expects three empty lists: stops
    // that show nothing, stops that show too faintly, and stops that stay out of sight. The stops
    // are returned so that callers can check which ones were met.
    const auto walk = [this](const char* what) {
        QStringList stops;
        QStringList faint;
        QStringList outOfSight;
        EXPECT_EQ(stopsShowingNoFocus(window.get(), &stops, 120, &faint, &outOfSight), QStringList())
            << what << ": " << stops.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(faint, QStringList()) << what;
        EXPECT_EQ(outOfSight, QStringList()) << what;
        return stops;
    };
    const QStringList credentials = walk("credentials");
    EXPECT_TRUE(credentials.contains(QStringLiteral("tessaly::BulkFoldingStateButton bulkFoldingButton")))
        << "the fold-all button is a stop";
    EXPECT_TRUE(credentials.contains(QStringLiteral("tessaly::SpeedDial addMenuButton")));
    EXPECT_TRUE(credentials.contains(QStringLiteral("tessaly::NavTab vaultTab_trash")));

    // Back from another tab: the page's body and its tabs are made again, the tile after them.
    showTab("vaultTab_trash");
    showTab("vaultTab_credentials");
    spinUntil([&] { return list() && !list()->isInTrash(); });
    clickRow(QStringLiteral("Alpha"));
    ASSERT_TRUE(rows().contains(QStringLiteral("Alpha@0+")));
    // The account changes while its tile is open (a synchronisation brought an edit): the list
    // makes the tile again.
    const QPointer<QWidget> first = list()->view()->indexWidget(list()->model()->index(rowOf(QStringLiteral("Alpha"))));
    std::shared_ptr<const InternetAccountState> alpha;
    // The shared pointer keeps the account alive for the request built below, even if the list is
    // replaced meanwhile.
    for (const auto& account : *internetAccountListState().value())
        if (account->name() == "Alpha") alpha = account;
    ASSERT_NE(alpha, nullptr);
    // The request carries the whole account, so the unchanged fields are copied from it. Only the
    // login differs, which is enough for the list to make the tile again.
    EditInternetAccountRequest edit;
    edit.id = alpha->id();
    edit.name = alpha->name();
    edit.login = "alpha@example.net";
    edit.password = alpha->password();
    edit.urls = alpha->urls();
    runTask(storyEditInternetAccount(std::move(edit)), 60s);
    // The old tile must be gone before the walk, or its controls could be counted as stops.
    spinUntil([&] { return !first; }, 60s);
    waitIdle();
    list()->view()->setFocus(Qt::TabFocusReason);
    // The tile lies within the list: Tab goes from the list into it, its copy and show buttons
    // included, before anything else of the page.
    const QStringList tile = walk("the open tile");
    ASSERT_EQ(tile.value(0), QStringLiteral("QListView credentialListView"));
    // Finds where the tile's stops end: at the first tab, search field or add button. For list,
    // copy login, eye, copy password, search field it stops at 4, and mid(1, 3) gives the three
    // controls between.
    qsizetype tileEnd = 1;
    while (tileEnd < tile.size() && !tile[tileEnd].contains(QLatin1String("NavTab")) &&
           !tile[tileEnd].endsWith(QLatin1String(" searchField")) && !tile[tileEnd].endsWith(QLatin1String(" addMenuButton")))
        ++tileEnd;
    const QStringList afterTheList = tile.mid(1, tileEnd - 1);
    for (const char* stop : {"tessaly::ClipboardButton copyLoginButton", "tessaly::ObscureTextButton passwordEyeButton",
                             "tessaly::ClipboardButton copyPasswordButton"})
        EXPECT_TRUE(afterTheList.contains(QString::fromLatin1(stop))) << stop << " right after the list: " << tile.join(u',').toStdString();
    // Closes Alpha's tile, so that the part about the trash starts from plain rows.
    clickRow(QStringLiteral("Alpha"));
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Bank1"), QStringLiteral("delete")));
    answer("confirmButton");
    waitForToast(QStringLiteral("Credential deleted"));
    showTab("vaultTab_trash");
    // Alone in the trash, its tile shows open.
    spinUntil([&] { return list() && list()->isInTrash() && rows().contains(QStringLiteral("Bank1@0+")); });
    // The trash is walked with an open tile and its empty button showing, so both kinds of stop
    // are covered.
    EXPECT_TRUE(walk("the trash").contains(QStringLiteral("tessaly::EmptyTrashButton emptyTrashButton")));
    for (const char* tab : {"vaultTab_payment", "vaultTab_devices", "vaultTab_contacts"}) {
        showTab(tab);
        walk(tab);
    }

    showTab("vaultTab_credentials");
    spinUntil([&] { return list() && !list()->isInTrash(); });
    // Selection mode changes the page's controls, so it gets a walk of its own; it is ended before
    // the narrow walk, which is about the usual page.
    ASSERT_TRUE(chooseInMenu(QStringLiteral("Alpha"), QStringLiteral("select")));
    QCoreApplication::processEvents();
    walk("selection");
    SelectedCredentials::reset();

    // Last, because the narrow width would otherwise apply to the walks before it as well.
    narrowTo(420);
    walk("narrow");
}

// Tab goes down the vault page as it shows, in each tab and however its parts were made again:
// the bar, the tabs, the fold-all button, the list, then the footer; only the step from the last
// stop back to the first goes up.
TEST_F(CredentialListTest, TabGoesDownTheVaultPageAsItShows)
{
    const AppTheme theme;
    seed();
    window->resize(1100, 800);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Walks Tab once around and looks for steps that go against the order on screen. The trace
    // names the state of the page in a failure.
    const auto expectScreenOrder = [this](const char* what) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        const TabWalk walk = walkTabOnce(window.get());
        EXPECT_EQ(walk.problems, QStringList());
        // One step may go up: the one closing the circle from the last stop to the first. A second
        // one would mean that some part of the page is out of order.
        EXPECT_LE(walk.againstScreenOrder.size(), 1) << walk.told();
    };
    expectScreenOrder("as it opens");
    showTab("vaultTab_trash");
    expectScreenOrder("the trash");
    showTab("vaultTab_credentials");
    spinUntil([&] { return list() && !list()->isInTrash(); });
    // Checked again after the return, because the tab's content has been made anew since the first
    // walk and has to take its former place in the order.
    expectScreenOrder("back on the credentials");
}

}  // namespace
}  // namespace tessaly::testing
