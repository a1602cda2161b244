/*
 * Connects the link stories to the screens. Three install functions fill the stories' callback
 * slots with lambdas that show a toast, ask a question in a dialog or open a page, and answers
 * travel back to the waiting story as coroutine results. Five page openings go through the table
 * returned by appLinkPages(), which the lambdas read at the moment they run, so an entry replaced
 * later still takes effect. useAppLinks() sets the order: connector callbacks at once, then, on a
 * later turn of the event loop, the contact, professional set-up and one-time-password callbacks,
 * and last the reading of links.
 */
#include "app/pages/links/app_links_hub.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <qcorotimer.h>
#include <QVBoxLayout>

#include "app/pages/accounts/internet_account_pages.h"
#include "app/pages/connectors/connector_account_pages.h"
#include "app/pages/contacts/new_contact_pages.h"
#include "app/pages/pro_setup/pro_setup_pages.h"
#include "app/pages/vault_chooser/choose_vault_to_unlock.h"
#include "app/pages/unlock/select_vault_to_unlock.h"
#include "app/pages/vault_list/vault_list_page.h"
#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "core/error_reporter_interface.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "stories/connectors/connector_stories.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/links/tessaly_app_links.h"
#include "ui/l10n/exception_messages.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/setup/pro_setup_story.h"

