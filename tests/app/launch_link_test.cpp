// The link the app is started with: taken out of the program's arguments, out of what other local
// users can read of the running process, and still handed to the link stories.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/shell/launch_link.h"
#include "support/run_task.h"

namespace tessaly {
namespace {

using testing::spinUntil;

// Arguments as the system lays them out: one block of texts, each ended by a zero byte.
struct ArgumentBlock {
    explicit ArgumentBlock(const std::vector<std::string>& arguments)
    {
        for (const std::string& argument : arguments) {
            offsets.push_back(bytes.size());
            bytes += argument;
            bytes += '\0';
        }
        for (std::size_t offset : offsets) argv.push_back(bytes.data() + offset);
        argv.push_back(nullptr);
        argc = static_cast<int>(arguments.size());
    }
    std::vector<std::string> left() const { return {argv.begin(), argv.begin() + argc}; }

    std::string bytes;
    std::vector<std::size_t> offsets;
    std::vector<char*> argv;
    int argc = 0;
};

TEST(LaunchLink, TheLinkLeavesTheArgumentsAndTheirBytes)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string link;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases{
        {"one-time-password link", {"tessaly", "otpauth://totp/Bank:ann?secret=JBSWY3DPEHPK3PXP"},
         "otpauth://totp/Bank:ann?secret=JBSWY3DPEHPK3PXP", {"tessaly"}},
        {"among other arguments, in capitals", {"tessaly", "--x", "TESSALY://contact-protocol?code=81723", "y"},
         "TESSALY://contact-protocol?code=81723", {"tessaly", "--x", "y"}},
        {"two links: the first is taken, both go", {"tessaly", "tessaly://device-protocol?code=55", "otpauth://totp/A?secret=QQ"},
         "tessaly://device-protocol?code=55", {"tessaly"}},
        {"no link of ours", {"tessaly", "https://evil.test/?code=1"}, "", {"tessaly", "https://evil.test/?code=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArgumentBlock block(c.arguments);
        EXPECT_EQ(takeLaunchLink(block.argc, block.argv.data()), c.link);
        EXPECT_EQ(block.left(), c.left);
        EXPECT_EQ(block.argv[static_cast<std::size_t>(block.argc)], nullptr);
        for (const std::string& argument : c.arguments) {
            if (!isLaunchLink(argument)) continue;
            EXPECT_EQ(block.bytes.find(argument.substr(argument.find('?'))), std::string::npos) << "overwritten in place";
        }
    }
}

std::string fileText(const QString& path)
{
    std::ifstream file(path.toStdString(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool anyFileHolds(const QString& folder, const std::string& text)
{
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (fileText(files.next()).find(text) != std::string::npos) return true;
    }
    return false;
}

// The folders of one app run of its own, offscreen and against no server.
struct AppFolders {
    bool ready() const
    {
        return runtime.isValid() && data.isValid() && config.isValid() &&
               ::chmod(runtime.path().toLocal8Bit().constData(), 0700) == 0;
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESSALY_KEYRING"), QStringLiteral("off"));
        environment.insert(QStringLiteral("TESSALY_PERSONAL_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
        return environment;
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
    QTemporaryDir config;
};

// Started with a one-time-password link, as the desktop entry starts it: once running, the
// process's command line and environment hold no part of the link, and the link still reached
// the link stories.
TEST(LaunchLink, TheRunningAppsCommandLineHoldsNoSecret)
{
    const std::string secret = "JBSWY3DPEHPK3PXPMZXW6";
    const QString link = QString::fromStdString("otpauth://totp/Bank:ann?secret=" + secret + "&issuer=Bank");
    const AppFolders folders;
    ASSERT_TRUE(folders.ready());
    QProcess app;
    app.setProcessEnvironment(folders.environment());
    app.start(QStringLiteral(TESSALY_APP_BINARY), {link});
    ASSERT_TRUE(app.waitForStarted());
    spinUntil([&] { return anyFileHolds(folders.data.path(), "initial AppLink = otpauth://totp"); }, std::chrono::seconds(60));

    const QString process = QStringLiteral("/proc/%1/").arg(app.processId());
    const std::string commandLine = fileText(process + QStringLiteral("cmdline"));
    EXPECT_FALSE(commandLine.empty());
    EXPECT_EQ(commandLine.find(secret), std::string::npos);
    EXPECT_EQ(commandLine.find("otpauth"), std::string::npos);
    EXPECT_EQ(fileText(process + QStringLiteral("environ")).find(secret), std::string::npos);
    EXPECT_FALSE(anyFileHolds(folders.data.path(), secret)) << "the log keeps no secret either";
    app.kill();
    app.waitForFinished();
}

// The dynamic loader this program was linked to run under, which is the app's too.
QString programLoader()
{
    QString loader;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_INTERP) continue;
                *static_cast<QString*>(found) =
                    QString::fromLocal8Bit(reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
                return 1;
            }
            return 0;
        },
        &loader);
    return loader;
}

// However it is started (as a packager's wrapper, a renamed link or the loader start it), the app
// goes on as the process it was started as: under the name it was given, with the environment it
// was given and nothing added to it.
TEST(LaunchLink, TheAppRunsAsTheProcessItWasStartedAs)
{
    QTemporaryDir links;
    ASSERT_TRUE(links.isValid());
    const QString renamed = links.filePath(QStringLiteral("vault-keeper"));
    ASSERT_TRUE(QFile::link(QStringLiteral(TESSALY_APP_BINARY), renamed));
    const QString loader = programLoader();
    ASSERT_FALSE(loader.isEmpty());
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
    };
    const Case cases[] = {
        {"directly", QStringLiteral(TESSALY_APP_BINARY), {}},
        {"through a link of another name", renamed, {}},
        {"through the dynamic loader", loader, {QStringLiteral(TESSALY_APP_BINARY)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppFolders folders;
        ASSERT_TRUE(folders.ready());
        QProcessEnvironment environment = folders.environment();
        for (const char* unset : {"GLIBC_TUNABLES", "LD_PRELOAD", "MALLOC_TOP_PAD_"}) environment.remove(QLatin1String(unset));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(c.program, c.arguments);
        ASSERT_TRUE(app.waitForStarted());
        // The first instance listens once it is past the start of main.
        const QString listening = QDir(folders.runtime.path()).filePath(QStringLiteral("tessaly-prod.sock"));
        spinUntil([&] { return QFileInfo::exists(listening) || app.state() == QProcess::NotRunning; },
                  std::chrono::seconds(60));
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();

        const QString process = QStringLiteral("/proc/%1/").arg(app.processId());
        // The system keeps the first 15 bytes of a program's name.
        std::string name = fileText(process + QStringLiteral("comm"));
        if (name.ends_with('\n')) name.pop_back();
        EXPECT_EQ(name, QFileInfo(c.program).fileName().toStdString().substr(0, 15));
        std::string expected;
        for (const QString& assignment : environment.toStringList()) expected += assignment.toStdString() + '\0';
        const std::string given = fileText(process + QStringLiteral("environ"));
        EXPECT_EQ(given.find("GLIBC_TUNABLES="), std::string::npos);
        EXPECT_EQ(given.size(), expected.size()) << "nothing added to what it was given";
        app.kill();
        app.waitForFinished();
    }
}

}  // namespace
}  // namespace tessaly
