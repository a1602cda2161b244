// The reset of a forgotten professional master password from its page: the request, the code,
// the new password, and the vault page at the end; the failures the user can meet.
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <QLabel>
#include <QLineEdit>

#include "app/pages/pro_password/pro_vault_reset_password_screen.h"
#include "pro_pages_fixture.h"
#include "state/app/sync_state.h"
#include "state/vaults/current_vault.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"

namespace tessaly::testing {
namespace {

// Runs the password reset page against a shared test server. Each test starts with alice's vault
// locked and the page open, then goes through some or all of the steps: ask for a reset, read the
// code from the server's last mail, type it, choose a new password. Results are read from the
// toasts, the page on top, the explanation label and the vault's own state. The tests that make
// the server wait for an administrator must put its mail mode back before they end.
constexpr const char* kNewPassword = "Another horse 2!";

// The helpers are the steps of a reset and build on each other: requestReset comes before
// mailedToken, as there is no code to read until the server has mailed one, and chooseNewPassword
// waits for a page that opens only after typeCodeAndEnter.
class ResetPasswordPageTest : public ProPagesTest {
protected:
    void SetUp() override
    {
        ProPagesTest::SetUp();
        index = alice->description().index();
        email = alice->description().email();
        // The page is opened on a locked vault, so a later isUnlocked tells whether the reset
        // itself opened it.
        runTask(alice->lock(nullptr));
        openProVaultResetPasswordScreen(index);
        codeField = waitFor<FreezeSafeTextFormField>(QStringLiteral("resetCodeField"));
    }
    // The address the server mails to: the user's, lower-cased.
    std::string mailedTo() const
    {
        std::string lower = email;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return lower;
    }
    // Gives the latest reset code mailed to the user, and throws std::runtime_error while there is
    // none.
    std::string mailedToken() const { return organisation->lastMail(mailedTo(), "password_reset"); }
    // The toast depends on the server's mode: "Email sent." when the code is mailed at once,
    // "Request sent to admin." when an administrator must accept first.
    void requestReset(const QString& expectedToast)
    {
        click(QStringLiteral("requestResetButton"));
        waitForToast(expectedToast);
        settle();
    }
    void typeCodeAndEnter(const QString& code)
    {
        type(codeField->lineEdit(), code);
        QTest::keyClick(codeField->lineEdit(), Qt::Key_Return);
    }
    // Waits for the page first, since it appears some time after the code is entered. The same
    // text goes into both fields.
    void chooseNewPassword()
    {
        waitFor(QStringLiteral("createMasterPasswordPage"));
        type(waitFor<QLineEdit>(QStringLiteral("masterPasswordField")), QString::fromLatin1(kNewPassword));
        type(waitFor<QLineEdit>(QStringLiteral("repeatPasswordField")), QString::fromLatin1(kNewPassword));
        click(QStringLiteral("masterPasswordSubmit"));
    }

    // Whether a log line, a report or a toast holds one of the texts.
    bool anyTraceHolds(const std::vector<std::string>& secrets)
    {
        // A copy, so that reports and toasts can be added without changing what the reporter
        // recorded. The search is by substring and finds a secret inside a longer message; hints
        // are serialised so that their values are searched too.
        std::vector<std::string> traces = (*reporter)->logs;
        for (const auto& report : (*reporter)->reports) {
            traces.push_back(report.message);
            traces.push_back(boost::json::serialize(report.hints));
        }
        for (const QString& toast : toastsShown.texts) traces.push_back(toast.toStdString());
        for (const std::string& trace : traces)
            for (const std::string& secret : secrets)
                if (trace.find(secret) != std::string::npos) return true;
        return false;
    }

    // Looks the label up at each call, as its text changes with the request. It may be called only
    // while the reset page is in the window, or findChild gives null.
    QString explanation() const { return window->findChild<QLabel*>(QStringLiteral("resetRequestExplanation"))->text(); }

    // The suite's server is shared: the mailed reset comes back whatever a test did.
    struct MailedResetAgain {
        // Being a destructor, it also runs when a failed assertion or an exception leaves the test
        // early.
        ~MailedResetAgain() { organisation->control("POST", "bank", {{"id", 1}, {"passwordReset", "mail"}}); }
    };

