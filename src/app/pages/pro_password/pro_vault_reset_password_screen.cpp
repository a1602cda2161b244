/*
 * Builds the two-step reset page and turns its buttons into calls on the reset stories. The
 * request button passes callbacks that show notifications and rewrite the explanation label, while
 * the code field and its button both go through submit() to the verification story. The callbacks
 * of that second step come from proVaultResetCallbacks, a free function that holds no pointer to
 * the page, so the same flow can run without it. Each push or pop looks up Navigator::root() when
 * it runs and does nothing if there is none.
 */
#include "app/pages/pro_password/pro_vault_reset_password_screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/master_password/create_master_password_page.h"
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
#include "vaults/pro/pro_password_reset_stories.h"

namespace tessaly {
namespace {

QLabel* heading(const QString& text)
{
    QLabel* label = plainLabel(text, QuorvelFont::bodyExtraBold());
    label->setWordWrap(true);
    return label;
}

void addCentred(QVBoxLayout* column, QWidget* widget)
{
    // With an alignment set, the layout keeps the widget at its preferred width instead of
    // stretching it across the column.
    column->addWidget(widget, 0, Qt::AlignHCenter);
}

}  // namespace

ProVaultResetPasswordScreen::ProVaultResetPasswordScreen(std::int64_t vaultIndex, QWidget* parent)
    : QWidget(parent), m_vaultIndex(vaultIndex)
{
    setObjectName(QStringLiteral("proVaultResetPasswordPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The mounted check makes the back button do nothing once the navigator no longer holds this
    // page.
    outer->addWidget(new PageAppBar(tr("Tessaly PRO password reset"), [this] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->isMounted(this)) navigator->maybePop();
    }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    column->addWidget(heading(tr("1. Ask for a password reset")));
    column->addSpacing(16);
    auto* request = new FilledPurpleButton([this] { onRequestResetPressed(); }, tr("Request reset"));
    request->setObjectName(QStringLiteral("requestResetButton"));
    addCentred(column, request);
    column->addSpacing(12);
    m_explanation = plainLabel(tr("Once your request is sent, you will receive a reset code by email."),
                               QuorvelFont::bodyNormal());
    m_explanation->setObjectName(QStringLiteral("resetRequestExplanation"));
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    column->addSpacing(24);
    column->addWidget(heading(tr("2. Type your reset code")));
    column->addSpacing(24);

    FreezeSafeTextFormField::Options options;
    options.label = tr("Reset code received by email");
    options.spellCheck = false;
    // Returning nullopt accepts the text. Only an empty field is refused here; whether the code is
    // right is left to the verification story.
    options.validator = [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty()) return tr("This field is required");
        return std::nullopt;
    };
    // Submitting from the keyboard takes the same path as the button below, validation included.
    options.onSubmitted = [this](const QString&) { submit(); };
    m_code = new FreezeSafeTextFormField(std::move(options));
    m_code->setObjectName(QStringLiteral("resetCodeField"));
    column->addWidget(m_code);
    column->addSpacing(16);
    auto* verify = new FilledPurpleButton([this] { submit(); }, tr("Verify code"));
    verify->setObjectName(QStringLiteral("verifyCodeButton"));
    addCentred(column, verify);
    column->addSpacing(128);
    // Takes up the spare height when the viewport is taller than the form, so the fields stay
    // together at the top.
    column->addStretch(1);
    QScrollArea* scroll = verticalScrollArea(content);
    capContentWidth(scroll, 48);
    outer->addWidget(scroll, 1);
}

void ProVaultResetPasswordScreen::onRequestResetPressed()
{
    // Empties the field before the new request, so a code left from an earlier one is not
    // submitted by mistake.
    m_code->setText(QString());
    RequestMasterPasswordResetRequest request;
    // The exception may be null or have no user-facing message; both cases fall back to the
    // generic text.
    request.onError = [](const TessalyException* error) {
        TessalyNotifications::error(error ? exceptionMessage(*error).value_or(genericErrorMessage())
                                          : genericErrorMessage());
    };
    // The callbacks hold this guarded pointer instead of the page, because the answer can arrive
    // after the page was closed. The notification is still shown then and only the label update is
    // skipped.
    QPointer<QLabel> explanation = m_explanation;
    request.onMailSent = [explanation] {
        TessalyNotifications::success(tr("Email sent."));
        if (explanation) explanation->setText(tr("A reset code was sent to you by email."));
    };
    request.onPendingAdminCheck = [explanation] {
        TessalyNotifications::success(tr("Request sent to admin."));
        if (explanation) {
            explanation->setText(
                tr("An administrator will have to accept your request, then you will receive a reset code by email."));
        }
    };
    request.vaultIndex = m_vaultIndex;
    storyRequestMasterPasswordReset(std::move(request));
}

void ProVaultResetPasswordScreen::submit()
{
    // An empty code stops here and no verification starts.
    if (m_code->validate()) onVerifyCodePressed();
}

void ProVaultResetPasswordScreen::onVerifyCodePressed()
{
    // Reads the field as it stands, without validating it; submit() is the checked way in.
    storyVerifyMasterPasswordResetCode(proVaultResetCallbacks(m_vaultIndex), m_code->text().toStdString());
}

ResetMasterPasswordRequest proVaultResetCallbacks(std::int64_t vaultIndex)
{
    ResetMasterPasswordRequest request;
    request.onError = [](const TessalyException* error) {
        // What failed, in the user's words: the exception's own text names classes and addresses.
        const QString detail = error ? exceptionMessage(*error).value_or(genericErrorMessage()) : QString();
        // A null exception leaves the detail empty, so the message ends after the colon, whereas
        // an exception without a message of its own adds the generic text.
        TessalyNotifications::error(ProVaultResetPasswordScreen::tr("Cannot verify reset token : ") + detail);
    };
    request.onSuccess = [] {
        TessalyNotifications::success(ProVaultResetPasswordScreen::tr("Password saved"));
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    };
    request.askNewPassword = [] { return askNewMasterPassword(true); };
    request.openVault = [] {
        // The navigator is also the timer's context object, so the pending push is dropped if the
        // navigator is destroyed first.
        Navigator* navigator = Navigator::root();
        if (!navigator) return;
        // After the pop to the root has settled.
        QTimer::singleShot(0, navigator, [navigator] { navigator->push(new VaultScreen(false, true)); });
    };
    request.vaultIndex = vaultIndex;
    return request;
}

void openProVaultResetPasswordScreen(std::int64_t vaultIndex)
{
    // The page is constructed only once a navigator is found, so none is left without an owner
    // when there is no root.
    if (Navigator* navigator = Navigator::root()) navigator->push(new ProVaultResetPasswordScreen(vaultIndex));
}

}  // namespace tessaly
