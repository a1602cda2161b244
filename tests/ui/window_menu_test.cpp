// A popup menu opened over a narrow window stays inside it: moved in from the edges, its entries
// on several lines when the window is narrower than they are, and their texts unchanged for
// whoever reads them once it closes.
#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ui/theme/material_icon.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/menus/window_menu.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

class WindowMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTessalyTheme(*qApp); }
    static void TearDownTestSuite() { qApp->setStyleSheet({}); }

    WindowMenuTest()
    {
        // Within the test screen (800 by 600), where the toolkit itself keeps its menus.
        window.setGeometry(0, 0, 420, 560);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A button at that place of the window, whose menu opens below its left edge as the toolkit
    // opens a button's menu.
    QMenu* menuUnderButtonAt(QPoint place)
    {
        auto* button = new QPushButton(QStringLiteral("..."), &window);
        button->setGeometry(QRect(place, QSize(40, 40)));
        button->show();
        QMenu* menu = windowMenu(button);
        return menu;
    }

    static void open(QMenu* menu)
    {
        auto* button = menu->parentWidget();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        EXPECT_TRUE(test::eventually([menu] { return menu->isVisible(); }));
    }

    QRect windowArea() const { return {window.mapToGlobal(QPoint()), window.size()}; }

    QWidget window;
};

TEST_F(WindowMenuTest, AMenuOpenedNearTheRightEdgeMovesInsideTheWindow)
{
    QMenu* menu = menuUnderButtonAt(QPoint(370, 20));
    menu->addAction(QStringLiteral("Edit"));
    menu->addAction(QStringLiteral("Move to folder"));
    open(menu);
    EXPECT_TRUE(windowArea().contains(menu->geometry())) << "menu at " << menu->geometry().x() << " wide " << menu->width();
    EXPECT_GE(menu->width(), menu->sizeHint().width()) << "nothing of it cut";
    menu->close();
}

TEST_F(WindowMenuTest, AMenuOpenedNearTheBottomMovesUpInsideTheWindow)
{
    QMenu* menu = menuUnderButtonAt(QPoint(20, 480));
    for (const char* entry : {"Edit", "Move to folder", "Select", "Share", "Put to trash"}) menu->addAction(QString::fromLatin1(entry));
    open(menu);
    EXPECT_TRUE(windowArea().contains(menu->geometry())) << "menu at " << menu->geometry().y() << " high " << menu->height();
    menu->close();
}

TEST_F(WindowMenuTest, EntriesWiderThanTheWindowWrapAndKeepTheirTextsOnceClosed)
{
    QMenu* menu = menuUnderButtonAt(QPoint(370, 20));
    const QString shortText = QStringLiteral("Supprimer");
    const QString longText = QStringLiteral("Générer un code de récupération du mot de passe principal");
    QAction* shortEntry = menu->addAction(materialButtonIcon(MaterialGlyph::delete_, 24, Qt::red), shortText);
    QAction* longEntry = menu->addAction(materialButtonIcon(MaterialGlyph::restore, 24, Qt::gray), longText);
    ASSERT_GT(menu->sizeHint().width(), window.width()) << "the entry is wider than the window";
    open(menu);
    EXPECT_TRUE(windowArea().contains(menu->geometry()));
    EXPECT_GE(menu->width(), menu->sizeHint().width()) << "nothing of it cut";
    // Each of its lines gets its height: the entry is as tall as its lines.
    const QRect entry = menu->actionGeometry(longEntry);
    const int lines = (menu->fontMetrics().horizontalAdvance(longText) + menu->width() - 1) / menu->width();
    EXPECT_GE(entry.height(), lines * menu->fontMetrics().lineSpacing());
    EXPECT_TRUE(menu->geometry().contains(menu->mapToGlobal(entry.bottomRight())));
    menu->close();
    EXPECT_EQ(longEntry->text(), longText);
    EXPECT_EQ(shortEntry->text(), shortText);
    // A wide window opens it on one line again.
    window.resize(780, 560);
    open(menu);
    EXPECT_GT(menu->width(), 420);
    EXPECT_EQ(menu->actionGeometry(longEntry).height(), menu->actionGeometry(shortEntry).height());
    menu->close();
}

