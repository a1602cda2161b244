// The folder rows, the folder picker, its form field and the folder and shared-folder creation
// dialogs, offscreen on a personal vault of the local server.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/pages/folders/folder_picker.h"
#include "app/pages/folders/folder_tile.h"
#include "app/pages/folders/shared_vault_creation_form.h"
#include "app/pages/vault/credentials/credential_list_model.h"
#include "model/views/folder_for_display.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folder_trees.h"
#include "stories/folders/folder_stories.h"
#include "ui/theme/palette.h"
#include "ui/widgets/tiles/depth_bars.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/inputs/search_footer.h"
#include "ui/widgets/labels/labels.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;
using testing::VaultPagesTest;

// Builds a row in memory, with no vault behind it. The identifier is the same for every row, so
// these rows suit tests of one row at a time. The parent "0_0" is the root folder's identifier,
// the one the creation dialog below gives back when no parent is offered.
FolderForDisplay folderRow(std::string name, std::int64_t elements, bool cycle)
{
    FolderForDisplay::Fields fields;
    fields.id = "17";
    fields.name = std::move(name);
    fields.parentID = "0_0";
    fields.elementCount = elements;
    fields.hasCycle = cycle;
    return FolderForDisplay(std::move(fields));
}

TEST(FolderTileTest, ShowsTheNameTheCountAndTheCycleWarningAndADisabledRowIgnoresTaps)
{
    struct Case {
        const char* what;
        std::int64_t elements;
        bool cycle;
        bool disabled;
        QString count;
        QString cycleText;
        int taps;
    };
    const Case cases[] = {
        {"empty folder: the name alone", 0, false, false, {}, {}, 1},
        {"three elements", 3, false, false, QStringLiteral(" \u2022 (3)"), {}, 1},
        {"on a cycle, after name and count", 2, true, false, QStringLiteral(" \u2022 (2)"),
         QStringLiteral(" \u2022 \u26a0\ufe0f Cyclic tree!"), 1},
        {"disabled", 1, false, true, QStringLiteral(" \u2022 (1)"), {}, 0},
    };
    for (const Case& c : cases) {
        // Declared before the tile, whose tap callback holds a reference to it: locals go in
        // reverse order, so the counter outlives the tile.
        int taps = 0;
        FolderTile::Options options;
        options.isInCycle = c.cycle;
        options.isDisabled = c.disabled;
        options.onTap = [&taps] { ++taps; };
        // The name carries a tag on purpose. A label that read it as rich text would swallow the
        // "<b>", and the comparisons with the literal name below would fail.
        FolderTile tile(folderRow("Bank <b>", c.elements, c.cycle), std::move(options));
        tile.resize(400, 40);
        tile.show();
        EXPECT_EQ(tile.nameText(), QStringLiteral("Bank <b>")) << c.what;
        // The label shortens its text to the width it has, so the pending layout work runs before
        // the drawn text is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(tile.findChild<ElidedLabel*>(QStringLiteral("folderTileName"))->shownText(), QStringLiteral("Bank <b>"))
            << c.what << ": drawn whole where there is room";
        EXPECT_EQ(tile.countText(), c.count) << c.what;
        EXPECT_EQ(tile.cycleText(), c.cycleText) << c.what;
        EXPECT_EQ(tile.height(), 40) << c.what;
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(200, 20));
        EXPECT_EQ(taps, c.taps) << c.what;
        // Comparing with the flag checks both ways: the disabled row must have the grey in its
        // name's style, and the three enabled ones must not.
        const QString nameStyle = tile.findChild<ElidedLabel*>(QStringLiteral("folderTileName"))->styleSheet();
        EXPECT_EQ(nameStyle.contains(palette::css(palette::kDisabledGrey)), c.disabled) << c.what;
    }
}

