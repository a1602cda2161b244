/*
 * Exercises the application shell from start-up to shutdown: the start-up sequence, first paint,
 * page navigation, closing, restarting, the loading veil and the hand-over of links between two
 * runs of the app. Most tests build a real window or navigator, drive it with Qt events and spin
 * the event loop until an asynchronous effect shows. Failures are read back from a recording
 * reporter in the shared fixture, whose teardown puts back the loader and the language because
 * both outlive a test. Restart tests replace the process launch with a counter, and the hand-over
 * travels through a rebuilt command line. The single-instance tests meet over a socket in a
 * temporary directory, and one of them starts the real app binary.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/app_start_error.h"
#include "app/shell/first_paint.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "app/shell/restart_hand_over.h"
#include "app/shell/route_stack_monitor.h"
#include "app/shell/single_instance.h"
#include "app/shell/startup.h"
#include "host/engine_host.h"
#include "host/host_platform_channel.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/native/restart_executor.h"
#include "platform/native/tessaly_platform_channel.h"
#include "state/app/loading_state.h"
#include "app_test_support.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "ui/l10n/language.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/dialogs/alert_dialog.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::ScopedRecordingReporter;
using testing::namedPage;
using testing::spinUntil;

// The unreachable co_return is what makes this a coroutine. Without it the throw would leave the
// call itself; with it the exception is kept in the task and surfaces where the task is awaited,
// as a failing start-up step does.
QCoro::Task<> failingCryptographyStart()
{
    throw std::runtime_error("libsodium could not be loaded");
    co_return;
}

QCoro::Task<> unreachableServerStart()
{
    // The three arguments come back joined in the report: the method, the address and the
    // transport error all appear in the text that the start-up test expects.
    throw HttpTransportException("POST", "https://server.example/get-perso-vault-events",
                                 "TESSALY_WINHTTP_5 ERROR_WINHTTP_CANNOT_CONNECT");
    co_return;
}

class ShellTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops while the veil is up or French is
    // installed does not pass that state on to the next one.
    void TearDown() override
    {
        hideLoader();
        Language::install(QStringLiteral("en"));
    }
    ScopedRecordingReporter reporter;
};

TEST_F(ShellTest, AFailingStartUpStepIsReportedAsBootstrapAndShowsTheErrorScreenInTheLanguageInForce)
{
    struct Case {
        QString language;
        // A function rather than a task, because a task can be awaited for one run only; each case
        // gets a fresh one when start-up calls it.
        QCoro::Task<> (*start)();
        std::string reported;
        QString firstLine;
        QString supportLine;
        // The failure in the user's words: never the exception's class, address or error code.
        QString shown;
    };
    // The full text of the exception thrown by unreachableServerStart, expected in the report but
    // not on the screen, where the user reads about the connection instead.
    const QString transport = QStringLiteral("HttpTransportException: POST request to "
                                             "https://server.example/get-perso-vault-events threw "
                                             "TESSALY_WINHTTP_5 ERROR_WINHTTP_CANNOT_CONNECT");
    // Two failures in two languages. The French literals are cut after \x89 because a hex escape
    // takes every hex digit that follows: unsplit, the "c" of "crivez" would be read as part of
    // the escape.
    const Case cases[] = {
        {QStringLiteral("en"), failingCryptographyStart, "libsodium could not be loaded",
         QStringLiteral("The app could not initialize."), QStringLiteral("Write to %1."), QStringLiteral("An error occured.")},
        {QStringLiteral("fr"), failingCryptographyStart, "libsodium could not be loaded",
         QStringLiteral("L'application n'a pas pu s'initialiser."), QString::fromUtf8("\xC3\x89""crivez \xC3\xA0 %1."),
         QStringLiteral("Une erreur est survenue")},
        {QStringLiteral("en"), unreachableServerStart, transport.toStdString(), QStringLiteral("The app could not initialize."),
         QStringLiteral("Write to %1."), QStringLiteral("You have no internet connection.")},
        {QStringLiteral("fr"), unreachableServerStart, transport.toStdString(),
         QStringLiteral("L'application n'a pas pu s'initialiser."), QString::fromUtf8("\xC3\x89""crivez \xC3\xA0 %1."),
         QString::fromUtf8("Vous n'\xC3\xAAtes pas connect\xC3\xA9 \xC3\xA0 internet.")},
    };
    for (const Case& c : cases) {
        // The language is installed before the window exists and start-up runs, so whatever text
        // they build is already in the language of the case.
        Language::install(c.language);
        // The reporter belongs to the fixture and so spans all four cases; without clearing, the
        // second case would find two reports where one is expected.
        reporter->reports.clear();
        MainWindow window;
        window.show();
        StartupBody body;
        body.startBusinessLogic = c.start;
        body.rootPage = [] { return namedPage("vaultListPage"); };

        // A failing step ends as a false result, not as an exception, so the caller still has a
        // window to show the error in.
        EXPECT_FALSE(runTask(runStartup(&window, body)));

        ASSERT_EQ(reporter->reports.size(), 1u);
        EXPECT_EQ(reporter->reports[0].context, "bootstrap");
        EXPECT_EQ(reporter->reports[0].message, c.reported) << "the report keeps the failure's own text";
        // The error screen takes the place of the central widget. The cast gives null for any
        // other widget, and the assertion stops before it is dereferenced.
        auto* screen = qobject_cast<AppStartError*>(window.centralWidget());
        ASSERT_NE(screen, nullptr) << c.language.toStdString();
        // Blank lines separate the paragraphs of the message. The first and last are compared as a
        // whole, the last with %1 filled by the support address; the middle one is only counted.
        const QStringList paragraphs = screen->message().split(QStringLiteral("\n\n"));
        ASSERT_EQ(paragraphs.size(), 3);
        EXPECT_EQ(paragraphs[0], c.firstLine);
        EXPECT_EQ(paragraphs[2], c.supportLine.arg(supportEmailAddress()));
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("startErrorText"))->text(), c.shown);
        EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("startErrorStackTrace"))->text().isEmpty());
        // The navigator is created on a successful start only, so code that reaches for it after a
        // failure finds null.
        EXPECT_EQ(window.navigator(), nullptr);
    }
}

TEST_F(ShellTest, ASuccessfulStartUpShowsTheRootPageInsideTheFrameAndInstallsTheServices)
{
    MainWindow window;
    window.show();
    bool servicesInstalled = false;
    StartupBody body = testing::shellOnlyStartup();
    // Records whether the navigator existed at the moment of the call, not merely that the call
    // came: services may rely on the navigator, so they have to be installed after it.
    body.installServices = [&](MainWindow& shown) { servicesInstalled = shown.navigator() != nullptr; };

    EXPECT_TRUE(runTask(runStartup(&window, body)));
    ASSERT_NE(window.navigator(), nullptr);
    EXPECT_EQ(Navigator::root(), window.navigator());
    EXPECT_EQ(window.navigator()->top()->objectName(), QStringLiteral("vaultListPage"));
    EXPECT_TRUE(servicesInstalled);
    EXPECT_TRUE(reporter->reports.empty());
}

// Counts the paints a widget received, before the work that waits for the first one.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returning false lets the event go on to the window; returning true would swallow the paint
    // that the test waits for.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(ShellTest, WorkForAfterTheFirstPaintRunsOnceTheWindowIsPaintedAndOnlyOnce)
{
    MainWindow window;
    PaintCounter counter;
    window.installEventFilter(&counter);
    int runs = 0;
    // Starts at -1 so that "never ran" differs from "ran before any paint", which would leave 0.
    int paintsSeen = -1;
    // The longest wait out of the way: only the paint can start it here.
    whenFirstPainted(&window, [&] { paintsSeen = counter.paints; ++runs; }, std::chrono::hours(1));
    window.show();
    EXPECT_EQ(runs, 0) << "not within show()";

    spinUntil([&] { return runs > 0; });
    EXPECT_EQ(runs, 1);
    EXPECT_GE(paintsSeen, 1) << "after the paint, not before it";
    window.update();
    // update() only schedules a paint, so the loop spins until the count passes the one noted by
    // the callback. The events processed after it give a wrongly repeated callback the chance to
    // run before the count is checked.
    spinUntil([&] { return counter.paints > paintsSeen; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(ShellTest, WorkForAfterTheFirstPaintRunsAtTheLatestWhenTheWindowIsNeverShownAndNotOnceItWent)
{
    {
        QWidget hidden;
        bool ran = false;
        // The widget is never shown and so never painted, which leaves the one-millisecond limit
        // as the only thing that can start the work.
        whenFirstPainted(&hidden, [&] { ran = true; }, std::chrono::milliseconds(1));
        spinUntil([&] { return ran; });
        EXPECT_TRUE(ran);
    }
    bool ranAfterItWent = false;
    {
        QWidget gone;
        // No events are processed before the block ends, so the widget is destroyed while its
        // timer is still pending. The callback must go with the widget, since it could otherwise
        // touch what no longer exists.
        whenFirstPainted(&gone, [&] { ranAfterItWent = true; }, std::chrono::milliseconds(1));
    }
    // A later timer's turn: the watcher's own would have come first.
    bool later = false;
    QTimer::singleShot(std::chrono::milliseconds(5), [&] { later = true; });
    spinUntil([&] { return later; });
    EXPECT_FALSE(ranAfterItWent);
}

// The monitor works as a small latch: a push arms it, the pop that empties the stack reports and
// disarms it, and further pops stay silent until another push.
TEST_F(ShellTest, TheRouteMonitorReportsOncePerEmptyStack)
{
    Navigator navigator;
    RouteStackMonitor monitor;
    navigator.addObserver(&monitor);
    // A pop before any push never reports.
    monitor.didPop(nullptr, nullptr);
    EXPECT_TRUE(reporter->reports.empty());

    navigator.push(namedPage("vaultList"));
    navigator.push(namedPage("settings"));
    navigator.pop();
    EXPECT_TRUE(reporter->reports.empty()) << "the home page is still there";

    navigator.pop();
    ASSERT_EQ(reporter->reports.size(), 1u);
    const auto& report = reporter->reports[0];
    EXPECT_EQ(report.context, "RouteStackMonitor");
    EXPECT_EQ(report.message, "Navigator stack became empty");
    EXPECT_EQ(report.hints.at("trigger"), "didPop");
    // The stack as it was just before the last pop. "settings" had already gone with the pop
    // before, so only "vaultList" is left to list.
    EXPECT_EQ(report.hints.at("stackBefore"), boost::json::array{"vaultList"});
    // With no page beneath the popped one, the hint is left out altogether rather than being
    // written as null.
    EXPECT_FALSE(report.hints.contains("previousRoute"));

    monitor.didPop(nullptr, nullptr);
    EXPECT_EQ(reporter->reports.size(), 1u) << "reported once until the next push";

    // This push arms the monitor again, hence the second report. A page with an empty name is
    // listed as JSON null, so that it still counts as an entry of the stack.
    navigator.push(namedPage(""));
    navigator.pop();
    ASSERT_EQ(reporter->reports.size(), 2u);
    EXPECT_EQ(reporter->reports[1].hints.at("stackBefore"), boost::json::array{nullptr});
}

TEST_F(ShellTest, AReplaceNeverEmptiesTheStack)
{
    Navigator navigator;
    RouteStackMonitor monitor;
    navigator.addObserver(&monitor);
    navigator.push(namedPage("vaultList"));
    navigator.push(namedPage("creation"));
    // Only what lies above the root is exchanged: [vaultList, creation] becomes [vaultList,
    // vault], so the depth stays 2 and the observer never sees an empty stack.
    navigator.replaceAboveRoot(namedPage("vault"));
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.top()->objectName(), QStringLiteral("vault"));
    EXPECT_TRUE(reporter->reports.empty());
}

TEST_F(ShellTest, TypedResultsCompleteWithThePoppedValueOrWithNothing)
{
    Navigator navigator;
    navigator.push(namedPage("vaultList"));
    // The page has to be on the stack as soon as the call returns, not when the task is awaited:
    // the pop on the next line comes before runTask and would otherwise remove the root page.
    auto popped = navigator.pushForResult<QString>(namedPage("picker"));
    navigator.pop(QStringLiteral("chosen"));
    EXPECT_EQ(runTask(std::move(popped)), QStringLiteral("chosen"));

    auto left = navigator.pushForResult<QString>(namedPage("picker"));
    // Leaving the picker by a route that carries no value still completes the task, with nullopt.
    // A task left pending would keep its caller waiting forever.
    navigator.popToRoot();
    EXPECT_EQ(runTask(std::move(left)), std::nullopt);

    // A value of another type is no result either.
    auto mistyped = navigator.pushForResult<QString>(namedPage("picker"));
    // An int where a QString was asked for: the page is popped all the same, and the mismatch
    // gives nullopt instead of a converted "42".
    navigator.pop(42);
    EXPECT_EQ(runTask(std::move(mistyped)), std::nullopt);
}

// A page puts the caret in the field it opens on; the user reached it by a click on a tile, a
// button or nothing that keeps the focus, and types at once.
TEST_F(ShellTest, APageTakesTheKeysInTheFieldItChoseHoweverTheUserCameToIt)
{
    // Builds a page with a button and a field, named after the page: "home" gives "homeButton" and
    // "homeField", the names that the cases look up.
    const auto pageWithField = [](const char* name, bool focused) {
        auto* page = namedPage(name);
        auto* layout = new QVBoxLayout(page);
        auto* button = new QPushButton(QStringLiteral("Close"));
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        layout->addWidget(button);
        auto* field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(name) + QStringLiteral("Field"));
        layout->addWidget(field);
        // The page is in no active window yet, so this only marks the field as the page's choice;
        // the keyboard focus itself moves once the page is shown.
        if (focused) field->setFocus();
        return page;
    };
    const struct {
        const char* what;
        const char* focusBefore;  // on the page below, or nowhere
    } cases[] = {
        {"the focus was in a field of the page below", "homeField"},
        {"the focus was on a button of the page below", "homeButton"},
        {"the focus was nowhere", nullptr},
    };
    for (const auto& test : cases) {
        Navigator navigator;
        navigator.push(pageWithField("home", false));
        navigator.show();
        navigator.activateWindow();
        // Qt gives the keyboard focus to widgets of the active window only, so every focus check
        // below would be meaningless before this wait succeeds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator)) << test.what;
        if (test.focusBefore) navigator.findChild<QWidget*>(QString::fromLatin1(test.focusBefore))->setFocus();
        else if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();

        navigator.push(pageWithField("setup", true));
        EXPECT_EQ(QApplication::focusWidget(), navigator.findChild<QLineEdit*>(QStringLiteral("setupField"))) << test.what;

        // Back again: the page below takes the keys where it had them.
        navigator.pop();
        // Where nothing had the focus before, there is no widget to return it to, and the test
        // makes no demand.
        if (test.focusBefore) {
            EXPECT_EQ(QApplication::focusWidget(), navigator.findChild<QWidget*>(QString::fromLatin1(test.focusBefore))) << test.what;
        }
    }
}

// Only the page shown sets how narrow the window may be: a wide page below, as the vault page with
// its tabs' full labels under the import page, never holds the window wide; shown again, it widens
// the window as far as it needs.
TEST_F(ShellTest, OnlyThePageShownSetsTheWindowsLeastSize)
{
    // With no margins around the content, the least width of the page is exactly the given width,
    // which lets the checks compare with 300 and 600 directly.
    const auto pageAtLeast = [](const char* name, int width) {
        auto* page = namedPage(name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        content->setMinimumSize(width, 100);
        layout->addWidget(content);
        return page;
    };
    QWidget window;
    auto* frame = new QVBoxLayout(&window);
    frame->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator;
    frame->addWidget(navigator);
    navigator->push(pageAtLeast("wide", 600));
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    navigator->push(pageAtLeast("narrow", 300));
    // Layout changes are posted, not applied at once. Delivering the requests here makes the size
    // hint count the page just pushed rather than the one before it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(window.minimumSizeHint().width(), 300);
    // 320 lies between the two least widths: the narrow page allows it, whereas a wide page that
    // still counted would hold the window at 600.
    window.resize(320, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), 320) << "the page below held the window at " << window.minimumWidth();

    navigator->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // The window was 320 wide before the pop, so reaching 600 proves that it grew for the page
    // shown again.
    EXPECT_GE(window.width(), 600) << "the page shown again is seen whole";
    EXPECT_GE(navigator->top()->width(), 600);
}

TEST_F(ShellTest, ClosingHidesWithATrayAndMinimisesWithout)
{
    for (const bool tray : {true, false}) {
        MainWindow window;
        // The choice is a predicate, not a fixed flag, so the window can ask at the time of
        // closing whether a tray is there to bring it back.
        window.setHideOnClose([tray] { return tray; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        window.close();
        QCoreApplication::processEvents();
        if (tray) {
            EXPECT_FALSE(window.isVisible());
        } else {
            // Qt counts a minimised window as visible, so visibility alone would not tell it from
            // one left open; the window state does.
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMinimized));
        }
    }
}

TEST_F(ShellTest, QuittingReallyClosesTheWindowEvenWithATray)
{
    MainWindow window;
    window.setHideOnClose([] { return true; });
    int closed = 0;
    QObject::connect(&window, &MainWindow::closed, [&] { ++closed; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    window.close();
    EXPECT_EQ(closed, 0) << "hidden in the tray, still running";
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The key goes to the native window handle so that it passes through Qt's shortcut matching,
    // which needs an active window; hence the wait above. Ctrl+Q must get past the hiding that
    // close() falls back to.
    QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window.isVisible());
}

// The result lives in shared storage, and the pointer is taken by value so that the coroutine
// frame keeps its own copy: the task is dropped by its caller and may finish after the event loop
// has ended.
QCoro::Task<> restartInto(std::shared_ptr<std::optional<bool>> restarted)
{
    *restarted = co_await RestartExecutor::restartApp();
}

// The host executable of this build ending the run as it does, its new start only recorded.
struct HostWithRecordedRestart {
    // Returning true reports the new process as started, so the restart goes on to end this run
    // while no process is launched. The lambda shares ownership of the counter and does not depend
    // on the fixture object's life.
    static HostPlatformChannel::Options options(std::shared_ptr<std::atomic<int>> scheduled)
    {
        HostPlatformChannel::Options options;
        options.startDetached = [scheduled](const QString&, const QStringList&) {
            ++*scheduled;
            return true;
        };
        options.watchSessionLocks = {};
        return options;
    }

    // The members are complete when this body runs, so the messenger never points at a half-built
    // host. The destructor clears it before the members go, so it does not dangle either.
    HostWithRecordedRestart() { TessalyPlatformChannel::setMessenger(&host); }
    ~HostWithRecordedRestart() { TessalyPlatformChannel::setMessenger(nullptr); }

    // The order of these members matters: the channel is initialised from both the counter and the
    // host, so it must be declared after them. It is also destroyed first.
    std::shared_ptr<std::atomic<int>> scheduled = std::make_shared<std::atomic<int>>(0);
    EngineHost host;
    HostPlatformChannel channel{host, options(scheduled)};
};

// A lock's restart ends the run however the window stands, although its close only hides or
// minimises it and an open question refuses to close: otherwise the new start finds this run
// still there, hands itself over to it and ends, and this run keeps what the vault held.
TEST_F(ShellTest, ARestartEndsTheRunWhateverTheWindowDoesOnClose)
{
    struct Case {
        const char* name;
        bool tray;
        std::function<void(MainWindow&)> arrange;
    };
    const Case cases[] = {
        {"shown, with a tray", true, [](MainWindow& window) { window.show(); }},
        {"hidden in the tray", true,
         [](MainWindow& window) {
             window.show();
             window.close();
         }},
        {"minimised, without a tray", false, [](MainWindow& window) { window.showMinimized(); }},
        {"maximised, without a tray", false, [](MainWindow& window) { window.showMaximized(); }},
        {"under a question that only its answers close", true,
         [](MainWindow& window) {
             window.show();
             auto* question = new AlertDialog(&window, false);
             question->setObjectName(QStringLiteral("openQuestion"));
             question->open();
         }},
    };
    HostWithRecordedRestart hostExecutable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        window.setHideOnClose([tray = c.tray] { return tray; });
        c.arrange(window);
        // One host serves all cases, so its count keeps growing: the third case starts at 2 and
        // must end at 3. Comparing with the value before shows exactly one new start per case.
        const int before = *hostExecutable.scheduled;
        auto restarted = std::make_shared<std::optional<bool>>();
        // Queued so that the restart begins inside exec(). Called directly it would run with no
        // loop to end, and exec() would then go on until the deadline.
        QTimer::singleShot(0, [restarted] { restartInto(restarted); });
        // The deadline of a run the restart could not end.
        QTimer deadline;
        deadline.setSingleShot(true);
        // Exit code 1 marks the deadline, so a 0 from exec() can be told apart as the restart's
        // own doing, and a run that goes on fails instead of hanging.
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        deadline.start(testing::kWaitDeadline);
        EXPECT_EQ(QApplication::exec(), 0) << "the run went on";
        // The loop can end before the awaiting coroutine has resumed, so events are processed
        // until the result is there.
        spinUntil([&] { return restarted->has_value(); });
        EXPECT_EQ(*restarted, std::optional<bool>(true));
        EXPECT_EQ(*hostExecutable.scheduled, before + 1);
    }
}

// Where no event loop runs (a program that only processes events, as the tests do), there is no
// run to end, and the event loops started later still run.
TEST_F(ShellTest, ARestartWithoutARunningEventLoopLeavesLaterLoopsRunning)
{
    HostWithRecordedRestart hostExecutable;
    EXPECT_TRUE(runTask(RestartExecutor::restartApp()));
    EXPECT_EQ(*hostExecutable.scheduled, 1);
    // Lets anything the restart may have posted take effect now, before the new loop starts.
    QCoreApplication::processEvents();
    QEventLoop loop;
    // 7 is a value of the test's own: a leftover request to quit would end the loop with another
    // code.
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST_F(ShellTest, TheWindowComesBackAfterARestartWhereItWasAndAsLarge)
{
    struct Case {
        const char* name;
        std::function<void(QWidget&)> arrange;
        bool maximised;
    };
    const QRect place(130, 90, 900, 640);
    const Case cases[] = {
        {"shown", [](QWidget& window) { window.show(); }, false},
        {"maximised", [](QWidget& window) { window.showMaximized(); }, true},
        {"minimised once maximised", [](QWidget& window) {
             window.showMaximized();
             window.showMinimized();
         }, true},
        {"hidden in the tray", [](QWidget& window) {
             window.show();
             window.hide();
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments;
        {
            // The scope destroys the old window before the new one is built, as the end of the old
            // run would; only the arguments carry over.
            MainWindow before;
            before.setGeometry(place);
            c.arrange(before);
            QCoreApplication::processEvents();
            arguments = restartArguments(handOverOf(before, true));
        }
        // The new run's command line: its own arguments and the hand-over, in any order.
        std::vector<std::string> texts{"tessaly", "--lang", "fr"};
        // Each insertion goes in just before "fr", so two arguments A and B give tessaly --lang B
        // A fr: reversed, and between an option and its value. Taking the hand-over must cope with
        // both.
        for (const QString& argument : arguments) texts.insert(texts.begin() + 2, argument.toStdString());
        std::vector<char*> argv;
        // Pointers are collected only after the last insertion, because inserting moves the
        // strings and would leave earlier pointers dangling.
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(texts.size());
        // The hand-over is removed in place: argc shrinks to 3, the remaining arguments close up
        // in their order, and the terminating null moves with them to argv[3].
        const RestartHandOver handedOver = takeRestartHandOver(argc, argv.data());
        EXPECT_TRUE(handedOver.lockClosedOpenWork);
        ASSERT_EQ(argc, 3) << "the hand-over leaves the arguments, so that the next restart does not carry it twice";
        EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc),
                  (std::vector<std::string>{"tessaly", "--lang", "fr"}));
        EXPECT_EQ(argv[3], nullptr);

        MainWindow after;
        restoreWindow(after, handedOver);
        after.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&after));
        EXPECT_EQ(after.isMaximized(), c.maximised);
        EXPECT_FALSE(after.isMinimized());
        // The normal geometry is the place the window has when neither maximised nor minimised, so
        // it must survive even in the cases that come back maximised.
        EXPECT_EQ(after.normalGeometry(), place);
    }
    MainWindow fresh;
    restoreWindow(fresh, RestartHandOver());
    EXPECT_EQ(fresh.size(), QSize(1100, 720)) << "a start that is no restart keeps its size";
}

TEST_F(ShellTest, TheLoadingVeilSwallowsClicksAndEscapeAndRefusesTheBackAction)
{
    MainWindow window;
    window.resize(600, 400);
    StartupBody body = testing::shellOnlyStartup();
    window.show();
    ASSERT_TRUE(runTask(runStartup(&window, body)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* page = namedPage("settings");
    int clicks = 0;
    auto* button = new QPushButton(QStringLiteral("Press"), page);
    button->setGeometry(10, 10, 200, 60);
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    int escapes = 0;
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(escape, &QShortcut::activated, [&] { ++escapes; });
    window.navigator()->push(page);
    page->setFocus();
    QCoreApplication::processEvents();
    // Taken after the page is laid out, in window coordinates, because the clicks go to the window
    // and not to the button. Qt then finds the widget under the point, which lets the veil
    // intercept them; a click sent to the button would pass it by.
    const QPoint onButton = button->mapTo(&window, button->rect().center());

    // Without the veil both reach the page.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(escapes, 1);

    showLoader(std::string("Synchronising"));
    // The overlay follows the loading state through the event loop, so the checks wait until it
    // has taken the change.
    spinUntil([&] { return window.loadingOverlay()->isLoading(); });
    EXPECT_EQ(window.loadingOverlay()->text(), QStringLiteral("Synchronising"));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(escapes, 1);
    // Refusal shows in two ways: the call returns false, and the page is still on top. Once the
    // loader is hidden the same call succeeds.
    EXPECT_FALSE(window.navigator()->maybePop());
    EXPECT_EQ(window.navigator()->top(), page);

    // Only a work that can be cancelled offers it; the click reaches the work, nothing under.
    auto* cancel = window.loadingOverlay()->findChild<QAbstractButton*>(QStringLiteral("loadingCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    int cancels = 0;
    showCancellableLoader(std::string("Reading the file"),
                          std::make_shared<const std::function<void()>>([&cancels] { ++cancels; }));
    spinUntil([&] { return cancel->isVisible(); });
    EXPECT_EQ(window.loadingOverlay()->text(), QStringLiteral("Reading the file"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(clicks, 1);

    hideLoader();
    spinUntil([&] { return !window.loadingOverlay()->isLoading(); });
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(window.navigator()->maybePop());
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // The file name has to match the one that the app binary uses under its runtime directory, as
    // a test below points the real app at this directory. Each test gets its own directory, so
    // sockets do not collide.
    QString socketPath() const { return runtime.filePath(QStringLiteral("tessaly-prod.sock")); }
    QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, TheFirstInstanceListensOnAUserOnlySocket)
{
    SingleInstance first(socketPath());
    // The call both asks and claims: false means that no running instance answered, and from then
    // on this object listens itself.
    EXPECT_FALSE(first.forwardToRunningInstance({}));
    ASSERT_TRUE(first.isListening());
    const QFileInfo socket(socketPath());
    ASSERT_TRUE(socket.exists());
    // Masks out the owner's bits and demands that none of the group's or others' remain, so other
    // users have no access to the socket file.
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFileDevice::Permissions());
}

TEST_F(SingleInstanceTest, ASecondLaunchForwardsItsLinkAndExits)
{
    SingleInstance first(socketPath());
    ASSERT_FALSE(first.forwardToRunningInstance({}));
    QStringList received;
    QObject::connect(&first, &SingleInstance::activated, [&](const QString& link) { received << link; });

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes the child look for its socket in the temporary directory, where the first instance
    // listens, and not in the real session's.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(TESSALY_APP_BINARY), {QStringLiteral("tessaly://contact-protocol?code=1")});
    // Waiting here keeps processing events in this process, so the first instance can accept and
    // read the connection while the child is still running.
    spinUntil([&] { return second.state() == QProcess::NotRunning; });
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    spinUntil([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QStringList{QStringLiteral("tessaly://contact-protocol?code=1")});
}

TEST_F(SingleInstanceTest, OnlyTheAppsLinksAreTakenFromTheArguments)
{
    // The scheme matches in any letter case, and the link is returned as it was typed. Arguments
    // that are not the app's links are skipped, and with none left the result is an empty string.
    EXPECT_EQ(SingleInstance::linkArgument({QStringLiteral("tessaly"), QStringLiteral("--x"),
                                            QStringLiteral("TESSALY://backup-protocol")}),
              QStringLiteral("TESSALY://backup-protocol"));
    EXPECT_EQ(SingleInstance::linkArgument({QStringLiteral("tessaly"), QStringLiteral("https://evil.test")}), QString());
    EXPECT_EQ(SingleInstance::linkArgument(
                  {QStringLiteral("tessaly"), QStringLiteral("otpauth://totp/Bank:ann?secret=JBSWY3DP")}),
              QStringLiteral("otpauth://totp/Bank:ann?secret=JBSWY3DP"));
}

TEST_F(SingleInstanceTest, TheRunningAppReceivesWhatALaunchWouldHaveTaken)
{
    // What is sent and what arrives differ only for unaccepted links, which arrive as an empty
    // string: the activation still comes, without its content.
    struct Case {
        QString sent;
        QString received;
    };
    const Case cases[] = {
        {QStringLiteral("tessaly://contact-protocol?code=1"), QStringLiteral("tessaly://contact-protocol?code=1")},
        {QStringLiteral("otpauth://totp/Bank:ann?secret=JBSWY3DP"), QStringLiteral("otpauth://totp/Bank:ann?secret=JBSWY3DP")},
        {QStringLiteral("OTPAUTH://hotp/Bank?secret=JBSWY3DP&counter=1"),
         QStringLiteral("OTPAUTH://hotp/Bank?secret=JBSWY3DP&counter=1")},
        // Anything else only brings the window forward.
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("https://evil.test/otpauth://totp/x"), QString()},
        {QString(), QString()},
    };
    SingleInstance first(socketPath());
    ASSERT_FALSE(first.forwardToRunningInstance({}));
    QStringList received;
    QObject::connect(&first, &SingleInstance::activated, [&](const QString& link) { received << link; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        received.clear();
        SingleInstance second(socketPath());
        EXPECT_TRUE(second.forwardToRunningInstance(c.sent));
        // Waits for the list to gain an entry, not for a non-empty link: an empty string counts as
        // one activation, so the cases without a link finish too.
        spinUntil([&] { return !received.isEmpty(); });
        EXPECT_EQ(received, QStringList{c.received});
    }
}

}  // namespace
}  // namespace tessaly
