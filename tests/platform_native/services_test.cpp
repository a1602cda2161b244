/*
 * Clipboard, address and device-description services run here against a fake plug-in channel and
 * Qt's own desktop classes. ServicesTest puts the fake channel and the desktop in place; a test
 * then runs a service's task to its end and looks at what reached the plug-in, the Qt clipboard or
 * an address handler. DeviceMetadataTest adds a system reader whose answers a test can change. The
 * desktop, the address handlers and the environment outlive a single test, so they are put back
 * after use.
 */
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include "fake_native_channel.h"
#include "native_fixture.h"
#include "platform/native/desktop.h"
#include "platform/native/device_metadata_service.h"
#include "platform/native/legal_urls.h"
#include "platform/native/open_url.h"
#include "platform/native/secure_clipboard.h"
#include "support/run_task.h"
#include "ui/desktop/toolkit_desktop.h"

namespace tessaly {
namespace {

using testing::FakeNativeChannel;
using testing::runTask;

// Qt calls an address handler by the name of its slot, which is why this needs Q_OBJECT and a
// public slot. Being defined in a .cpp file, it also needs the .moc include at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// The plug-in's facade, and the desktop the app installs.
class ServicesTest : public testing::NativeTest {
protected:
    void SetUp() override
    {
        NativeTest::SetUp();
        registerFacade();
        installToolkitDesktop();
    }

    void TearDown() override
    {
        // Taken out before the base fixture is torn down, the reverse of the order in SetUp.
        setDesktop(nullptr);
        NativeTest::TearDown();
    }

    FakeNativeChannel plugin{host, "tessaly_core_windows"};
};

TEST_F(ServicesTest, SensitiveTextsGoThroughThePluginWithTheirLifetime)
{
    plugin.answer("copySensitiveDataToClipboard", true);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The second argument picks the plug-in over the desktop's clipboard, and the third picks the
    // lifetime: true sends 45 seconds, false sends 0.
    runTask(SecureClipboard::set("s3cret", true, true));
    runTask(SecureClipboard::set("s3cret", true, false));
    const std::vector<ChannelValue> copies{ChannelMap{{"textToCopy", "s3cret"}, {"secondsToLive", 45}},
                                           ChannelMap{{"textToCopy", "s3cret"}, {"secondsToLive", 0}}};
    EXPECT_EQ(plugin.argumentsOf("copySensitiveDataToClipboard"), copies);
    // The marker text still being there shows that the sensitive text was not also written through
    // Qt.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // For a plain text the lifetime flag has no effect on the plug-in: its call count stays at the
    // two sensitive copies.
    runTask(SecureClipboard::set("https://example.org", false, true));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org"));
    EXPECT_EQ(plugin.calls().size(), 2u);
}

// A program without a window (the benchmarks) installs no desktop: plain texts and addresses go
// nowhere, and an address that could not be opened says so.
TEST_F(ServicesTest, WithoutADesktopNothingReachesTheClipboardOrABrowser)
{
    setDesktop(nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    runTask(SecureClipboard::set("https://example.org", false, true));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    UrlRecorder recorder;
    // With this handler set, an address that did get through would be recorded instead of starting
    // a browser. It is unset while the recorder is still alive, because Qt would otherwise call
    // into a destroyed object.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    EXPECT_FALSE(desktopOpenUrl("https://example.org/help"));
    // Unlike desktopOpenUrl, which returns false, the service gives its caller no sign of failure:
    // the task simply ends.
    runTask(serviceOpenUrl("https://example.org/sso"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_TRUE(recorder.opened.empty());
}

TEST(OpenUrl, QueryParametersReplaceTheQueryInOrder)
{
    const QueryParameters parameters{{"userId", "a b"}, {"connectionToken", "c&d"}};
    // The old query is dropped and the fragment stays last. The "&" inside a value becomes %26, so
    // it cannot be taken for the start of another parameter.
    EXPECT_EQ(buildOpenUrl("https://example.org/connect?old=1#top", parameters),
              "https://example.org/connect?userId=a%20b&connectionToken=c%26d#top");
    EXPECT_EQ(buildOpenUrl("https://example.org", parameters), "https://example.org?userId=a%20b&connectionToken=c%26d");
    EXPECT_EQ(buildOpenUrl("example.org/help", std::nullopt), "https://example.org/help");
    // An empty list is not the same as std::nullopt: it clears the query but leaves the bare
    // question mark.
    EXPECT_EQ(buildOpenUrl("https://example.org/a?b=c", QueryParameters{}), "https://example.org/a?");
}

TEST_F(ServicesTest, OpenUrlHandsTheAddressToTheDesktop)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    runTask(serviceOpenUrl("https://example.org/sso", QueryParameters{{"userId", "a b"}, {"connectionToken", "c&d"}}));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened[0].toEncoded().toStdString(),
              "https://example.org/sso?userId=a%20b&connectionToken=c%26d");
}

TEST(LegalUrls, FollowTheWebsiteBaseAndTheLanguage)
{
    // The variable may be set for the whole run, so it is restored at the end. qgetenv gives an
    // empty array for an unset variable, which is why an empty value is restored by unsetting.
    const QByteArray previous = qgetenv("TESSALY_WEBSITE_URL");
    qunsetenv("TESSALY_WEBSITE_URL");
    EXPECT_EQ(getTermsOfServiceUrl("en"), "https://www.tessaly.com/en/CGVU");
    EXPECT_EQ(getPrivacyPolicyUrl("fr"), "https://www.tessaly.com/fr/appPrivacyPolicy");
    qputenv("TESSALY_WEBSITE_URL", "http://127.0.0.1:8080/site");
    EXPECT_EQ(getTermsOfServiceUrl("fr"), "http://127.0.0.1:8080/site/fr/CGVU");
    // A base ending in a slash gives the same address as one without, with no doubled slash before
    // the language.
    qputenv("TESSALY_WEBSITE_URL", "http://127.0.0.1:8080/site/");
    EXPECT_EQ(getPrivacyPolicyUrl("en"), "http://127.0.0.1:8080/site/en/appPrivacyPolicy");
    if (previous.isEmpty())
        qunsetenv("TESSALY_WEBSITE_URL");
    else
        qputenv("TESSALY_WEBSITE_URL", previous);
}

class DeviceMetadataTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The reader captures the fixture and looks at its members on each call, so a test can
        // change computerName or readFails after SetUp and the next reading sees it.
        setOperatingSystemInfoReaderForTesting([this] {
            ++reads;
            if (readFails) throw std::runtime_error("no registry");
            return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, computerName};
        });
    }

