/*
 * Takes the user from an organisation's setup URL to a device authorised for its professional
 * vault. The URL screen has the server verified, and the configuration that comes back chooses
 * between the SSO page and the email page. A submitted email leads to the code screen, or straight
 * home if the device is already authorised. Every screen here clears its error label and then
 * starts a coroutine that runs a story with callbacks. Those coroutines hold QPointers to widgets
 * and copies of values, because an answer may arrive after the screen has been closed.
 */
#include "app/pages/pro_setup/pro_setup_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "app/pages/pro_setup/pro_vault_sso_page.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "model/exceptions/auth_exceptions.h"
#include "state/vaults/initial_pro_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/validators/validators.h"
#include "ui/l10n/exception_messages.h"
#include "ui/l10n/language.h"
#include "ui/theme/assets.h"
#include "ui/l10n/shared_texts.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/setup/pro_vault_creation_stories.h"

namespace tessaly {
namespace {

// Looks a text up in the "ProSetup" translation context. Qt's extraction tool can't follow a text
// passed as a variable, so literals are wrapped in QT_TRANSLATE_NOOP where they are used; one
// without it would not reach the translation files.
QString setupText(const char* text) { return QCoreApplication::translate("ProSetup", text); }

// A one-line enrolment field without spelling help; Enter submits the page.
FreezeSafeTextFormField* enrolmentField(FreezeSafeTextFormField::Options options, const char* name,
                                        std::function<void()> submit)
{
    // Replaces any onSubmitted set by the caller. The text handed over by the field is ignored,
    // since the screens read it from the field themselves. With the name "proEmail", the field
    // below becomes "proEmailFormField" and its inner line edit "proEmailField".
    options.onSubmitted = [submit = std::move(submit)](const QString&) { submit(); };
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(QStringLiteral("%1FormField").arg(QLatin1String(name)));
    field->lineEdit()->setObjectName(QStringLiteral("%1Field").arg(QLatin1String(name)));
    field->lineEdit()->setAccessibleName(options.label);
    return field;
}

void popEnrolmentToHome()
{
    if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
}

void pushPage(QWidget* page)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(page);
}

// Every way an enrolment ends with an authorised device: the vault list opens that vault.
void finishWithAuthorisedVault(std::int64_t vaultIndex)
{
    // The index is stored before the pop, so it is already in place when the vault list comes back
    // into view.
    setInitialProVaultIndex(vaultIndex);
    popEnrolmentToHome();
}

QString userMessage(const TessalyException& error)
{
    // Some exceptions have no message of their own; they get the generic one, so the user never
    // faces an empty error.
    const std::optional<QString> message = exceptionMessage(error);
    return message ? *message : genericErrorMessage();
}

QCoro::Task<> verifyOrganisation(QPointer<CreateProVaultScreen> page, QPointer<QLabel> error, QString text)
{
    // Holds the label through a QPointer. Once the page has been destroyed the pointer is null and
    // setEnrolmentError() returns at once, so a late failure has no effect.
    const auto show = [error](const QString& message) { setEnrolmentError(error, message); };
    ProVaultCreationCallbacks callbacks;
    callbacks.onServerNotFound = [show](const ProServerNotFoundException& notFound) { show(userMessage(notFound)); };
    callbacks.onOtherError = [show] {
        show(setupText(QT_TRANSLATE_NOOP("ProSetup", "An error occured. Are you sure this is the URL of a Tessaly PRO server?")));
    };
    callbacks.onDnsFailure = [show] { show(setupText(QT_TRANSLATE_NOOP("ProSetup", "This URL cannot be resolved (failed DNS lookup)."))); };
    callbacks.onMissingPreconfig = [show] {
        show(setupText(QT_TRANSLATE_NOOP("ProSetup", "An error occured. Are you sure this is the URL of a Tessaly PRO server?")));
    };
    callbacks.onConfigReady = [page, error](ProVaultConfig config, std::string url) {
        // Without this test, a configuration arriving after the user has gone back would push the
        // next enrolment page on top of whatever is now on screen.
        if (!page) return;
        setEnrolmentError(error, std::nullopt);
        pushProSetupNextPage(config, QString::fromStdString(url));
    };
    callbacks.loaderText = verifyingLoaderText;
    callbacks.onNotRegistered = [show] { show(notRegisteredMessage()); };
    // The task gets a name before it is awaited, so the co_await expression doesn't build it, or
    // the arguments converted for it, as temporaries.
    auto verifying = storyCreateProVaultWithUrl(text.toStdString(), std::move(callbacks));
    co_await std::move(verifying);
}

// Registers the email and goes where the answer leads: the code screen, the code screen with the
// administrator's wording, or home with the vault set to open. Failures stay on the email page, in
// its label.
QCoro::Task<> requestAccess(QPointer<QLabel> error, ProVaultConfig config, QString email, QString serverUrl)
{
    ProSetupCallbacks callbacks;
    callbacks.onUnexpectedError = [error] { setEnrolmentError(error, genericErrorMessage()); };
    callbacks.onUserError = [error](const TessalyException& failure) { setEnrolmentError(error, userMessage(failure)); };
    callbacks.onConfirmationNeeded = [error](std::int64_t vaultIndex) {
        // The label also tells whether the page still exists, since it is destroyed with it. A
        // late answer then pushes no code screen.
        if (error) pushPage(new EmailConfirmationScreen(vaultIndex));
    };
    callbacks.onAdministratorApprovalNeeded = [error](std::int64_t vaultIndex) {
        if (error) pushPage(new EmailConfirmationScreen(vaultIndex, true));
    };
    callbacks.onAuthorized = [](std::int64_t vaultIndex) { finishWithAuthorisedVault(vaultIndex); };
    auto requesting = ProSetupStory::proSetupSubmitEmail(std::move(config), email.toStdString(), std::move(callbacks),
                                                         serverUrl.toStdString());
    co_await std::move(requesting);
}

QCoro::Task<> validateCode(QPointer<QLabel> error, QString code, std::int64_t vaultIndex)
{
    ProSetupCallbacks callbacks;
    // A toast, while a user error goes to the label beside the field. It captures nothing, so it
    // appears even when the code screen is gone.
    callbacks.onUnexpectedError = [] { TessalyNotifications::error(genericErrorMessage()); };
    callbacks.onDeviceRevoked = [](const TessalyException& revoked) {
        // Shown as a toast because the next call closes this screen, and a message in its label
        // would vanish with it.
        TessalyNotifications::error(userMessage(revoked));
        popEnrolmentToHome();
    };
    callbacks.onSuccess = [] { popEnrolmentToHome(); };
    callbacks.onUserError = [error](const TessalyException& failure) { setEnrolmentError(error, userMessage(failure)); };
    auto validating = ProSetupStory::onValidateEmail(std::move(callbacks), code.toStdString(), vaultIndex);
    co_await std::move(validating);
}

QCoro::Task<> resendEmail(QPointer<QLabel> error, QPointer<FreezeSafeTextFormField> code, std::int64_t vaultIndex)
{
    ProSetupCallbacks callbacks;
    callbacks.onUnexpectedError = [error] { setEnrolmentError(error, genericErrorMessage()); };
    callbacks.onUserError = [error](const TessalyException& failure) { setEnrolmentError(error, userMessage(failure)); };
    // A new email makes the typed code pointless, so the field is emptied and focused for the next
    // one, and an old error is hidden. The label and the field may both be gone by now and are
    // guarded separately; the toast appears in any case.
    callbacks.onSuccess = [error, code] {
        setEnrolmentError(error, std::nullopt);
        if (code) {
            code->setText(QString());
            code->lineEdit()->setFocus();
        }
        TessalyNotifications::success(setupText(QT_TRANSLATE_NOOP("ProSetup", "Email sent")));
    };
    auto resending = ProSetupStory::onResendEmail(std::move(callbacks), vaultIndex);
    co_await std::move(resending);
}

std::optional<ProVaultPublicDescription> proVaultWithIndex(std::int64_t index)
{
    // Vaults of other kinds are skipped, and an index that isn't in the list gives nullopt. The
    // description is returned by value, so the caller's copy stays valid if the list changes.
    for (const VaultPublicDescription& vault : vaultListOrchestrator().value()) {
        const auto* pro = std::get_if<ProVaultPublicDescription>(&vault);
        if (pro && pro->index() == index) return *pro;
    }
    return std::nullopt;
}

}  // namespace