    std::int64_t index = 0;
    std::string email;
    FreezeSafeTextFormField* codeField = nullptr;
};

TEST_F(ResetPasswordPageTest, AnEmptyCodeIsRefusedWithoutAsking)
{
    click(QStringLiteral("verifyCodeButton"));
    EXPECT_EQ(codeField->errorText(), QStringLiteral("This field is required"));
    // A toast that must not come cannot be waited for, so a short pause gives a wrongly started
    // request time to show one.
    QTest::qWait(50);
    EXPECT_TRUE(toastsShown.texts.isEmpty());
    EXPECT_EQ(topPage(), QStringLiteral("proVaultResetPasswordPage"));
    const auto& logs = (*reporter)->logs;
    EXPECT_EQ(std::find(logs.begin(), logs.end(), "_resetMasterPassword"), logs.end()) << "no reset was tried";
}

TEST_F(ResetPasswordPageTest, TheMailedCodeAndANewPasswordOpenTheVaultPage)
{
    // The server's mode is unknown until it answers: nothing says an administrator must accept.
    EXPECT_EQ(explanation(), QStringLiteral("Once your request is sent, you will receive a reset code by email."));
    // Typed only to show that the request empties the field.
    type(codeField->lineEdit(), QStringLiteral("stale"));
    requestReset(QStringLiteral("Email sent."));
    EXPECT_TRUE(codeField->text().isEmpty()) << "a request clears the code";
    EXPECT_EQ(explanation(), QStringLiteral("A reset code was sent to you by email."));

    const std::string token = mailedToken();
    typeCodeAndEnter(QString::fromStdString(token));
    chooseNewPassword();
    waitForToast(QStringLiteral("Password saved"));
    // Checked after the success toast, so that the traces of the whole reset are covered.
    EXPECT_FALSE(anyTraceHolds({token, kNewPassword}));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    EXPECT_EQ(navigator().depth(), 2) << "the vault list, then the vault page";
    ASSERT_TRUE(currentVault().value());
    EXPECT_EQ(currentVault().value()->index, index);
    EXPECT_TRUE(alice->isUnlocked());
    EXPECT_TRUE(alice->checkPassword(kNewPassword));
    // The vault page may still be synchronising when it appears; the test ends only once that is
    // over.
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
}

TEST_F(ResetPasswordPageTest, AWrongCodeShowsTheErrorAndKeepsThePage)
{
    requestReset(QStringLiteral("Email sent."));
    typeCodeAndEnter(QStringLiteral("000000"));
    // Waits for the prefix alone and checks the full wording afterwards, so that a wrong message
    // fails with the toasts listed.
    spinUntil([&] {
        return std::any_of(toastsShown.texts.begin(), toastsShown.texts.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("Cannot verify reset token : "));
        });
    });
    settle();
    // In the user's words, not the exception's own text with its class.
    EXPECT_TRUE(toastsShown.texts.contains(QStringLiteral("Cannot verify reset token : Wrong code.")))
        << toastsShown.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(topPage(), QStringLiteral("proVaultResetPasswordPage"));
    EXPECT_FALSE(alice->isUnlocked());
}

TEST_F(ResetPasswordPageTest, NothingIsSavedWhileTheNewVaultCannotBeUploaded)
{
    requestReset(QStringLiteral("Email sent."));
    // Set after the request and before the code is typed: the mail still goes out and the new
    // password page still opens, and the failure comes only at the upload.
    addOrganisationFault({{"action", "error"}, {"endpoint", "update-vault-data"}, {"status", 500}, {"times", 0}});
    const std::string token = mailedToken();
    typeCodeAndEnter(QString::fromStdString(token));
    chooseNewPassword();
    spinUntil([&] {
        return std::any_of(toastsShown.texts.begin(), toastsShown.texts.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("Cannot verify reset token : "));
        });
    });
    settle();
    for (const QString& text : toastsShown.texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("Exception")) || text.contains(QStringLiteral("http")) ||
                     text.contains(QStringLiteral("500")))
            << "the failure's own text reached the user: " << text.toStdString();
    }
    EXPECT_FALSE(toastsShown.texts.contains(QStringLiteral("Password saved")));
    // The failing path must keep the code and the new password out of logs, reports and toasts as
    // well.
    EXPECT_FALSE(anyTraceHolds({token, kNewPassword}));
    EXPECT_NE(topPage(), QStringLiteral("vaultPage"));
    EXPECT_FALSE(currentVault().value());
}

TEST_F(ResetPasswordPageTest, ARequestWaitingForTheAdministratorSaysSo)
{
    // Declared before the mode is switched, so that no way out of the test leaves the server in
    // administrator mode.
    MailedResetAgain restore;
    organisation->control("POST", "bank", {{"id", 1}, {"passwordReset", "admin"}});
    requestReset(QStringLiteral("Request sent to admin."));
    EXPECT_EQ(topPage(), QStringLiteral("proVaultResetPasswordPage"));
    EXPECT_EQ(explanation(),
              QStringLiteral("An administrator will have to accept your request, then you will receive a reset code by email."));
}

TEST_F(ResetPasswordPageTest, OnceTheAdministratorAcceptsOnlyTheCodeMailedThenResetsThePassword)
{
    MailedResetAgain restore;
    organisation->control("POST", "bank", {{"id", 1}, {"passwordReset", "admin"}});
    requestReset(QStringLiteral("Request sent to admin."));
    EXPECT_THROW(mailedToken(), std::runtime_error) << "nothing is mailed before the administrator accepts";
    // The same made-up code is typed before and after the acceptance. The first answer is about
    // the missing authorisation, the second about the code, which shows that acceptance alone
    // changed the server's reply.
    typeCodeAndEnter(QStringLiteral("123456"));
    waitForToast(QStringLiteral("Cannot verify reset token : Your admin needs to authorize your password reset request."));
    settle();

    organisation->control("POST", "authorize-password-reset",
                          {{"email", mailedTo()}, {"deviceId", alice->description().deviceId()}});
    // The mail exists only from here on; the same call threw before the acceptance.
    const std::string token = mailedToken();
    typeCodeAndEnter(QStringLiteral("123456"));
    waitForToast(QStringLiteral("Cannot verify reset token : Wrong code."));
    settle();
    EXPECT_FALSE(alice->isUnlocked());

    // The earlier refusals do not use up the request: the mailed code still works after two failed
    // attempts.
    typeCodeAndEnter(QString::fromStdString(token));
    chooseNewPassword();
    waitForToast(QStringLiteral("Password saved"));
    EXPECT_TRUE(alice->checkPassword(kNewPassword));
    spinUntil([&] { return topPage() == QStringLiteral("vaultPage"); });
    spinUntil([] { return synchronizationState().value() != SyncState::syncing; });
}

}  // namespace
}  // namespace tessaly::testing