// An entry written on two lines ("No longer receive" above "this item") shows on two lines, which
// a menu alone would join into one.
TEST_F(WindowMenuTest, AnEntrysOwnLineBreakStartsALine)
{
    QMenu* menu = menuUnderButtonAt(QPoint(20, 20));
    const QString twoLines = QStringLiteral("No longer receive\nthis item");
    QAction* entry = menu->addAction(twoLines);
    menu->addAction(QStringLiteral("Edit"));
    open(menu);
    const int oneLine = menu->fontMetrics().horizontalAdvance(QStringLiteral("No longer receive this item"));
    EXPECT_LT(menu->width(), oneLine) << "narrower than the text on one line";
    EXPECT_GE(menu->width(), menu->sizeHint().width()) << "nothing of it cut";
    EXPECT_GE(menu->actionGeometry(entry).height(), 2 * menu->fontMetrics().lineSpacing());
    menu->close();
    EXPECT_EQ(entry->text(), twoLines);
}

TEST_F(WindowMenuTest, AButtonsOwnMenuStaysInsideTheWindowToo)
{
    QToolButton* button = popupMenuButton(QStringLiteral("rowMenu"), QStringLiteral("Row actions"), &window);
    button->setGeometry(380, 20, 40, 40);
    button->show();
    button->menu()->addAction(QStringLiteral("Révoquer la sauvegarde du mot de passe maître"));
    open(button->menu());
    EXPECT_TRUE(windowArea().contains(button->menu()->geometry()));
    button->menu()->close();
}

// The darkest ink of the entry's text: an entry that cannot be chosen is written paler than one
// that can, in a button's menu as in any other.
TEST_F(WindowMenuTest, AnEntryThatCannotBeChosenIsWrittenPaler)
{
    QToolButton* button = popupMenuButton(QStringLiteral("rowMenu"), QStringLiteral("Row actions"), &window);
    button->setGeometry(20, 20, 40, 40);
    button->show();
    QMenu* menu = button->menu();
    QAction* enabled = menu->addAction(QStringLiteral("Leave shared vault"));
    QAction* disabled = menu->addAction(QStringLiteral("Leave shared vault"));
    disabled->setEnabled(false);
    open(menu);
    const QImage image = menu->grab().toImage();
    const auto darkest = [&image, menu](QAction* action) {
        const QRect area = menu->actionGeometry(action).intersected(image.rect());
        int lightness = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) lightness = std::min(lightness, QColor(image.pixel(x, y)).lightness());
        return lightness;
    };
    EXPECT_LT(darkest(enabled), 80) << "written in the menu's near-black";
    EXPECT_GT(darkest(disabled), darkest(enabled) + 60) << "written visibly paler";
    menu->close();
}

// Some entries' texts begin with a blank, which whoever reads the text keeps; the menu writes them
// where every other entry begins, not a blank further in.
TEST_F(WindowMenuTest, AnEntryWhoseTextBeginsWithABlankIsWrittenWhereTheOthersBegin)
{
    QToolButton* button = popupMenuButton(QStringLiteral("rowMenu"), QStringLiteral("Row actions"), &window);
    button->setGeometry(20, 20, 40, 40);
    button->show();
    QMenu* menu = button->menu();
    QAction* plain = menu->addAction(QStringLiteral("Leave shared vault"));
    QAction* blankFirst = menu->addAction(QStringLiteral(" Leave shared vault"));
    open(menu);
    const QImage image = menu->grab().toImage();
    const auto firstInk = [&image, menu](QAction* action) {
        const QRect area = menu->actionGeometry(action).intersected(image.rect());
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (QColor(image.pixel(x, y)).lightness() < 128) return x;
        return -1;
    };
    ASSERT_GE(firstInk(plain), 0);
    EXPECT_EQ(firstInk(blankFirst), firstInk(plain));
    EXPECT_EQ(blankFirst->text(), QStringLiteral(" Leave shared vault"));
    menu->close();
}

}  // namespace
}  // namespace tessaly