QLabel* enrolmentText(const QString& text, const TextStyle& style)
{
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(true);
    return label;
}

std::optional<QString> proSetupUrlValidator(const QString& text)
{
    if (text.isEmpty()) return setupText(QT_TRANSLATE_NOOP("ProSetup", "This field is required"));
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() || !url.scheme().contains(QStringLiteral("http"))) {
        return setupText(QT_TRANSLATE_NOOP("ProSetup", "Invalid url"));
    }
    // The server address is extracted from the setup link and has to pass the server move rule as
    // well. Both refusals show the same message.
    if (!isAcceptableProServerMove(ProSetupStory::extractServerUrlFromSetupUrl(text.toStdString()))) {
        return setupText(QT_TRANSLATE_NOOP("ProSetup", "Invalid url"));
    }
    return std::nullopt;
}

// Takes and returns std::string, unlike the other text helpers, because it is handed to the
// creation story as its loaderText callback.
std::string verifyingLoaderText(const std::string& bankName)
{
    return proSetupBankVerification(QString::fromStdString(bankName)).toStdString();
}

QString notRegisteredMessage()
{
    return setupText(QT_TRANSLATE_NOOP("ProSetup", "This URL is not registered with Tessaly and is therefore not authorized."));
}

void pushProSetupNextPage(const ProVaultConfig& config, const QString& serverUrl)
{
    // An absent SSO list and an empty one mean the same: there is nothing to choose, so the user
    // goes directly to the email page.
    if (config.ssoConfigs && !config.ssoConfigs->empty()) {
        pushPage(new ProVaultSsoOrMailConfigScreen(config, serverUrl));
    } else {
        pushPage(new ProVaultEmailSetupScreen(config, serverUrl));
    }
}

