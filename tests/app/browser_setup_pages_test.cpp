// The browser set-up pages, offscreen, with the real pairing stories and socket server and an
// extension client that speaks the protocol from the outside.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QUrlQuery>

#include "app/pages/browser_setup/browser_extension_statuses.h"
#include "app/pages/browser_setup/browser_manual_setup_page.h"
#include "app/pages/settings/settings_rows.h"
#include "browser/browser_app.h"
#include "browser/extension_client.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/pairing/browser_setup_preferences.h"
#include "browser/pairing/setup_page_opener.h"
#include "browser/server/socket_server.h"
#include "core/base64.h"
#include "core/json_read.h"
#include "support/test_http_server.h"
#include "ui/theme/assets.h"
#include "vault_pages_fixture.h"

namespace tessaly {
namespace {

using testing::ExtensionClient;
using testing::runTask;
using testing::spinUntil;
using Stories = BrowserExtensionConfigStories;
using namespace std::chrono_literals;

// The request handler given to the socket server. It wraps what it received, so {"a":1} comes back
// as {"echo":{"a":1}}.
QCoro::Task<RequestAnswer> echo(boost::json::object request)
{
    boost::json::object answer;
    answer["echo"] = request;
    co_return answer;
}

class BrowserSetupPagesTest : public testing::VaultPagesTest {
protected:
    // The order matters: state left in the stories is reset first, then the server is registered,
    // and only then is it started through the stories. The port is an optional, so it is checked
    // before it is read for the extension clients.
    void SetUp() override
    {
        VaultPagesTest::SetUp();
        Stories::resetForTesting();
        socketServer = SocketServer::create();
        socketServer->setRandomPortForTesting([] { return static_cast<int>(testing::closedPort()); });
        registerSocketServer(socketServer);
        runTask(Stories::startServerSocket(echo));
        ASSERT_TRUE(socketServer->port());
        port = *socketServer->port();
        // Nothing is launched: the address of the page is recorded, and the tests read the session
        // id from it as a browser would.
        setBrowserLauncher([this](BrowserApp, std::string pageUrl) -> QCoro::Task<> {
            openedPages.push_back(std::move(pageUrl));
            co_return;
        });
        // The first hook gives the detected browsers and, when there is a subscriber, ties it to
        // the notifier, so a test can change the list while the dialog is open. The second hook
        // finishes at once without doing anything.
        setBrowserDetectionHooks({[this](Subscriber* subscriber) {
                                      if (subscriber) subscriber->listen(detected);
                                      return detected.value();
                                  },
                                  []() -> QCoro::Task<> { co_return; }});
    }

    // The launcher and the detection hooks capture this fixture, so they are removed while it
    // still exists. The server is unregistered before the fixture lets go of its own reference.
    // The preferences are removed so that the next test starts without a chosen mode.
    void TearDown() override
    {
        setBrowserDetectionHooks({});
        setBrowserLauncher(nullptr);
        registerSocketServer(nullptr);
        socketServer.reset();
        Stories::resetForTesting();
        removeBrowserSetupPreferences(kLocalPreferencesIndex);
        VaultPagesTest::TearDown();
    }

    // The session id of the address the last opened page forwards to, as the browser reads it.
    std::string openedSessionId() const
    {
        // Needs at least one opened page, so callers wait for openedPages to fill first. The
        // recorded address is a file URL and is turned into a local path before reading.
        std::ifstream page(QUrl(QString::fromStdString(openedPages.back())).toLocalFile().toStdString());
        std::stringstream html;
        html << page.rdbuf();
        std::smatch found;
        const std::string text = html.str();
        // The match stops at the first character outside letters, digits, underscore and hyphen:
        // "sessionId=ab_1&port=5" gives "ab_1". Without a match the expectation fails and the
        // returned id is empty.
        EXPECT_TRUE(std::regex_search(text, found, std::regex("sessionId=([A-Za-z0-9_-]+)")));
        return found[1];
    }

    // The extension opens the channel with its public key: the server's answer.
    static boost::json::object openChannel(ExtensionClient& extension, const std::string& sessionId)
    {
        // This first frame goes unencrypted, as both sides have yet to agree on a key. The answer
        // is returned unchecked, so each caller looks for the field it needs.
        boost::json::object stepOne;
        stepOne["sessionId"] = sessionId;
        stepOne["extensionPublicKey"] = extension.publicKey();
        extension.send(stepOne);
        return extension.nextFrame();
    }