    int reads = 0;
    bool readFails = false;
    std::string computerName = "desk-1";
};

TEST_F(DeviceMetadataTest, DescribesTheDeviceOncePerRun)
{
    plugin.answer("getDeviceType", "Windows.Desktop");
    const DeviceMetadata expected{"windows", "Debian GNU/Linux 12 (6.1.0)", "Windows.Desktop", "desk-1", InstallType::msi};
    EXPECT_EQ(runTask(getDeviceMetadataWithCache()), expected);
    // A second reading would pick up the new name, so the unchanged description shows that it came
    // from the cache.
    computerName = "renamed";
    EXPECT_EQ(runTask(getDeviceMetadataWithCache()), expected);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(plugin.calls().size(), 1u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(DeviceMetadataTest, ConcurrentFirstCallsShareOneDescription)
{
    plugin.answer("getDeviceType", "Windows.Desktop");
    // Both calls are made before either is waited for, so the second cannot count on a finished
    // description and has to share the first one's reading.
    auto first = getDeviceMetadataWithCache();
    auto second = getDeviceMetadataWithCache();
    EXPECT_EQ(runTask(std::move(first)), runTask(std::move(second)));
    EXPECT_EQ(reads, 1);
}

TEST_F(DeviceMetadataTest, DeviceTypeFallsBackToPC)
{
    struct Case {
        std::string name;
        FakeNativeChannel::Handler reply;
        // Counts the reports since the test began, not those of one case, so the failing case has
        // to come last.
        std::size_t reports;
    };
    const std::vector<Case> cases{
        {"empty", [](const ChannelValue&, PluginMethodChannel&) { return MethodReply(MethodSuccess{""}); }, 0},
        {"nothing", [](const ChannelValue&, PluginMethodChannel&) { return MethodReply(MethodSuccess{}); }, 0},
        {"error",
         [](const ChannelValue&, PluginMethodChannel&) { return MethodReply(MethodError{"X", "broken", {}}); }, 1},
    };
    for (const Case& c : cases) {
        // Setting a reader also drops the cached description. Without this the later cases would
        // get the first one's answer and the plug-in's error would not be reported.
        setOperatingSystemInfoReaderForTesting([] { return OperatingSystemInfo{"Debian GNU/Linux", "12", 6, 1, 0, "pc"}; });
        plugin.on("getDeviceType", c.reply);
        EXPECT_EQ(runTask(getDeviceMetadataWithCache()).deviceType, "PC") << c.name;
        EXPECT_EQ(reports().size(), c.reports) << c.name;
    }
    EXPECT_EQ(reports().back().context, "device_info._getWindowsDeviceMetadata");
}

TEST_F(DeviceMetadataTest, AnUnreadableSystemGivesTheFallbackTexts)
{
    plugin.answer("getDeviceType", "Windows.Desktop");
    readFails = true;
    // The two sources fail separately: the system's name and the computer's name fall back, while
    // the device type still comes from the plug-in.
    EXPECT_EQ(runTask(getDeviceMetadataWithCache()),
              (DeviceMetadata{"windows", "Windows version ???", "Windows.Desktop", "Unknown PC", InstallType::msi}));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].context, "device_info._getWindowsDeviceMetadata");
    EXPECT_EQ(reports()[0].message, "no registry");
}

TEST_F(DeviceMetadataTest, ThisSystemIsReadForReal)
{
    plugin.answer("getDeviceType", "Windows.Desktop");
    // An empty reader brings back the real one in place of the fixture's. The pattern asks only
    // for some text followed by three numbers in parentheses, since the rest depends on the
    // machine.
    setOperatingSystemInfoReaderForTesting({});
    const DeviceMetadata metadata = runTask(getDeviceMetadataWithCache());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S.* \\(\\d+\\.\\d+\\.\\d+\\)$"))
                    .match(QString::fromStdString(metadata.osNameAndVersion))
                    .hasMatch())
        << metadata.osNameAndVersion;
    EXPECT_EQ(metadata.deviceName, QSysInfo::machineHostName().toStdString());
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace tessaly

#include "services_test.moc"