QLabel* enrolmentErrorLabel()
{
    QLabel* label = plainLabel(QString(), QuorvelFont::bodyNormal());
    label->setObjectName(QStringLiteral("enrolmentError"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    // Hidden from the start, so it takes no room in the layout until setEnrolmentError() gives it
    // a text.
    label->hide();
    return label;
}

// Shows the text, or clears and hides the label on nullopt. A null label is allowed, because the
// coroutines pass QPointers whose widget may be gone. The accessible name is set along with the
// text, so assistive tools read the current message.
void setEnrolmentError(QLabel* label, const std::optional<QString>& text)
{
    if (!label) return;
    label->setText(text.value_or(QString()));
    label->setAccessibleName(label->text());
    label->setVisible(text.has_value());
}

CreateProVaultScreen::CreateProVaultScreen(const QString& setupUrl, QWidget* parent)
    : CreateVaultScaffold(setupText(QT_TRANSLATE_NOOP("ProSetup", "Back")), [this] { popPageIfTop(this); }, setupText(QT_TRANSLATE_NOOP("ProSetup", "Continue")), parent)
{
    setObjectName(QStringLiteral("createProVaultPage"));
    body()->addSpacing(48);
    body()->addWidget(enrolmentText(setupText(QT_TRANSLATE_NOOP("ProSetup", "Scan or type your PRO setup URL:")), QuorvelFont::bodyMedium()));
    FreezeSafeTextFormField::Options options;
    options.label = setupText(QT_TRANSLATE_NOOP("ProSetup", "PRO setup URL"));
    options.hint = QStringLiteral("https://%1/pro-setup?url=...").arg(QString::fromStdString(productWebHost()));
    options.keyboardType = Qt::ImhUrlCharactersOnly;
    options.validator = proSetupUrlValidator;
    // Enter in the field and the Continue button both end in submit(), so neither way skips the
    // validation.
    m_url = enrolmentField(options, "proSetupUrl", [this] { submit(); });
    // A URL given by the caller only fills the field. Nothing is sent until the user continues.
    m_url->setText(setupUrl);
    body()->addWidget(m_url);
    m_error = enrolmentErrorLabel();
    body()->addWidget(m_error);
    setContinueAction([this] { submit(); });
    m_url->lineEdit()->setFocus();
}

QString CreateProVaultScreen::urlText() const { return m_url->text(); }
// isVisible() is also false while the screen itself isn't shown, so an error is reported only when
// the user can see it.
QString CreateProVaultScreen::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

void CreateProVaultScreen::submit()
{
    // The previous server error goes first, so it can't stand beside a new validation message.
    // onContinuePressed() runs only after proSetupUrlValidator() has accepted the text and doesn't
    // check it again.
    setEnrolmentError(m_error, std::nullopt);
    if (m_url->validate()) onContinuePressed();
}

// The returned task is dropped on purpose of the flow: a QCoro task starts at once and runs on
// without its handle. It may therefore outlive this screen, which is why the screen and its label
// are passed as QPointers and the text by value.
void CreateProVaultScreen::onContinuePressed() { verifyOrganisation(this, m_error, m_url->text()); }

ProVaultEmailSetupScreen::ProVaultEmailSetupScreen(ProVaultConfig config, QString serverUrl, QWidget* parent)
    : CreateVaultScaffold(setupText(QT_TRANSLATE_NOOP("ProSetup", "Back")), [this] { popPageIfTop(this); }, setupText(QT_TRANSLATE_NOOP("ProSetup", "Continue")), parent),
      m_config(std::move(config)), m_serverUrl(std::move(serverUrl))
{
    setObjectName(QStringLiteral("proVaultEmailSetupPage"));
    auto* logo = new QLabel;
    logo->setPixmap(Assets::logo.svg(160, 40, std::nullopt, devicePixelRatioF()));
    body()->addWidget(logo, 0, Qt::AlignLeft);
    body()->addWidget(enrolmentText(setupText(QT_TRANSLATE_NOOP("ProSetup", "PRO vault setup")), QuorvelFont::subTitle()));
    QLabel* organisation = enrolmentText(QString::fromStdString(m_config.bankName), QuorvelFont::bodyExtraBold());
    organisation->setObjectName(QStringLiteral("organisationName"));
    body()->addWidget(organisation);
    FreezeSafeTextFormField::Options options;
    options.label = setupText(QT_TRANSLATE_NOOP("ProSetup", "Type your pro email"));
    options.hint = QStringLiteral("jane.doe@company.com");
    options.keyboardType = Qt::ImhEmailCharactersOnly;
    options.validator = [](const QString& text) -> std::optional<QString> {
        // The shared validator works on standard strings and a locale name. The locale is read at
        // each validation, so the message follows the current language. `typed` needs a name of
        // its own because the string_view only refers to it.
        const std::string typed = text.toStdString();
        const std::optional<std::string> error =
            useEmailValidator(Language::localeName().toStdString())(std::string_view(typed));
        if (!error) return std::nullopt;
        return QString::fromStdString(*error);
    };
    m_email = enrolmentField(options, "proEmail", [this] { submit(); });
    body()->addWidget(m_email);
    body()->addWidget(enrolmentText(setupText(QT_TRANSLATE_NOOP("ProSetup", "An e-mail will be sent to this address to confirm this device activation.")),
                              QuorvelFont::bodyNormal()));
    m_error = enrolmentErrorLabel();
    body()->addWidget(m_error);
    setContinueAction([this] { submit(); });
    m_email->lineEdit()->setFocus();
}

void ProVaultEmailSetupScreen::submit()
{
    setEnrolmentError(m_error, std::nullopt);
    if (m_email->validate()) onContinuePressed();
}

// The configuration, the address and the server URL are copied into the coroutine, so the request
// doesn't depend on this screen staying open.
void ProVaultEmailSetupScreen::onContinuePressed() { requestAccess(m_error, m_config, m_email->text(), m_serverUrl); }

EmailConfirmationScreen::EmailConfirmationScreen(std::int64_t vaultIndex, bool awaitingAdministrator, QWidget* parent)
    : QWidget(parent), m_vaultIndex(vaultIndex), m_awaitingAdministrator(awaitingAdministrator),
      m_vaults(this, [this] { rebuild(); })
{
    setObjectName(QStringLiteral("emailConfirmationPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageAppBar(setupText(QT_TRANSLATE_NOOP("ProSetup", "Email verification")), [this] { popPageIfTop(this); }));
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 24, 24, 24);
    QScrollArea* scroll = verticalScrollArea(content);
    // 48 is the sum of the body's side margins, 24 + 24.
    capContentWidth(scroll, 48);
    layout->addWidget(scroll, 1);
    m_organisation = enrolmentText(QString(), QuorvelFont::bodyNormal());
    m_organisation->setObjectName(QStringLiteral("organisationName"));
    body->addWidget(m_organisation);
    m_email = enrolmentText(QString(), QuorvelFont::bodyExtraBold());
    m_email->setObjectName(QStringLiteral("vaultEmail"));
    body->addWidget(m_email);
    m_prompt = enrolmentText(QString(), QuorvelFont::bodyNormal());
    m_prompt->setObjectName(QStringLiteral("emailConfirmationPrompt"));
    m_prompt->setAlignment(Qt::AlignLeft);
    body->addWidget(m_prompt);
    FreezeSafeTextFormField::Options options;
    options.label = setupText(QT_TRANSLATE_NOOP("ProSetup", "Verification code"));
    // The organisation server mails six digits.
    options.hint = QStringLiteral("xxxxxx");
    options.autocorrect = false;
    options.suggestions = false;
    options.personalisedLearning = false;
    m_code = enrolmentField(options, "verificationCode", [this] { submit(); });
    body->addWidget(m_code);
    m_error = enrolmentErrorLabel();
    body->addWidget(m_error);
    auto* validate = new ElevatedButton([this] { submit(); }, setupText(QT_TRANSLATE_NOOP("ProSetup", "Validate")));
    validate->setObjectName(QStringLiteral("validateCodeButton"));
    body->addWidget(validate);
    body->addStretch(1);
    auto* resend = new OutlinedButton([this] { onResendEmailPressed(); }, setupText(QT_TRANSLATE_NOOP("ProSetup", "Send me another email")));
    resend->setObjectName(QStringLiteral("resendEmailButton"));
    body->addWidget(resend);
    // Runs only now because it writes to the three labels created empty above. It also makes the
    // first subscription to the vault list; later changes call it again.
    rebuild();
    m_code->lineEdit()->setFocus();
}

void EmailConfirmationScreen::rebuild()
{
    m_vaults.clear();
    // Subscribing comes before the early return below. If the vault isn't in the list yet, the
    // labels keep their texts, and the next change of the list runs this again and fills them.
    m_vaults.subscriber().listen(vaultListOrchestrator());
    const std::optional<ProVaultPublicDescription> vault = proVaultWithIndex(m_vaultIndex);
    if (!vault) return;
    const QString email = QString::fromStdString(vault->email());
    m_organisation->setText(QString::fromStdString(vault->config().bankName));
    m_email->setText(email);
    // The address is appended to the translated sentence instead of filling a placeholder, so
    // translations have to end with a space and read well with the address last.
    m_prompt->setText(
        m_awaitingAdministrator
            ? setupText(QT_TRANSLATE_NOOP(
                  "ProSetup", "An administrator must accept this device first. Then type here the code you will receive by email at "))
                  + email
            : setupText(QT_TRANSLATE_NOOP("ProSetup", "Type here the code you received by email at ")) + email);
}

// Unlike the other two screens, this one has no validator on its field: the code goes to the story
// as typed, even when empty, and a user error it reports appears in the label.
void EmailConfirmationScreen::submit()
{
    setEnrolmentError(m_error, std::nullopt);
    onValidatePressed();
}

void EmailConfirmationScreen::onValidatePressed() { validateCode(m_error, m_code->text(), m_vaultIndex); }

// The code field goes along too, so that a successful resend can empty it and give it the focus.
void EmailConfirmationScreen::onResendEmailPressed() { resendEmail(m_error, m_code, m_vaultIndex); }

}  // namespace tessaly