// The tile is given depth 2 and its details must stand at depth 3, so they read as something held
// by the folder rather than as its neighbour.
TEST(FolderTileTest, TrashDetailsStandUnderTheTileOneLevelDeeperAndEnterTaps)
{
    int taps = 0;
    // Made without a parent and never deleted here: the tile takes it into its own widget tree, as
    // the mapping to the tile's coordinates below requires, and so destroys it with itself.
    auto* details = new QLabel(QStringLiteral("Deleted on 01/02/2026"));
    FolderTile::Options options;
    options.depth = 2;
    options.onTap = [&taps] { ++taps; };
    options.trashDetails = details;
    FolderTile tile(folderRow("Old", 0, false), std::move(options));
    tile.resize(400, 80);
    tile.show();
    QCoreApplication::processEvents();
    // The bars are reached from the label, two parents up. Another widget put between them, or one
    // taken away, makes the cast give null, and the test stops there.
    auto* bars = qobject_cast<FolderDepthBars*>(details->parentWidget()->parentWidget());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->depth(), 3);
    EXPECT_EQ(bars->lineHeight(), 18) << "the short form";
    EXPECT_GE(details->mapTo(&tile, QPoint(0, 0)).y(), 40) << "under the 40-high row";
    tile.setFocus();
    QTest::keyClick(&tile, Qt::Key_Return);
    EXPECT_EQ(taps, 1);
}

// The credential list and the trash draw their folder rows themselves: what they show after the
// name is read out with the row, as the folder tile shows it.
TEST(FolderRowTest, TheListReadsEachFolderRowAsTheTileShowsIt)
{
    struct Case {
        std::int64_t elements;
        bool cycle;
        QString read;
    };
    const Case cases[] = {
        {0, false, QStringLiteral("Bank <b>")},
        {3, false, QStringLiteral("Bank <b> \u2022 (3)")},
        {0, true, QStringLiteral("Bank <b> \u2022 \u26a0\ufe0f Cyclic tree!")},
        {2, true, QStringLiteral("Bank <b> \u2022 (2) \u2022 \u26a0\ufe0f Cyclic tree!")},
    };
    for (const Case& c : cases) {
        CredentialListModel model;
        model.setRows(makeCredentialListRows(
            {CredentialElementWithDepthAndFoldState(std::make_shared<const FolderForDisplay>(folderRow("Bank <b>", c.elements, c.cycle)),
                                                    0, false, false)},
            std::nullopt, false));
        // The two roles differ on purpose. With 2 elements on a cycle, the display role gives
        // "Bank <b>" alone, while the accessible text adds the count and then the warning, each
        // after its own bullet.
        EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(), c.read);
        EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Bank <b>")) << "the name alone";
        const FolderRowTexts texts = folderRowTexts(c.elements, c.cycle);
        FolderTile::Options options;
        options.isInCycle = c.cycle;
        FolderTile tile(folderRow("Bank <b>", c.elements, c.cycle), std::move(options));
        EXPECT_EQ(tile.countText(), texts.separator + texts.count);
        EXPECT_EQ(tile.cycleText(), texts.cycle);
    }
}

// Each test gets a new vault, so the root is the only folder until the test adds its own. The
// folder search is state apart from any picker and survives one being closed, so it is emptied
// before and after each test: a search left behind would hide rows from the next picker.
class FolderPagesTest : public VaultPagesTest {
protected:
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        openNewVault(QStringLiteral("Family"));
        setFolderSearch({});
    }

    void TearDown() override
    {
        setFolderSearch({});
        VaultPagesTest::TearDown();
    }

    // A new folder, by name, under the parent; its identifier.
    std::string addFolder(const std::string& name, const std::string& parent = "0_0")
    {
        // The creation runs to its end before the identifier is looked up by name. A test must
        // therefore give its folders different names: with two alike, the first in the list would
        // be returned for both.
        runTask(storyCreateFolder({.folderName = name, .parentID = parent}));
        return folderId(name);
    }

    static std::string folderId(const std::string& name)
    {
        for (const auto& row : *flatFolderListState().value()) {
            if (row.element().name() == name) return row.element().id();
        }
        // Records the failure and goes on with an empty identifier. The fatal assertions of
        // GoogleTest return without a value, so they cannot be used in a function that returns a
        // string.
        ADD_FAILURE() << "no folder " << name;
        return {};
    }

    FolderPickerDialog* picker() { return waitFor<FolderPickerDialog>(QStringLiteral("folderPicker")); }

    // The rows of the open picker by folder name: whether each is enabled.
    std::map<std::string, bool> pickerRows()
    {
        // Keyed by name, so two folders of the same name would count as one. Rows the search has
        // removed are absent, whereas rows that cannot be chosen are present with false.
        std::map<std::string, bool> rows;
        for (FolderTile* tile : picker()->findChildren<FolderTile*>())
            rows[tile->nameText().toStdString()] = !tile->isDisabled();
        return rows;
    }

    FolderTile* pickerRow(const std::string& id)
    {
        // Tiles are found by object name, "folderTile_0_0" for the root. The result is null when
        // the search leaves that row out.
        return picker()->findChild<FolderTile*>(QStringLiteral("folderTile_%1").arg(QString::fromStdString(id)));
    }

    QWidget* confirmation() { return waitFor(QStringLiteral("confirmationDialog")); }
};

