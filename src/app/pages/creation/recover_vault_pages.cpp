/*
 * Drives two pages that take a transfer code: one rebuilds a personal vault under a new name, the
 * other sets a new master password on an existing vault. Each page validates its input, then
 * starts a coroutine that fills a request and hands it to a story, which reports back through the
 * callbacks stored in that request. Those callbacks ask for passwords, show notifications and move
 * the root navigator. Pages are held through QPointer there, since a page can be destroyed while a
 * coroutine is suspended.
 */
#include "app/pages/creation/recover_vault_pages.h"

#include <optional>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/creation/vault_name_rules.h"
#include "app/pages/pairing/transfer_code_input.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/vault_page.h"
#include "app/shell/navigator.h"
#include "ui/l10n/exception_messages.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "ui/widgets/inputs/form_keyboard.h"
#include "vaults/setup/vault_recovery_stories.h"

namespace tessaly {
namespace {

QLabel* recoveryText(const QString& text, const TextStyle& style)
{
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(true);
    return label;
}

// An exception may have no message of its own; the generic text then stands in, so the user still
// sees an error.
void showRecoveryException(const TessalyException& exception)
{
    TessalyNotifications::error(exceptionMessage(exception).value_or(genericErrorMessage()));
}

// The parameters are taken by value because they must live in the coroutine frame: a reference
// could dangle once the dialog suspends it. The result is nullopt both when the page is gone and
// when the dialog gives no password, so the caller cannot tell the two apart.
QCoro::Task<std::optional<std::string>> askRecoveryPassword(QPointer<QWidget> page, QString title, PasswordCheck check)
{
    if (!page) co_return std::nullopt;
    PasswordDialogOptions options;
    options.title = std::move(title);
    options.onCheckPassword = std::move(check);
    auto asking = showPasswordDialog(page, std::move(options));
    const std::optional<QString> password = co_await std::move(asking);
    if (!password) co_return std::nullopt;
    co_return password->toStdString();
}

QCoro::Task<> recoverWithCode(QPointer<RecoverVaultScreen> page, QString code, QString name)
{
    PersoVaultRecoveryRequest request;
    request.code = code.toStdString();
    request.vaultName = name.toStdString();
    request.onNameTaken = [](const std::string& taken) {
        TessalyNotifications::error(vaultNameTakenText(QString::fromStdString(taken)));
    };
    // The weak pointer is checked again inside askRecoveryPassword, so a page closed before the
    // password is needed counts as a cancelled prompt.
    request.askPassword = [page](CheckTypedPassword check) {
        return askRecoveryPassword(QPointer<QWidget>(page.data()), QCoreApplication::translate("RecoverVaultScreen", "Type your master password to continue"), std::move(check));
    };
    // A pop to the root that came after the push in onSuccess would take the vault page away
    // again, so the result depends on this callback running first.
    request.onDone = [] {
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    };
    request.onSuccess = [](const std::string& restored) {
        TessalyNotifications::success(vaultCreatedText(QString::fromStdString(restored)));
        if (Navigator* navigator = Navigator::root()) navigator->push(new VaultScreen(false, true));
    };
    request.onUserException = showRecoveryException;
    request.onError = [] { TessalyNotifications::error(genericErrorMessage()); };
    auto running = storySubmitPersoVaultRecoveryCode(std::move(request));
    co_await std::move(running);
}

QCoro::Task<> resetForgottenPassword(QPointer<ForgottenPasswordScreen> page, QString code, std::int64_t vaultIndex)
{
    PersoPasswordForgottenRequest request;
    request.code = code.toStdString();
    request.vaultIndex = vaultIndex;
    // The captured page is read only before the co_await, so the resumed body does not depend on
    // the closure still being alive. A page that has left the navigator counts as a cancelled
    // prompt, even if its widget still exists.
    request.askNewPassword = [page]() -> QCoro::Task<std::optional<std::string>> {
        Navigator* navigator = Navigator::root();
        if (!page || !navigator || !navigator->isMounted(page)) co_return std::nullopt;
        PasswordDialogOptions options;
        options.title = QCoreApplication::translate("ForgottenPasswordScreen", "New password");
        auto asking = showPasswordDialog(page, std::move(options));
        const std::optional<QString> password = co_await std::move(asking);
        if (!password) co_return std::nullopt;
        co_return password->toStdString();
    };
    // The notification is shown in any case, but the navigator moves only while this page is still
    // mounted, so a user who has gone elsewhere is not pulled back to the root.
    request.onSuccess = [page] {
        TessalyNotifications::success(QCoreApplication::translate("ForgottenPasswordScreen", "Password updated"));
        if (Navigator* navigator = Navigator::root(); page && navigator && navigator->isMounted(page)) navigator->popToRoot();
    };
    // The file opens with the new password only: the user must keep that one in mind.
    request.onPasswordInForce = [page](const TessalyException* error) {
        // The error may be null, and an exception may have no message; both cases end in the
        // generic text after the colon.
        const std::optional<QString> reason = error ? exceptionMessage(*error) : std::nullopt;
        TessalyNotifications::warning(
            QCoreApplication::translate("ForgottenPasswordScreen",
                                        "Password updated: your vault now opens with the new password only, although a step after it failed") +
            QStringLiteral(": ") + reason.value_or(genericErrorMessage()));
        if (Navigator* navigator = Navigator::root(); page && navigator && navigator->isMounted(page)) navigator->popToRoot();
    };
    // The page is not checked here, because the callbacks above may already have popped it.
    request.goToVault = [] {
        if (Navigator* navigator = Navigator::root()) navigator->push(new VaultScreen(false, true));
    };
    request.onUserException = showRecoveryException;
    request.onError = [] { TessalyNotifications::error(genericErrorMessage()); };
    auto running = storySubmitPersoPasswordForgottenCode(std::move(request));
    co_await std::move(running);
}

}  // namespace

RecoverVaultScreen::RecoverVaultScreen(QWidget* parent)
    : CreateVaultScaffold(QCoreApplication::translate("CreateVaultScreen", "Back"),
                          [this] { popPageIfTop(this); },
                          QCoreApplication::translate("CreateVaultScreen", "Finish"), parent)
{
    setObjectName(QStringLiteral("recoverVaultPage"));
    body()->addSpacing(48);
    body()->addWidget(recoveryText(QCoreApplication::translate("RecoverVaultScreen", "Recovery of saved data"), QuorvelFont::subTitle()));
    // The field gets no submit callback of its own, as Enter is handled by the FormKeyboard
    // created below.
    m_name = vaultNameFormField(QCoreApplication::translate("CreateVaultScreen", "Eg. ") + QStringLiteral("Alice"), {});
    body()->addWidget(m_name);
    body()->addWidget(recoveryText(QCoreApplication::translate("RecoverVaultScreen", "Ask one of your trusted contacts to whom you have entrusted a backup of your data to generate a recovery code for you."), QuorvelFont::bodyNormal()));
    m_code = new PhysicalDataTransferCodeInput({}, {});
    body()->addWidget(m_code);
    // The scaffold keeps its button disabled until it has a continue action, so this call is what
    // makes Finish usable.
    setContinueAction([this] { submit(); });
    // Enter goes from the name to the code, and continues once both are filled in.
    new FormKeyboard(this, true, [this] { submit(); });
    m_name->lineEdit()->setFocus();
}

void RecoverVaultScreen::submit()
{
    // The name is validated into a variable first so that both fields are checked on each attempt.
    // In a single short-circuit test, an empty name would keep a wrong code from being reported
    // until the next press.
    const bool nameValid = m_name->validate();
    if (!m_code->validate() || !nameValid) return;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The outcome reaches the user through the request's callbacks.
    recoverWithCode(this, m_code->code(), m_name->text());
}

ForgottenPasswordScreen::ForgottenPasswordScreen(std::int64_t vaultIndex, QWidget* parent)
    : QWidget(parent), m_vaultIndex(vaultIndex)
{
    setObjectName(QStringLiteral("forgottenPasswordPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(QCoreApplication::translate("ForgottenPasswordScreen", "Forgotten password"), [this] {
        // Popping only when this page is on top keeps the action from closing another page that
        // covers it.
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->maybePop();
    }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 128);
    column->setSpacing(16);
    column->addWidget(recoveryText(QCoreApplication::translate("ForgottenPasswordScreen", "If you have setup a forgotten password with one of your trusted contacts, you must ask them to generate a code for you to type/scan here."), QuorvelFont::bodyNormal()));
    // The callback ignores its argument and goes through the same method as the Validate button,
    // so both routes validate the code and read it from the input.
    m_code = new PhysicalDataTransferCodeInput({}, [this](const QString&) { onValidatePressed(); });
    column->addWidget(m_code);
    auto* validate = new FilledPurpleButton([this] { onValidatePressed(); }, QCoreApplication::translate("CreateVaultScreen", "Validate"));
    validate->setObjectName(QStringLiteral("forgottenPasswordValidate"));
    validate->setAccessibleName(validate->text());
    column->addWidget(validate);
    column->addStretch(1);
    QScrollArea* scroll = verticalScrollArea(content);
    capContentWidth(scroll, 48);
    outer->addWidget(scroll, 1);
    m_code->field()->lineEdit()->setFocus();
}

void ForgottenPasswordScreen::onValidatePressed()
{
    if (!m_code->validate()) return;
    // The vault index was set when the page was built, so the reset applies to that vault whatever
    // is selected elsewhere by now.
    resetForgottenPassword(this, m_code->code(), m_vaultIndex);
}

}  // namespace tessaly