namespace tessaly {
namespace {

// Looks the text up when called, so a message built inside a callback is in the language loaded at
// that moment. The context "AppLinks" has to match the one in the QT_TRANSLATE_NOOP marks, which
// only make the text known to the translation tools and return it unchanged.
QString linkText(const char* text) { return QCoreApplication::translate("AppLinks", text); }

// Null until a root navigator exists. It is asked again on each call rather than stored, so a
// dialog gets the window of the navigator present when it opens.
QWidget* navigatorContext()
{
    Navigator* navigator = Navigator::root();
    return navigator ? navigator->window() : nullptr;
}

// The vault chooser page: the vault it reports (unlocked and current), or none when the user
// leaves it. A chosen vault is reported just after the page leaves, hence the two hops before
// "left without a choice" counts.
QCoro::Task<ChosenVault> chooseVaultOnChooserPage(QString message, bool personalOnly)
{
    // The meeting point of the chooser's callbacks and the loop that waits for them. With resolved
    // true and no index in vault, the user left without choosing.
    struct Choice {
        bool resolved = false;
        ChosenVault vault;
    };
    // Shared, because the page's callbacks and the timers hold it as well: a timer may still fire
    // after the waiting loop has returned its answer.
    auto choice = std::make_shared<Choice>();
    // Started here and not awaited, so it runs beside the loop below. What it needs comes in as
    // parameters, which are kept in the coroutine's frame; captures would live in the lambda
    // object, which is gone at the end of this statement while the coroutine is still suspended.
    [](std::shared_ptr<Choice> choice, QString message, bool personalOnly) -> QCoro::Task<> {
        auto showing = showChooseVaultToUnlockPage(
            navigatorContext(), [choice] { choice->resolved = true; },
            [choice](std::int64_t index, bool isPro) {
                // The vault is stored before the flag is raised, since the flag is what lets the
                // loop read it.
                choice->vault = ChosenVault{index, isPro};
                choice->resolved = true;
            },
            personalOnly, std::move(message));
        co_await std::move(showing);
        // Only raises the flag and leaves vault alone. If a choice arrived during the two turns,
        // it is kept; if none did, the answer has no index.
        QTimer::singleShot(0, [choice] { QTimer::singleShot(0, [choice] { choice->resolved = true; }); });
    }(choice, std::move(message), personalOnly);
    // Looks at the flag every 20 ms. The sleep suspends the coroutine instead of blocking, so the
    // event loop goes on serving the page and the timers that raise the flag.
    while (!choice->resolved) {
        auto waiting = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(waiting);
    }
    co_return choice->vault;
}

// A link's new account: the creation page with the key, its issuer as the title and its login.
void openAccountCreationWithKey(TotpInitialData data)
{
    // A link without a login gives an empty login field. The strings are moved out of data, which
    // this function owns as a by-value parameter.
    openInternetAccountCreation(std::nullopt,
                                AccountCreationPrefill{std::move(data.issuer), data.login.value_or(""), std::move(data.totp)});
}

// Opening the page is an ordinary call; the coroutine form is there to fit the openNewContact
// entry, and the task is complete as soon as the call returns.
QCoro::Task<> openNewContactNamePage(TrustedContactData data)
{
    openNewContactSetName(data);
    co_return;
}

QCoro::Task<std::optional<std::string>> askConnectorTitle(std::optional<std::string> host)
{
    auto asking = showRequestConnectorAccountTitlePage(navigatorContext(), std::move(host));
    co_return co_await std::move(asking);
}

// Asks a question with Cancel and OK over the navigator's window and hands back the dialog's
// answer, which the one-time-password callbacks return to their story.
QCoro::Task<bool> confirm(QString message)
{
    // Named, not temporaries: GCC 12 destroys a temporary aggregate of a co_await expression twice.
    DialogLabel cancel{dialogButtonText(linkText(QT_TRANSLATE_NOOP("AppLinks", "Cancel")))};
    DialogLabel ok{dialogButtonText(linkText(QT_TRANSLATE_NOOP("AppLinks", "OK")))};
    auto dialog = showConfirmationDialog(navigatorContext(), std::move(cancel), std::move(message), std::move(ok));
    co_return co_await std::move(dialog);
}

// Reads the bytes as UTF-8. The error texts passed through here are appended untranslated to a
// translated opening.
QString linesOf(const std::string& text) { return QString::fromStdString(text); }

// The password an import gave the partner's account, when the vault could not store it: the
// only copy left, shown to be copied (as a secret) or stored again.
QCoro::Task<bool> showUnstoredImportedPassword(std::string userId, std::shared_ptr<const SecretText> password)
{
    auto* dialog = new AlertDialog(navigatorContext(), false);
    dialog->setObjectName(QStringLiteral("unstoredImportedPasswordDialog"));
    dialog->setTitle(linkText(QT_TRANSLATE_NOOP("AppLinks", "Account not saved")));
    // One literal: the translation check reads each marked text whole from its line.
    const char* explanation = QT_TRANSLATE_NOOP("AppLinks", "The partner has already given the account %1 this new password, but your vault could not save it. Copy it and keep it safe, or try again: it is kept nowhere else.");
    // The account id is put in after translation, so each translation has to keep the %1 mark.
    QLabel* message = plainLabel(linkText(explanation).arg(QString::fromStdString(userId)), QuorvelFont::bodyNormal());
    message->setObjectName(QStringLiteral("dialogMessage"));
    message->setWordWrap(true);
    dialog->content()->addWidget(message);
    const QString shownPassword = QString::fromStdString(password->text());
    QLabel* shown = plainLabel(shownPassword, QuorvelFont::bodyNormal());
    shown->setObjectName(QStringLiteral("importedPassword"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog->content()->addWidget(shown);
    dialog->addAction(dialogButtonText(linkText(QT_TRANSLATE_NOOP("AppLinks", "Close"))), [dialog] { dialog->done(0); },
                      QStringLiteral("closeButton"));
    auto* copy = new ClipboardButton(shownPassword, linkText(QT_TRANSLATE_NOOP("AppLinks", "Password")), true);
    copy->setObjectName(QStringLiteral("copyPasswordButton"));
    dialog->addActionWidget(copy);
    dialog->addAction(dialogButtonText(linkText(QT_TRANSLATE_NOOP("AppLinks", "Retry"))), [dialog] { dialog->done(1); },
                      QStringLiteral("retryButton"));
    // Only Retry ends the dialog with 1, which returns true and asks for another attempt at
    // storing. Close ends it with 0, and any other result also counts as false.
    co_return co_await execDialog(dialog) == 1;
}

void installConnectorCallbacks()
{
    // Turns the chooser's answer into the pair this story expects. Without an index the second
    // value is false, whatever the chooser reported.
    ConnectorStories::onRequestChooseVault = []() -> QCoro::Task<std::pair<std::optional<std::int64_t>, bool>> {
        auto choosing = appLinkPages().chooseVault(
            linkText(QT_TRANSLATE_NOOP("AppLinks", "Choose the vault associated with this connection / in which to import this connection.")), false);
        const ChosenVault chosen = co_await std::move(choosing);
        if (!chosen.index) co_return std::pair<std::optional<std::int64_t>, bool>{std::nullopt, false};
        co_return std::pair<std::optional<std::int64_t>, bool>{chosen.index, chosen.isPro};
    };
    ConnectorStories::onNotAPartnerError = [] {
        TessalyNotifications::info(linkText(QT_TRANSLATE_NOOP("AppLinks", "This url does not belongs to one of Tessaly registered partners.")));
    };
    // Not a coroutine itself: it passes on the page's task, which the story then awaits.
    ConnectorStories::onRequestAccountNameForAutoImport = [](std::optional<std::string> host) {
        return appLinkPages().askConnectorAccountTitle(std::move(host));
    };
    ConnectorStories::onImportDataError = [](const std::string& error) {
        TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "Cannot import data : ")) + linesOf(error));
    };
    ConnectorStories::onAccountCreationError = [](const std::string& error) {
        TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "Cannot create account with imported data : ")) + linesOf(error));
    };
    ConnectorStories::onImportedPasswordNotStored = [](std::string userId, std::shared_ptr<const SecretText> password) {
        return showUnstoredImportedPassword(std::move(userId), std::move(password));
    };
    ConnectorStories::onAccountCreationSuccess = [](const std::string& title) {
        TessalyNotifications::success(linkText(QT_TRANSLATE_NOOP("AppLinks", "Account %1 imported")).arg(QString::fromStdString(title)));
    };
    ConnectorStories::onGoToCreateConnectorAccount = [](const std::string& url, const std::string& buttonId,
                                                        const std::vector<ButtonFieldDeclaration>& fields) {
        // Without a navigator there is nowhere to put the page, so the request is dropped.
        if (!Navigator::root()) return;
        appLinkPages().openConnectorAccountCreation(url, buttonId, fields);
    };
    ConnectorStories::onConnectError = [](const std::string& error) {
        TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "Cannot connect: ")) + linesOf(error));
    };
    ConnectorStories::onLinkStoryError = [](const TessalyException* error) {
        // Both a null error and an exception that has no message of its own end in the generic
        // text.
        const std::optional<QString> message = error ? exceptionMessage(*error) : std::nullopt;
        TessalyNotifications::error(message ? *message : genericErrorMessage());
    };
}