// The tree is Work > Projects > Archive, with Home beside Work. Projects is moved: Work already
// holds it, and moving it into itself or into Archive would make a cycle. That leaves the root and
// Home.
TEST_F(FolderPagesTest, AMoveNeverOffersTheFolderItsParentOrWhatIsBelowItAndAConfirmedTapChooses)
{
    const std::string work = addFolder("Work");
    const std::string projects = addFolder("Projects", work);
    addFolder("Archive", projects);
    const std::string home = addFolder("Home");
    // The task is kept, not waited for: it ends only once the picker is answered, so the clicks
    // come first and the answer is collected at the end.
    auto moving = showFolderPicker(window.get(), {findFolderForDisplay(projects)});
    EXPECT_EQ(picker()->windowTitle(), QStringLiteral("Pick a folder"));
    const std::map<std::string, bool> expected{
        {"Root folder", true}, {"Work", false}, {"Projects", false}, {"Archive", false}, {"Home", true}};
    // The whole map is compared, so a row missing or too many fails as well as one wrongly
    // enabled.
    EXPECT_EQ(pickerRows(), expected);

    // A disabled row asks nothing.
    QTest::mouseClick(pickerRow(work), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(find(QStringLiteral("confirmationDialog")), nullptr);

    // Cancelling the question keeps the picker open.
    QTest::mouseClick(pickerRow(home), Qt::LeftButton);
    EXPECT_EQ(confirmation()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(), QStringLiteral("Pick folder \"Home\"?"));
    EXPECT_EQ(confirmation()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), QStringLiteral("OK"));
    confirmation()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    // The dismissed question must be gone before the next tap: the next one is looked up by the
    // same object name, and the old one could be found in its place.
    spinUntil([&] { return find(QStringLiteral("confirmationDialog")) == nullptr; });
    ASSERT_NE(find(QStringLiteral("folderPicker")), nullptr);
    EXPECT_TRUE(picker()->isVisible());

    QTest::mouseClick(pickerRow(home), Qt::LeftButton);
    confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    const auto chosen = runTask(std::move(moving));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id(), home);
}

// The first row, whose chevron stands at its top, keeps clear of the title bar, on a narrow and a
// wide window.
TEST_F(FolderPagesTest, TheFirstRowOfThePickerStandsClearOfItsTitleBar)
{
    const testing::AppTheme theme;
    addFolder("Work");
    for (const int width : {420, 1100}) {
        window->resize(width, 700);
        auto picking = showFolderPicker(window.get(), {});
        FolderPickerDialog* dialog = picker();
        ASSERT_NE(dialog, nullptr);
        // Delivers the layout requests still queued, so that the positions read below are the
        // settled ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* bar = dialog->findChild<QWidget*>(QStringLiteral("folderPickerBar"));
        FolderTile* first = pickerRow("0_0");
        ASSERT_TRUE(bar && first);
        // The point just under the bar, in the dialog's coordinates, as the row's top is below.
        // For a bar 56 high at the dialog's top this gives 56, and the row must start at 64 or
        // lower.
        const int barBottom = bar->mapTo(dialog, QPoint(0, bar->height())).y();
        EXPECT_GE(first->mapTo(dialog, QPoint()).y(), barBottom + 8) << width;
        // Each round closes its picker and finishes its task, so the next width looks at its own
        // dialog.
        dialog->reject();
        EXPECT_EQ(runTask(std::move(picking)), nullptr);
    }
}

