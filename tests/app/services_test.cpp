/*
 * Runs the desktop shell and its dialogs in a test process and checks how the app's services act
 * on them. The fixture swaps the global service hooks for recorders before it runs the startup
 * task, because the startup body creates the services; the tests then send window events or call
 * the captured update callback and spin the event loop until the result shows. The migration
 * question is tested on a plain widget. The save dialog tests queue a timer that fills in the
 * modal dialog while the save task is still running, since that task does not return before the
 * dialog closes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <boost/json/parse.hpp>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QLabel>
#include <QTest>

#include "app/services/app_services_wrapper.h"
#include "app/services/file_dialog_folder.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "app/shell/startup.h"
#include "app_test_support.h"
#include "platform/settings/simple_storage.h"
#include "state/app/app_visibility.h"
#include "state/app/loading_state.h"
#include "state/folder_tree/folder_tree.h"
#include "support/data_folder_fixture.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "ui/l10n/language.h"
#include "ui/widgets/dialogs/app_update_dialog.h"

namespace tessaly {
namespace {

using testing::runTask;
using testing::spinUntil;

// The real shell with the services installed as the app installs them, and the update and
// urgent-message services recorded.
class ServicesTest : public ::testing::Test {
protected:
    // The hooks go in first because startup itself already records one "launch". A failed
    // assertion here makes googletest skip the test body, so no test runs on a half-started shell.
    void SetUp() override
    {
        AppServiceHooks& hooks = appServiceHooks();
        hooks.launchEmergencyMessagePeriodicFetch = [this] { polling.push_back("launch"); };
        hooks.pauseEmergencyMessagePeriodicFetch = [this] { polling.push_back("pause"); };
        // Keeps the callback instead of searching for an update, so a test decides when one is
        // advertised and with which versions.
        hooks.checkForAdvertizedAppUpdates = [this](std::function<void(QString, QString, bool)> onUpdate) {
            advertiseUpdate = std::move(onUpdate);
        };
        StartupBody body = testing::shellOnlyStartup();
        body.installServices = [this](MainWindow& shown) { services = new AppServicesWrapper(&shown); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(runTask(runStartup(&window, body)));
    }

    void TearDown() override
    {
        // The hooks are global and capture this fixture; left in place, they would call into a
        // destroyed object during the next test.
        appServiceHooks() = {};
        Language::install(QStringLiteral("en"));
    }

    // The window manager's close button.
    void pressCloseButton()
    {
        // Sent to the window handle, where the platform delivers its close events, and not to the
        // widget. The handle exists only once the window has been shown.
        QCloseEvent close;
        QCoreApplication::sendEvent(window.windowHandle(), &close);
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the reporter, the recorded calls and the callback
    // outlive the window declared below them.
    testing::ScopedRecordingReporter reporter;
    std::vector<std::string> polling;
    std::function<void(QString, QString, bool)> advertiseUpdate;
    MainWindow window;
    // Null until startup calls installServices.
    AppServicesWrapper* services = nullptr;
};

TEST_F(ServicesTest, UrgentMessagesArePolledOnlyWhileTheWindowIsVisible)
{
    // Startup gives the first "launch". Closing hides the app from view and adds "pause"; setting
    // the visibility back to true adds the second "launch".
    EXPECT_EQ(polling, std::vector<std::string>{"launch"});
    pressCloseButton();
    spinUntil([&] { return polling.size() == 2; });
    isAppVisibleNotifier().setValue(true);
    spinUntil([&] { return polling.size() == 3; });
    EXPECT_EQ(polling, (std::vector<std::string>{"launch", "pause", "launch"}));
}

TEST_F(ServicesTest, WithoutATrayHostTheCloseButtonMinimisesAndTheAppKeepsRunning)
{
    // The offscreen platform, like stock GNOME, has no tray host.
    ASSERT_FALSE(services->tray().hasTray());
    pressCloseButton();
    // Qt still counts a minimised window as visible, so the app's own notifier is what tells that
    // the user cannot see it.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMinimized));
    EXPECT_FALSE(isAppVisibleNotifier().value());
}

TEST_F(ServicesTest, AnAdvertisedUpdateOpensThePromptOverTheCurrentPage)
{
    ASSERT_TRUE(advertiseUpdate);
    advertiseUpdate(QStringLiteral("1.2.0"), QStringLiteral("1.3.0"), false);
    QDialog* prompt = nullptr;
    // The prompt may appear some turns of the event loop after the callback, so it is looked up
    // again on each pass until it is visible.
    spinUntil([&]() -> bool {
        prompt = window.findChild<QDialog*>(QStringLiteral("appUpdateDialog"));
        return prompt && prompt->isVisible();
    });
    EXPECT_TRUE(isAppUpdateDialogShown());
    // Closing the prompt must also clear the shown flag, which is read through a free function and
    // would otherwise stay set for later tests.
    prompt->done(0);
    spinUntil([] { return !isAppUpdateDialogShown(); });
}

TEST_F(ServicesTest, TheRootFolderIsNamedInTheInterfaceLanguage)
{
    EXPECT_EQ(rootFolderName(), "Root folder");
    Language::install(QStringLiteral("fr"));
    spinUntil([] { return rootFolderName() == "Dossier racine"; });
}

TEST_F(ServicesTest, WithoutOldBiometricSecretsTheMigrationAsksNothing)
{
    // Lets queued work run first, so that a question about to be asked would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(services->pendingMigrationQuestion(), nullptr);
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
}

TEST(MigrationQuestion, OnlyTheFirstOccurrenceOfTheVaultNameIsBoldAndEverythingIsEscaped)
{
    // The sentence holds "Hello" three times here: the vault's name comes first and is bold, the
    // two in "Windows Hello" stay plain.
    EXPECT_EQ(MigrationConfirmationOverlay::messageMarkup(QStringLiteral("Hello")),
              QStringLiteral("The vault <b>Hello</b> needs a Windows Hello update on this device. This will launch a "
                             "Windows Hello prompt."));
    EXPECT_EQ(MigrationConfirmationOverlay::messageMarkup(QStringLiteral("<i>Tom & Jerry</i>")),
              QStringLiteral("The vault <b>&lt;i&gt;Tom &amp; Jerry&lt;/i&gt;</b> needs a Windows Hello update on this "
                             "device. This will launch a Windows Hello prompt."));
}

TEST(MigrationQuestion, TheAnswerIsWhatTheUserPressed)
{
    // Each button gets a fresh window and question. The optional starts empty, so a click that
    // gives no answer differs from a refusal.
    for (const auto& [buttonName, expected] : {std::pair{"okButton", true}, std::pair{"cancelButton", false}}) {
        QWidget window;
        window.resize(500, 400);
        window.show();
        // Declared after the window it covers, so it is destroyed first; a Qt parent deletes the
        // children it still has, and this one is on the stack.
        MigrationConfirmationOverlay question(&window, QStringLiteral("Personal"));
        std::optional<bool> answer;
        QObject::connect(&question, &MigrationConfirmationOverlay::answered, [&](bool confirmed) { answer = confirmed; });
        EXPECT_EQ(question.geometry(), window.rect()) << "it covers the whole window";
        question.findChild<QPushButton*>(QString::fromLatin1(buttonName))->click();
        EXPECT_EQ(answer, expected);
    }
}

// The file dialogs, with an app data folder of their own for the settings.
class SaveFileDialog : public testing::DataFolderTest {};

// The export's save dialog: what the user typed, with the extension when left out; nothing when
// cancelled.
TEST_F(SaveFileDialog, GivesTheChosenPathWithItsExtensionOrNothing)
{
    QTemporaryDir folder;
    QWidget window;
    window.show();
    struct Case {
        const char* typed;  // nullptr: the user cancels
        std::optional<QString> expected;
    };
    // "passwords" gains ".csv"; "kept.CSV" already has the extension in capitals and is left
    // alone; a cancelled dialog gives no path.
    for (const Case& c : {Case{"passwords", folder.filePath("passwords.csv")},
                          Case{"kept.CSV", folder.filePath("kept.CSV")}, Case{nullptr, std::nullopt}}) {
        // Queued before the dialog exists, it fires once the event loop runs with the dialog open.
        // Capturing by reference works because runTask returns after the dialog has closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!c.typed) return dialog->reject();
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(folder.filePath(QString::fromLatin1(c.typed)));
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::optional<std::string> chosen = testing::runTask(
            saveFileDialog(&window, "Export", folder.filePath("suggested").toStdString(), "csv"));
        EXPECT_EQ(chosen ? std::optional(QString::fromStdString(*chosen)) : std::nullopt, c.expected) << c.typed;
    }
}

// The dialogs never start in the process's working folder: the user's home first, then the folder
// of the file last chosen.
TEST_F(SaveFileDialog, StartsAtHomeThenWhereTheUserLastChose)
{
    QWidget window;
    window.show();
    QTemporaryDir home;
    QTemporaryDir chosen;
    ASSERT_TRUE(home.isValid() && chosen.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // A remembered folder that does not exist must be passed over: the first step below still
    // expects the home folder.
    runTask(rememberFileDialogChoice(QStringLiteral("/no/such/folder/export.csv")));
    const struct {
        QString startsIn;
        QString choose;
    } steps[] = {{home.path(), chosen.filePath(QStringLiteral("first.csv"))},
                 {chosen.path(), chosen.filePath(QStringLiteral("second.csv"))}};
    for (const auto& step : steps) {
        QString startedIn;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before selectFile, which moves the dialog to the folder of the file it is
            // given.
            startedIn = dialog->directory().absolutePath();
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(step.choose);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const auto path = testing::runTask(saveFileDialog(&window, "Export", "Tessaly-export-2026-01-01.csv", "csv"));
        EXPECT_EQ(startedIn, QDir(step.startsIn).absolutePath());
        EXPECT_EQ(path, step.choose.toStdString());
    }
    EXPECT_EQ(runTask(fileDialogStartFolder()), QDir(chosen.path()).absolutePath());
    qputenv("HOME", savedHome);
}

// The folder the user last chose is the app's to keep, in its own settings file, readable by the
// user only, and from one run to the next; Qt's dialog writes nothing to the toolkit's settings
// file in the user's configuration folder.
TEST_F(SaveFileDialog, TheLastFolderIsKeptInTheAppsSettingsAndNowhereElse)
{
    QTemporaryDir config;
    QTemporaryDir chosen;
    ASSERT_TRUE(config.isValid() && chosen.isValid());
    // Before any dialog: Qt reads the variable once, when its first settings are opened.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QWidget window;
    window.show();
    const QString file = chosen.filePath(QStringLiteral("Tessaly-export-2026-01-01.csv"));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(runTask(saveFileDialog(&window, "Export", "Tessaly-export-2026-01-01.csv", "csv")), file.toStdString());

    const boost::json::value settings = boost::json::parse(testing::readFile(stored("settings.json")));
    EXPECT_EQ(settings.at("LAST_FILE_DIALOG_FOLDER"),
              boost::json::value(QDir(chosen.path()).absolutePath().toStdString()));
    // The comparison is exact: one more permission bit, for the group or for others, fails it.
    EXPECT_EQ(testing::permissionsOf(stored("settings.json")),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    QStringList written;
    // Hidden files and subfolders are searched too, as a settings file could be written under
    // either.
    for (QDirIterator it(config.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        written.push_back(it.next());
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();

    // A later run starts where the user left off.
    SimpleStorage::resetForTesting();
    // With the storage reset, the folder has to come from the settings file and not from memory.
    EXPECT_EQ(runTask(fileDialogStartFolder()), QDir(chosen.path()).absolutePath());
}

}  // namespace
}  // namespace tessaly