void installContactCallbacks()
{
    // A reference to the hooks the story reads; filling a copy would leave the story without them.
    ContactProtocolHooks& hooks = contactProtocolHooks();
    hooks.requestChooseVaultToUnlock = []() -> QCoro::Task<std::optional<std::int64_t>> {
        auto choosing =
            appLinkPages().chooseVault(linkText(QT_TRANSLATE_NOOP("AppLinks", "Choose the vault in which to add this contact.")), true);
        const ChosenVault chosen = co_await std::move(choosing);
        // Only the index goes back: the chooser was opened for personal vaults only, so the
        // professional flag adds nothing.
        co_return chosen.index;
    };
    hooks.onSuccess = [](const TrustedContactData& data) {
        // The naming page runs on by itself; the story does not wait for it.
        appLinkPages().openNewContact(data);
    };
    hooks.onBadFormat = [] { TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "Invalid format"))); };
    hooks.onSelfInvitationError = [] {
        TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "You cannot be a trusted contact for yourself.")));
    };
    hooks.onInvitationRevokedError = [] { TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "This invitation has been cancelled."))); };
    hooks.onBadCodeError = [] { TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "Invalid code"))); };
}

void installTotpCallbacks()
{
    TotpLinkCallbacks& callbacks = TotpLinkStory::callbacks();
    callbacks.requestChooseVault = [] {
        return appLinkPages().chooseVault(linkText(QT_TRANSLATE_NOOP("AppLinks", "Choose the vault in which to add this TOTP code.")), false);
    };
    callbacks.onRequestConfirmationToEditAnExistingAccount = [](std::string matchList) {
        return confirm(totpSeveralAccountsMessage(QString::fromStdString(matchList)));
    };
    // The picker takes accounts by value, so each shared state is copied into a list first; the
    // pointers must not be null. The result is empty when the picker returns no account.
    callbacks.onRequestToPickAnAccount =
        [](std::vector<std::shared_ptr<const InternetAccountState>> matches) -> QCoro::Task<std::optional<std::string>> {
        std::vector<InternetAccountState> accounts;
        for (const auto& match : matches) accounts.push_back(*match);
        auto picking = showInternetAccountPicker(navigatorContext(), std::move(accounts));
        co_return co_await std::move(picking);
    };
    callbacks.requestConfirmationToEditAccount = [](std::string name, std::string login) -> QCoro::Task<bool> {
        // With no navigator to ask over, the answer is no, and the existing account is not touched
        // on an unconfirmed match.
        if (!Navigator::root()) co_return false;
        auto asking = confirm(totpOneAccountMessage(QString::fromStdString(name), QString::fromStdString(login)));
        co_return co_await std::move(asking);
    };
    callbacks.requestConfirmationToCreateAccount = []() -> QCoro::Task<bool> {
        // As for editing: no navigator means no confirmation, hence no new account.
        if (!Navigator::root()) co_return false;
        auto asking = confirm(linkText(QT_TRANSLATE_NOOP("AppLinks", "Do you want to create a new account for this TOTP key?")));
        co_return co_await std::move(asking);
    };
    callbacks.onStartInternetAccountCreation = [](TotpInitialData data) {
        appLinkPages().openInternetAccountCreation(std::move(data));
    };
    callbacks.onAccountEdited = [](std::string) { TessalyNotifications::success(linkText(QT_TRANSLATE_NOOP("AppLinks", "Account edited"))); };
    callbacks.onAccountUpdateError = [] { TessalyNotifications::error(linkText(QT_TRANSLATE_NOOP("AppLinks", "Data update error: "))); };
}

}  // namespace