    QString shownCode()
    {
        auto* code = waitFor<QLabel>(QStringLiteral("setupCode"));
        // An empty string stands for a code that did not appear, so callers check the format or
        // that it is not empty.
        return code ? code->text() : QString();
    }

    void openSetupPageFromTheDialog(const QString& row)
    {
        showBrowserExtensionSetupsDialog(window.get());
        QWidget* tapped = waitFor(row);
        // A fatal assertion in a helper leaves just the helper. The calling test goes on and fails
        // at its own checks.
        ASSERT_NE(tapped, nullptr);
        QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(8, 8));
        spinUntil([&] { return topPage() == QStringLiteral("BrowserManualSetupScreen"); });
        ASSERT_EQ(topPage(), QStringLiteral("BrowserManualSetupScreen"));
    }

    // Tor is in the default list because it is detected but not supported, which gives a second
    // status to compare with Firefox.
    ValueNotifier<std::vector<BrowserApp>> detected{std::vector<BrowserApp>{BrowserApp::firefox, BrowserApp::tor}};
    std::shared_ptr<SocketServer> socketServer;
    int port = 0;
    std::vector<std::string> openedPages;
};

TEST_F(BrowserSetupPagesTest, TheDialogListsTheBrowsersTheirStatusAndThePort)
{
    showBrowserExtensionSetupsDialog(window.get());
    auto* firefox = waitFor<SettingsRow>(QStringLiteral("browserRow_firefox"));
    ASSERT_NE(firefox, nullptr);
    EXPECT_EQ(firefox->title(), QStringLiteral("Mozilla Firefox"));
    EXPECT_EQ(firefox->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text(), QStringLiteral("Disconnected"));
    EXPECT_EQ(find(QStringLiteral("browserRow_tor"))->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text(),
              QStringLiteral("Not supported"));
    EXPECT_TRUE(find(QStringLiteral("strengthenedSecuritySwitch"))->isVisible());
    // Two waits, because the label is refreshed some time after the notifier changes. With port
    // 49200 the line would read "(Port 49200 notified)".
    spinUntil([&] { return Stories::portSyncedToServer().value(); });
    spinUntil([&] { return find<QLabel>(QStringLiteral("socketPortLine"))->text().contains(QStringLiteral("notified")); });
    EXPECT_EQ(find<QLabel>(QStringLiteral("socketPortLine"))->text(), QStringLiteral("(Port %1 notified)").arg(port));

    // Nothing detected yet: the detection line; an administrator's rule: no switch, its reason.
    detected.setValue({});
    // The first flag is the administrator's rule and the second the user's own choice. With the
    // rule set there is nothing left to choose, so the switch goes away and the tooltip gives the
    // reason.
    setBrowserSetupPreferences(kLocalPreferencesIndex, BrowserSetupPreferences{true, false});
    spinUntil([&] { return find(QStringLiteral("browserDetectionFailed")) != nullptr; });
    EXPECT_EQ(find<QLabel>(QStringLiteral("browserDetectionFailed"))->text(), QStringLiteral("Browser detection failed."));
    spinUntil([&] { return !find(QStringLiteral("strengthenedSecuritySwitch")); });
    EXPECT_EQ(find(QStringLiteral("strengthenedSecuritySwitch")), nullptr);
    EXPECT_TRUE(find(QStringLiteral("strengthenedSecurityInfo"))->toolTip().startsWith(QStringLiteral("The administrator")));
    // Closes the dialog so that it is not still open when the fixture is torn down.
    waitFor(QStringLiteral("browserExtensionSetupsDialog"))->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

TEST_F(BrowserSetupPagesTest, EachBrowserShowsItsOwnPictureAndAnUnidentifiedOneTheGenericBrowsers)
{
    detected.setValue({BrowserApp::googlechrome, BrowserApp::firefox, BrowserApp::edge, BrowserApp::safari,
                       BrowserApp::opera, BrowserApp::brave, BrowserApp::vivaldi, BrowserApp::tor});
    // An authorized session that belongs to no known browser, which adds the row
    // unknownBrowserRow_0.
    Stories::authorizedUnknownChannelsNotifier().setValue({"session-9"});
    showBrowserExtensionSetupsDialog(window.get());
    const auto pictureOf = [&](const QString& row) {
        QWidget* shown = waitFor(row);
        auto* icon = shown ? shown->findChild<QLabel*>(QStringLiteral("settingsRowIcon")) : nullptr;
        // A missing row or icon gives a null image, which the loop below rejects by name before it
        // compares anything.
        return icon ? icon->pixmap().toImage() : QImage();
    };
    // Draws the expected picture at the same 48 by 48 size and the same pixel ratio as the one on
    // screen. Another ratio would give an image of other dimensions, and the comparison would fail
    // for the right icon.
    const auto assetOf = [](BrowserApp browser, qreal ratio) {
        const std::string_view path = browserAppIcon(browser);
        return SvgGenImage(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())))
            .svg(48, 48, std::nullopt, ratio)
            .toImage();
    };
    std::vector<QImage> pictures;
    for (const BrowserApp browser : detected.value()) {
        const std::string_view name = browserAppName(browser);
        // The name is a string_view, which need not end in a zero byte, so its length is passed
        // along. Firefox gives "browserRow_firefox".
        const QImage picture = pictureOf(QStringLiteral("browserRow_") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        ASSERT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(picture, assetOf(browser, picture.devicePixelRatio())) << name;
        pictures.push_back(picture);
    }
    // Compares each pair once, 28 pairs for the eight browsers. A picture shared by two browsers
    // would pass the comparison with its own asset, but not this one.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " and " << b;
    const QImage unidentified = pictureOf(QStringLiteral("unknownBrowserRow_0"));
    EXPECT_EQ(unidentified, assetOf(BrowserApp::unknown, unidentified.devicePixelRatio()));
    EXPECT_EQ(browserAppIcon(BrowserApp::unknown), "assets/icons/browsers/chromium.svg");
    waitFor(QStringLiteral("browserExtensionSetupsDialog"))->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

TEST_F(BrowserSetupPagesTest, SecureSetupShowsTheCodeGuardsContinueAndPairsTheProvingExtension)
{
    // The user chose the strengthened mode: a listed browser goes through the set-up page.
    setBrowserSetupPreferences(kLocalPreferencesIndex, BrowserSetupPreferences{false, true});
    openSetupPageFromTheDialog(QStringLiteral("browserRow_firefox"));
    const QString code = shownCode();
    // Two groups of three digits with two spaces between them, such as "123  456".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}  \\d{3}$")).match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(find(QStringLiteral("setupUrlBlock")), nullptr) << "a listed browser opens by itself";

    // Two presses within five seconds open the browser once.
    click(QStringLiteral("setupContinueButton"));
    spinUntil([&] { return openedPages.size() == 1; });
    // The second press is made once the page waits for the extension, so it comes after the first
    // press has taken full effect.
    spinUntil([] { return Stories::setupCurrentStepNotifier().value() == BrowserSetupSteps::waitingForExtensionToOpenSocket; });
    click(QStringLiteral("setupContinueButton"));
    // A second opening that does not happen gives nothing to wait for, so the test allows a short
    // fixed time for it and then counts.
    QTest::qWait(50);
    EXPECT_EQ(openedPages.size(), 1u);
    EXPECT_EQ(find<QLabel>(QStringLiteral("setupStepDescription"))->text(),
              QStringLiteral("Waiting for browser extension to open the channel..."));

    // The extension: its key, the secret opened with the typed code, the proof.
    const std::string sessionId = openedSessionId();
    ExtensionClient extension(port, sessionId);
    const boost::json::object secret = openChannel(extension, sessionId);
    // The secret can be opened only with the code the user types into the extension. Both spaces
    // are removed first, so "123  456" becomes "123456". The result is the key of the protected
    // channel.
    const Bytes key = extension.openProtectedChannelSecret(json::read<json::Text>(secret, "protectedChannelSecret"),
                                                           QString(code).remove(QLatin1Char(' ')).toStdString());
    boost::json::object proof;
    proof["sessionId"] = sessionId;
    // The extension proves that it recovered the channel key by encrypting its own private key
    // with it. A wrong code would have given no usable key for this step.
    proof["extensionSetupCheck"] = ExtensionClient::encrypt(extension.privateKey(), key);
    extension.send(proof);
    EXPECT_EQ(extension.nextFrame(), json::parseObject(R"({"status":"ok"})"));

    // The result of the wait is not looked at, so the expectation below repeats the condition and
    // is what fails when the toast does not come.
    spinUntil([&] { return toastTexts().contains(QStringLiteral("Communication established with Mozilla Firefox")); });
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Communication established with Mozilla Firefox")));
    EXPECT_NE(topPage(), QStringLiteral("BrowserManualSetupScreen")) << "the page closed on the pairing";
    auto* firefox = waitFor<SettingsRow>(QStringLiteral("browserRow_firefox"));
    ASSERT_NE(firefox, nullptr) << "the dialog is back";
    // The row can be back before its note has changed from "Disconnected", so the text is waited
    // for as well.
    spinUntil([&] { return firefox->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text() == QStringLiteral("Connected"); });
    EXPECT_EQ(firefox->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text(), QStringLiteral("Connected"));
    waitFor(QStringLiteral("browserExtensionSetupsDialog"))->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

TEST_F(BrowserSetupPagesTest, LeavingTheSetUpCancelsThePendingConnectionAndReopeningStartsOver)
{
    setBrowserSetupPreferences(kLocalPreferencesIndex, BrowserSetupPreferences{false, true});
    openSetupPageFromTheDialog(QStringLiteral("browserRow_firefox"));
    const QString first = shownCode();
    click(QStringLiteral("setupContinueButton"));
    spinUntil([&] { return openedPages.size() == 1; });
    const std::string sessionId = openedSessionId();
    // The extension opened the channel and received the secret; the user leaves before the proof.
    ExtensionClient extension(port, sessionId);
    EXPECT_TRUE(openChannel(extension, sessionId).contains("protectedChannelSecret"));
    // The secret has been sent but not proved, so the pairing is half done. This is the state that
    // leaving the page has to undo.
    EXPECT_EQ(Stories::setupCurrentStepNotifier().value(), BrowserSetupSteps::waitingForAuthCodeOnExtension);

    EXPECT_TRUE(navigator().maybePop());
    EXPECT_NE(topPage(), QStringLiteral("BrowserManualSetupScreen"));
    // The page goes as the event loop deletes it (a bare processEvents leaves deferred deletions).
    QTest::qWait(0);
    // The connection being set up is cancelled.
    EXPECT_EQ(extension.waitForClose(), (std::pair<int, std::string>{4001, "cancelled"}));
    // Going back from the set-up page brings the dialog up again, and the second attempt starts
    // from its row.
    spinUntil([&] { return find(QStringLiteral("browserExtensionSetupsDialog")) != nullptr; });

    QWidget* again = waitFor(QStringLiteral("browserRow_firefox"));
    QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(8, 8));
    spinUntil([&] { return topPage() == QStringLiteral("BrowserManualSetupScreen"); });
    const QString second = shownCode();
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first) << "a new set-up, a new code";
    // Neither the cancelled attempt nor the newly opened page counts as a pairing: Firefox is
    // authorized when the proof is accepted, not before.
    EXPECT_EQ(Stories::authorizedBrowserChannelsNotifier().value().count(BrowserApp::firefox), 0u);
    navigator().maybePop();
    waitFor(QStringLiteral("browserExtensionSetupsDialog"))->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

// Full decoding matters for the base64 key, where an escaped "%3D" has to be read as "=". A name
// that is absent gives an empty string.
std::string queryValue(const QString& url, const char* name)
{
    return QUrlQuery(QUrl(url)).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toStdString();
}

TEST_F(BrowserSetupPagesTest, AnUnlistedBrowserGetsTheAddressToOpenAndCanBeDisconnectedOnceConnected)
{
    // Quick mode: only the address block, no code, no continue.
    openSetupPageFromTheDialog(QStringLiteral("connectUnlistedBrowserButton"));
    auto* address = waitFor<QLabel>(QStringLiteral("setupUrl"));
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(address->text().startsWith(QString::fromStdString(Stories::webAppBaseUrl() + "/browser-channel-setup?")));
    // Quick mode needs no code, since the address itself carries the key. There is no continue
    // button either, as no known browser could be launched.
    EXPECT_EQ(find(QStringLiteral("setupCode")), nullptr);
    EXPECT_EQ(find(QStringLiteral("setupContinueButton")), nullptr);
    EXPECT_TRUE(openedPages.empty()) << "the user opens it by hand";
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click(QStringLiteral("copySetupUrlButton"));
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Url copied to clipboard")});
    // It holds the channel key: copied as a secret, kept out of clipboard histories.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address->text());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
              QByteArray("secret"));

    // The extension opened with that address: the page closes by itself, the browser is listed.
    const std::string sessionId = queryValue(address->text(), "sessionId");
    // With the key taken from the address, the extension skips the key exchange and the proof. Its
    // very first frame is already an encrypted request.
    const Bytes key = base64Decode(queryValue(address->text(), "key"));
    ExtensionClient extension(port, sessionId);
    extension.send(ExtensionClient::requestFrame(sessionId, 1, json::parseObject(R"({"a":1})"), key));
    // The echoed answer comes back encrypted, so the test looks for the field and not for its
    // content.
    EXPECT_TRUE(extension.nextFrame().contains("encryptedResponse"));
    spinUntil([&] { return topPage() != QStringLiteral("BrowserManualSetupScreen"); });
    EXPECT_EQ(topPage(), QStringLiteral("vaultListPage"));
    auto* row = waitFor<SettingsRow>(QStringLiteral("unknownBrowserRow_0"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title(), QStringLiteral("Unidentified browser"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("settingsRowNote"))->text(), QStringLiteral("Connected"));

    // Disconnecting asks first; cancelling keeps it.
    for (const char* answer : {"cancelButton", "disconnectButton"}) {
        // The order of the two answers carries the check: the second round can click the row only
        // if cancelling in the first round kept the browser.
        QTest::mouseClick(waitFor(QStringLiteral("unknownBrowserRow_0")), Qt::LeftButton, {}, QPoint(8, 8));
        QWidget* confirmation = waitFor(QStringLiteral("disconnectBrowserDialog"));
        ASSERT_NE(confirmation, nullptr);
        EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                  QStringLiteral("Do you wish to disconnect the browser extension for Unidentified browser?"));
        confirmation->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
        // The old confirmation must be gone before the next round, or the lookup could find it
        // instead of the new one.
        spinUntil([&] { return !find(QStringLiteral("disconnectBrowserDialog")); });
    }
    spinUntil([&] { return !find(QStringLiteral("unknownBrowserRow_0")); });
    EXPECT_TRUE(Stories::authorizedUnknownChannelsNotifier().value().empty());
    // The code differs from the 4001 of a cancelled set-up: here an established session is ended.
    EXPECT_EQ(extension.waitForClose().first, 4002) << "the session is revoked";
    waitFor(QStringLiteral("browserExtensionSetupsDialog"))->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

TEST_F(BrowserSetupPagesTest, TheStrengthenedModeSwitchIsTheUsersWithoutProfessionalVaultsElseOneMustBeOpen)
{
    showBrowserExtensionSetupsDialog(window.get());
    // Looks the switch up again at each call, because the dialog can replace it when its state
    // changes. The switch has to exist, which is why the first use comes after the wait below.
    auto isOn = [&] { return find<SettingsSwitch>(QStringLiteral("strengthenedSecuritySwitch"))->isOn(); };
    ASSERT_NE(waitFor(QStringLiteral("strengthenedSecuritySwitch")), nullptr);
    EXPECT_FALSE(isOn());

    // No professional vault: the choice is this computer's.
    click(QStringLiteral("strengthenedSecuritySwitch"));
    // The stored choice is waited for first and the switch after it, as the switch follows the
    // preference.
    spinUntil([&] { return useUnsafeBrowserSetupStatus(nullptr).userUseSafeBrowserSetup; });
    spinUntil([&] { return isOn(); });
    EXPECT_TRUE(isOn());
    EXPECT_TRUE(toastTexts().isEmpty());

    // A professional vault that is not open: the user is asked to open one, nothing changes.
    PersistableVaultList list = PersistableVaultList::defaultList();
    // The vault with id 3 is put in the list but not opened, which is the case where the user may
    // not decide alone.
    list.proVaultList = {ProVaultPublicDescription(3, "device-3", "ann@acme.example", ProVaultConfig{"Acme", false, std::nullopt},
                                                   "https://pro.acme.example", ProVaultDeviceMetadata{})};
    vaultListOrchestrator().setRawVaultList(list);
    vaultListOrchestrator().recomputeState();
    // Puts the choice back to off, so that a click wrongly accepted afterwards would show as on.
    // The switch must have followed before it is clicked.
    setBrowserSetupPreferences(kLocalPreferencesIndex, BrowserSetupPreferences{false, false});
    spinUntil([&] { return !isOn(); });
    click(QStringLiteral("strengthenedSecuritySwitch"));
    spinUntil([&] { return !toastTexts().isEmpty(); });
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("First open a PRO vault.")});
    EXPECT_FALSE(isOn());
    waitFor(QStringLiteral("browserExtensionSetupsDialog"))->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
}

}  // namespace
}  // namespace tessaly
