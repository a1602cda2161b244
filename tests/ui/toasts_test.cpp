#include <algorithm>

#include <gtest/gtest.h>

#include <QWidget>

#include "ui/widgets/toasts/toast_host.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

using std::chrono::seconds;

class ToastsTest : public test::LanguageTest {
protected:
    ToastsTest() : host(&window)
    {
        window.resize(400, 700);
        window.show();
    }

    std::vector<std::pair<QString, int>> onScreen() const
    {
        std::vector<std::pair<QString, int>> result;
        for (ToastWidget* toast : host.toasts()) result.emplace_back(toast->text(), host.bottomOffsetOf(toast));
        return result;
    }

    QWidget window;
    ToastHost host;
};

using Shown = std::vector<std::pair<QString, int>>;

TEST_F(ToastsTest, DisplayTimeByUtf16Length)
{
    struct Row {
        QString text;
        seconds time;
    };
    const Row rows[] = {
        {QString(49, u'a'), seconds(5)},
        {QString(50, u'a'), seconds(15)},
        {QString(200, u'a'), seconds(15)},
        {QString(), seconds(5)},
        // 48 letters and one emoji: 49 characters, 50 UTF-16 units.
        {QString(48, u'a') + QString::fromUtf8("\xF0\x9F\x94\x91"), seconds(15)},
        {QString(47, u'a') + QString::fromUtf8("\xF0\x9F\x94\x91"), seconds(5)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(toastDisplayTime(row.text), row.time) << row.text.size();
        TessalyNotifications::info(row.text);
        ASSERT_EQ(host.toasts().size(), 1);
        EXPECT_EQ(host.displayTimeOf(host.toasts().first()), row.time);
    }
}

TEST_F(ToastsTest, SeveralToastsStackUpwardsAndASingleOneClearsThemAll)
{
    OrderedToasts toasts;
    toasts.add(QStringLiteral("Items deleted"), NotificationType::success);
    toasts.add(QStringLiteral("First failure"), NotificationType::error);
    toasts.add(QStringLiteral("Second failure"), NotificationType::error);
    TessalyNotifications::multiple(toasts);
    EXPECT_EQ(onScreen(), (Shown{{"Items deleted", 30}, {"First failure", 94}, {"Second failure", 158}}));
    for (ToastWidget* toast : host.toasts()) {
        EXPECT_EQ(toast->geometry().bottom() + 1, window.height() - host.bottomOffsetOf(toast));
        EXPECT_EQ(toast->x(), (window.width() - toast->width()) / 2);
    }

    TessalyNotifications::warning(QStringLiteral("Alone"));
    EXPECT_EQ(onScreen(), (Shown{{"Alone", 30}}));
    EXPECT_EQ(host.toasts().first()->type(), NotificationType::warning);

    // Several toasts leave an earlier one on screen, at the place of the lowest new one.
    OrderedToasts more;
    more.add(QStringLiteral("A"), NotificationType::info);
    more.add(QStringLiteral("B"), NotificationType::info);
    TessalyNotifications::multiple(more);
    EXPECT_EQ(onScreen(), (Shown{{"Alone", 30}, {"A", 30}, {"B", 94}}));

    host.clearAll();
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(ToastsTest, SameTextTwiceGivesOneToastAndAnEmptyMapNone)
{
    OrderedToasts toasts;
    toasts.add(QStringLiteral("Items deleted"), NotificationType::success);
    toasts.add(QStringLiteral("Failure"), NotificationType::error);
    toasts.add(QStringLiteral("Failure"), NotificationType::warning);
    TessalyNotifications::multiple(toasts);
    ASSERT_EQ(onScreen(), (Shown{{"Items deleted", 30}, {"Failure", 94}}));
    EXPECT_EQ(host.toasts().last()->type(), NotificationType::warning);

    host.clearAll();
    TessalyNotifications::multiple(OrderedToasts());
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(ToastsTest, EachToastGoesAfterItsOwnTime)
{
    host.setTimeScale(0.01);  // 50 ms and 150 ms
    OrderedToasts toasts;
    toasts.add(QString(60, u'x'), NotificationType::info);
    toasts.add(QStringLiteral("short"), NotificationType::info);
    TessalyNotifications::multiple(toasts);
    ASSERT_TRUE(test::eventually([&] { return host.toasts().size() == 1; }));
    EXPECT_EQ(host.toasts().first()->text(), QString(60, u'x'));
    EXPECT_TRUE(test::eventually([&] { return host.toasts().isEmpty(); }));
}

TEST_F(ToastsTest, LongTextShrinksAndIsCutAfterSixLines)
{
    TessalyNotifications::error(QStringLiteral("Short text"));
    EXPECT_EQ(host.toasts().first()->textPixelSize(), 14);
    EXPECT_EQ(host.toasts().first()->shownText(), QStringLiteral("Short text"));

    const QString longText = QStringLiteral("A long warning that does not fit in six lines at all. ").repeated(8);
    TessalyNotifications::error(longText);
    ToastWidget* toast = host.toasts().first();
    EXPECT_EQ(toast->textPixelSize(), 12);
    EXPECT_EQ(toast->shownText().count(u'\n'), 5);
    EXPECT_TRUE(toast->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(toast->width(), 240);
    EXPECT_EQ(toast->text(), longText);
}

// A line feed starts a new line, the next sentence whole after it; beyond six lines the rest
// is cut on the sixth.
TEST_F(ToastsTest, ALineFeedStartsANewLine)
{
    TessalyNotifications::success(QStringLiteral("12 imported elements: 11 accounts and 1 secure code. 3 folders created.\n"
                                                 "2 elements of the file are already in the vault."));
    const QStringList lines = host.toasts().first()->shownText().split(u'\n');
    const auto end = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.endsWith(QStringLiteral("created.")); });
    ASSERT_NE(end, lines.end());
    ASSERT_NE(end + 1, lines.end());
    EXPECT_TRUE((end + 1)->startsWith(QStringLiteral("2 elements"))) << (end + 1)->toStdString();

    TessalyNotifications::success(QStringLiteral("Line.\n").repeated(10));
    const QString shown = host.toasts().first()->shownText();
    EXPECT_EQ(shown.count(u'\n'), 5) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

TEST_F(ToastsTest, TextIsPlainAndTheCopyFailureReadsInFrench)
{
    TessalyNotifications::error(QStringLiteral("<b>x</b>"));
    // Drawn as it is: the tags show.
    EXPECT_EQ(host.toasts().first()->shownText(), QStringLiteral("<b>x</b>"));

    TessalyNotifications::copyFailed();
    EXPECT_EQ(host.toasts().first()->text(), QStringLiteral("Could not copy content to clipboard."));
    useFrench();
    TessalyNotifications::copyFailed();
    EXPECT_EQ(host.toasts().first()->text(), QString::fromUtf8("La copie dans le presse-papier a échoué."));
    EXPECT_EQ(host.toasts().first()->type(), NotificationType::error);
}

}  // namespace
}  // namespace tessaly
