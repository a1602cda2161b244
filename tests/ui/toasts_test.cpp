#include <algorithm>

#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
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

// A toast never hides a button the user sees: it goes as little higher as clears it, a stack goes
// up whole, and what the user cannot see (hidden, scrolled away, taking no click) keeps nothing
// from the asked place.
TEST_F(ToastsTest, ToastsGoAboveTheButtonsTheyWouldHideAndOnlyThose)
{
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    save->setGeometry(150, 640, 100, 40);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 0, 400, 300);
    auto* content = new QWidget;
    content->resize(380, 2000);
    // Under the toast's place in the window, but beyond the scroll view's bottom edge.
    auto* scrolledAway = new QPushButton(QStringLiteral("scrolled away"), content);
    scrolledAway->setGeometry(150, 640, 100, 40);
    scroll->setWidget(content);
    save->show();
    scroll->show();
    const auto expectClear = [&](const char* what) {
        for (ToastWidget* toast : host.toasts()) {
            EXPECT_FALSE(toast->geometry().intersects(save->geometry())) << what << ": " << toast->text().toStdString();
            EXPECT_GE(toast->y(), 0) << what;
        }
    };

    // Asked 30 above the bottom, it would lie over Save: it lies above it instead.
    TessalyNotifications::success(QStringLiteral("Password copied to clipboard"));
    ToastWidget* toast = host.toasts().first();
    expectClear("single");
    EXPECT_EQ(toast->geometry().bottom(), save->y() - ToastHost::kActionGap - 1) << "as low as it can";
    EXPECT_EQ(toast->x(), (window.width() - toast->width()) / 2) << "still centred";

    // A stack goes up as one, its toasts still 64 apart.
    OrderedToasts toasts;
    toasts.add(QStringLiteral("Items deleted"), NotificationType::success);
    toasts.add(QStringLiteral("First failure"), NotificationType::error);
    TessalyNotifications::multiple(toasts);
    expectClear("stack");
    const QList<ToastWidget*> stack = host.toasts().mid(1);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack[0]->geometry().bottom() - stack[1]->geometry().bottom(), ToastHost::kStackStep);

    // Once Save is out of sight, or takes no click, the toast is where it is asked for.
    const struct {
        const char* what;
        std::function<void()> act;
    } gone[] = {
        {"hidden", [&] { save->hide(); }},
        {"taking no click", [&] {
             save->show();
             save->setAttribute(Qt::WA_TransparentForMouseEvents);
         }},
        {"beside the toast's place", [&] {
             save->setAttribute(Qt::WA_TransparentForMouseEvents, false);
             save->setGeometry(330, 640, 60, 40);
         }},
    };
    for (const auto& step : gone) {
        step.act();
        TessalyNotifications::info(QStringLiteral("Alone"));
        EXPECT_EQ(host.toasts().first()->geometry().bottom() + 1, window.height() - ToastHost::kBottom) << step.what;
    }

    // A field the user types into is kept clear as a button is.
    auto* field = new QLineEdit(&window);
    field->setGeometry(20, 630, 360, 40);
    field->show();
    TessalyNotifications::info(QStringLiteral("Alone"));
    EXPECT_FALSE(host.toasts().first()->geometry().intersects(field->geometry()));
    EXPECT_EQ(host.toasts().first()->geometry().bottom(), field->y() - ToastHost::kActionGap - 1);
    field->hide();

    // The window grows under the toast: it follows the bottom edge, above Save again.
    save->setGeometry(150, 640, 100, 40);
    TessalyNotifications::info(QStringLiteral("Alone"));
    expectClear("back over Save");
    window.resize(400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.toasts().first()->geometry().bottom() + 1, window.height() - ToastHost::kBottom)
        << "Save stays where it was, far above the new bottom";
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

// The words of a toast as drawn, whatever lines they were broken into.
QString shownWords(const ToastWidget* toast)
{
    return QString(toast->shownText()).replace(u'\n', u' ').simplified();
}

// A text shrinks from 14 down to 12 to fit six lines; one longer still takes the lines it needs,
// none cut, and the box stays 240 wide and grows tall enough for them all.
TEST_F(ToastsTest, ALongTextShrinksThenTakesEveryLineItNeeds)
{
    TessalyNotifications::error(QStringLiteral("Short text"));
    EXPECT_EQ(host.toasts().first()->textPixelSize(), 14);
    EXPECT_EQ(host.toasts().first()->shownText(), QStringLiteral("Short text"));

    const QString longText = QStringLiteral("A long warning that does not fit in six lines at all. ").repeated(8).trimmed();
    TessalyNotifications::error(longText);
    ToastWidget* toast = host.toasts().first();
    EXPECT_EQ(toast->textPixelSize(), 12);
    const qsizetype lines = toast->shownText().count(u'\n') + 1;
    EXPECT_GT(lines, ToastWidget::kMaxLines);
    EXPECT_EQ(shownWords(toast), longText);
    EXPECT_FALSE(toast->shownText().contains(QChar(0x2026)));
    EXPECT_EQ(toast->width(), 240);
    const auto* label = toast->findChild<QWidget*>(QStringLiteral("toastText"));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->height(), lines * label->fontMetrics().lineSpacing());
    EXPECT_GE(toast->height(), label->height() + 24);
    EXPECT_EQ(toast->text(), longText);
}

// A line feed starts a new line, the next sentence whole after it, however many lines follow.
TEST_F(ToastsTest, ALineFeedStartsANewLine)
{
    TessalyNotifications::success(QStringLiteral("12 imported elements: 11 accounts and 1 secure code. 3 folders created.\n"
                                                 "2 elements of the file are already in the vault."));
    const QStringList lines = host.toasts().first()->shownText().split(u'\n');
    const auto end = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.endsWith(QStringLiteral("created.")); });
    ASSERT_NE(end, lines.end());
    ASSERT_NE(end + 1, lines.end());
    EXPECT_TRUE((end + 1)->startsWith(QStringLiteral("2 elements"))) << (end + 1)->toStdString();

    TessalyNotifications::success(QStringLiteral("Line.\n").repeated(9) + QStringLiteral("Last."));
    EXPECT_EQ(host.toasts().first()->shownText(), QStringLiteral("Line.\n").repeated(9) + QStringLiteral("Last."));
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