// The table is built on the first call and returned by reference, so assigning to an entry changes
// what later links open.
AppLinkPages& appLinkPages()
{
    // Designated initializers must follow the order in which AppLinkPages declares its members; a
    // new entry goes at the same place in both.
    static AppLinkPages pages{
        .chooseVault = chooseVaultOnChooserPage,
        .openNewContact = openNewContactNamePage,
        .askConnectorAccountTitle = askConnectorTitle,
        .openConnectorAccountCreation = openConnectorAccountCreation,
        .openInternetAccountCreation = openAccountCreationWithKey,
    };
    return pages;
}

// Three paragraphs separated by blank lines: the finding, the caller's account list as it stands,
// and the question.
QString totpSeveralAccountsMessage(const QString& accountList)
{
    return linkText(QT_TRANSLATE_NOOP("AppLinks", "We found some existing accounts which matches some information provided in the link :")) +
           QStringLiteral("\n\n") + accountList + QStringLiteral("\n\n") +
           linkText(QT_TRANSLATE_NOOP("AppLinks", "Do you want to add this TOTP key to an existing account?"));
}

// For the name "Mail" and the login "ann", the middle paragraph is "Account name : Mail" and, on
// the next line, "Login : ann". Each label is translated by itself; the name and login are added
// unchanged.
QString totpOneAccountMessage(const QString& name, const QString& login)
{
    return linkText(QT_TRANSLATE_NOOP("AppLinks", "We found an existing account which matches some information provided in the link :")) +
           QStringLiteral("\n\n") + linkText(QT_TRANSLATE_NOOP("AppLinks", "Account name : ")) + name + QLatin1Char('\n') + linkText(QT_TRANSLATE_NOOP("AppLinks", "Login : ")) +
           login + QStringLiteral("\n\n") + linkText(QT_TRANSLATE_NOOP("AppLinks", "Do you want to add this TOTP key to this account?"));
}

void useAppLinks(MainWindow* window)
{
    // The pairing link's page comes with the vault pages (installVaultPages), installed just before.
    installConnectorCallbacks();
    // After the first frame: a link that launched the app opens its page over a drawn window.
    QTimer::singleShot(0, window, [] {
        // Runs with the window as the timer's context, so nothing here happens if the window is
        // destroyed first.
        installContactCallbacks();
        ProSetupStory::onLinkParseSuccess = [](std::string serverUrl) {
            // Looked up when a set-up link has been parsed, not when the callback is installed;
            // without a navigator the link opens nothing.
            if (Navigator* navigator = Navigator::root()) {
                navigator->push(new CreateProVaultScreen(QString::fromStdString(serverUrl)));
            }
        };
        // Has to stay before the reading of links starts, as a link that launched the app may need
        // these callbacks straight away.
        installTotpCallbacks();
        // Runs on by itself; its failures are reported.
        TessalyAppLinks::storyReadInitialAppLinkAndListen();
    });
}

}  // namespace tessaly