TEST_F(FolderPagesTest, TheSearchNarrowsTheRowsAndOutlivesThePicker)
{
    addFolder("Bank");
    addFolder("Travel");
    auto picking = showFolderPicker(window.get(), {});
    SearchFooter::setTimeScale(100);
    auto* search = picker()->findChild<SearchFooter*>(QStringLiteral("folderPickerSearch"));
    QTest::keyClicks(search->field(), QStringLiteral("zzz"));
    // The root's row is filtered like the others: a search that matches nothing leaves no row at
    // all.
    spinUntil([&] { return pickerRows().empty(); });
    EXPECT_TRUE(pickerRows().empty()) << "nothing matches";
    search->field()->selectAll();
    QTest::keyClick(search->field(), Qt::Key_Backspace);
    spinUntil([&] { return pickerRows().size() == 3; });
    EXPECT_EQ(pickerRows().size(), 3u) << "root, Bank and Travel again";

    QTest::keyClicks(search->field(), QStringLiteral("trav"));
    // Until the debounce is over the rows are still those of the empty search. Then "trav" leaves
    // Travel alone, so the case of the letters does not matter.
    spinUntil([&] { return !search->debouncePending(); });
    spinUntil([&] { return pickerRows().size() == 1; });
    EXPECT_EQ(pickerRows(), (std::map<std::string, bool>{{"Travel", true}}));
    picker()->reject();
    EXPECT_EQ(runTask(std::move(picking)), nullptr) << "closed without a choice";
    EXPECT_EQ(folderSearchState().value(), "trav") << "closing keeps the search";
    // The scale belongs to the class, not to this one field, so it is put back for whatever runs
    // next.
    SearchFooter::setTimeScale(1);
}

TEST_F(FolderPagesTest, TheFormFieldShowsTheChosenParentAndFallsBackToTheRootWithoutAChoice)
{
    const std::string bank = addFolder("Bank");
    std::vector<std::string> reported;
    auto* owned = new FolderPickerFormField(bank, [&](const std::string& id) { reported.push_back(id); }, window.get());
    FolderPickerFormField& field = *owned;
    field.show();
    EXPECT_EQ(field.field()->text(), QStringLiteral("Bank"));
    // A stop of the keyboard, into which nothing is typed.
    EXPECT_TRUE(field.field()->focusPolicy() & Qt::TabFocus);
    QTest::keyClicks(field.field(), QStringLiteral("x"));
    EXPECT_EQ(field.field()->text(), QStringLiteral("Bank"));

    QTest::mouseClick(field.field(), Qt::LeftButton);
    // Closing the picker without a choice does not keep Bank: the field goes to the root and
    // reports "0_0" as it would a chosen folder.
    picker()->reject();
    spinUntil([&] { return reported.size() == 1; });
    EXPECT_EQ(reported, std::vector<std::string>{"0_0"});
    EXPECT_EQ(field.field()->text(), QStringLiteral("Root folder"));

    QTest::mouseClick(field.field(), Qt::LeftButton);
    QTest::mouseClick(pickerRow(bank), Qt::LeftButton);
    confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    spinUntil([&] { return reported.size() == 2; });
    EXPECT_EQ(reported.back(), bank);
    EXPECT_EQ(field.field()->text(), QStringLiteral("Bank"));
    EXPECT_FALSE(field.field()->hasSelectedText());
    // Deleted here rather than left to the window, because its callback refers to the local list
    // of reports.
    delete owned;
}

TEST_F(FolderPagesTest, TheCreationDialogRequiresANameEscapeCancelsAndItGivesTheChosenParent)
{
    const std::string bank = addFolder("Bank");
    auto escaped = showFolderCreationDialog(window.get(), false);
    QTest::keyClick(waitFor(QStringLiteral("folderCreationDialog")), Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(escaped))) << "Escape is the dialog's cancel";
    // A widget given to deleteLater lives until this event is handled. Sending it now keeps the
    // loop's first lookup from finding the escaped dialog, which has the same object name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const bool offerParent : {false, true}) {
        auto asking = showFolderCreationDialog(window.get(), offerParent);
        auto* dialog = waitFor(QStringLiteral("folderCreationDialog"));
        EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("folderPickerField")) != nullptr, offerParent);
        dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        auto* name = dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("folderNameField"));
        EXPECT_EQ(name->errorText(), QStringLiteral("This field is required"));
        ASSERT_TRUE(dialog->isVisible());
        if (offerParent) {
            QTest::mouseClick(dialog->findChild<FolderPickerFormField*>()->field(), Qt::LeftButton);
            QTest::mouseClick(pickerRow(bank), Qt::LeftButton);
            confirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
            // The chosen folder reaches the field some time after the confirming click. Submitting
            // before the field shows Bank could give the former parent.
            spinUntil([&] { return dialog->findChild<FolderPickerFormField*>()->field()->text() == QStringLiteral("Bank"); });
        }
        QTest::keyClicks(name->lineEdit(), QStringLiteral("Taxes"));
        QTest::keyClick(name->lineEdit(), Qt::Key_Return);
        const auto answer = runTask(std::move(asking));
        ASSERT_TRUE(answer) << offerParent;
        EXPECT_EQ(answer->name, "Taxes");
        // Without the parent field the new folder goes under the root.
        EXPECT_EQ(answer->parentID, offerParent ? bank : std::string("0_0"));
    }
    auto cancelled = showFolderCreationDialog(window.get(), false);
    waitFor(QStringLiteral("folderCreationDialog"))->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(runTask(std::move(cancelled)));
}

TEST_F(FolderPagesTest, TheSharedFolderFormChecksBothNamesOnSubmitAndGivesThemAsTyped)
{
    struct Case {
        const char* what;
        QString folderName;
        QString displayName;
        bool byEnter;
        // The fields showing "This field is required" after the first submission.
        bool folderError;
        bool displayError;
    };
    // Only an empty name is refused. Three blanks pass as a folder name, and " Me " comes back
    // with its blanks, since the answer is compared with the text exactly as typed.
    const Case cases[] = {
        {"no folder name", {}, QStringLiteral("Family"), false, true, false},
        {"display name cleared, Enter", QStringLiteral("Shared"), {}, true, false, true},
        {"both valid, blanks are a name", QStringLiteral("   "), QStringLiteral(" Me "), false, false, false},
    };
    for (const Case& c : cases) {
        auto asking = showPersoSharedVaultCreationForm(window.get(), "Family");
        auto* dialog = waitFor(QStringLiteral("sharedVaultCreationForm"));
        auto* folder = dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("sharedFolderNameField"));
        auto* display = dialog->findChild<FreezeSafeTextFormField*>(QStringLiteral("sharedFolderDisplayNameField"));
        EXPECT_EQ(folder->text(), QString()) << c.what;
        // The name passed to the form fills the display name in advance, so the second case has to
        // clear it to get its error.
        EXPECT_EQ(display->text(), QStringLiteral("Family")) << c.what;
        EXPECT_TRUE(folder->errorText().isEmpty()) << "no validation before submission";
        folder->setText(c.folderName);
        display->setText(c.displayName);
        if (c.byEnter) {
            QTest::keyClick(display->lineEdit(), Qt::Key_Return);
        } else {
            dialog->findChild<QPushButton*>(QStringLiteral("finishButton"))->click();
        }
        QCoreApplication::processEvents();
        const QString required = QStringLiteral("This field is required");
        // Each field is compared with its own flag, so an error shown under the wrong field fails
        // too.
        EXPECT_EQ(folder->errorText() == required, c.folderError) << c.what;
        EXPECT_EQ(display->errorText() == required, c.displayError) << c.what;
        // A refused submission leaves the form open and its task unfinished. Cancelling ends the
        // task with no answer and clears the way for the next case.
        if (c.folderError || c.displayError) {
            ASSERT_TRUE(dialog->isVisible()) << c.what;
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            EXPECT_FALSE(runTask(std::move(asking))) << c.what;
            continue;
        }
        const auto answer = runTask(std::move(asking));
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->vaultName, c.folderName.toStdString());
        EXPECT_EQ(answer->myName, c.displayName.toStdString());
    }
}

}  // namespace
}  // namespace tessaly
