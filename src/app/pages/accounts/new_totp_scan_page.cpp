/*
 * Shows the page where a one-time-password key is typed and hands the parsed key to the code that
 * pushed it. askNewTotpKey() pushes the page on the root navigator and waits; the Enter key and
 * the button both lead to validate(), which pops the page with the key as its result. Input that
 * fails the check keeps the page open. The page closes itself only while it is on top of the
 * navigator.
 */
#include "app/pages/accounts/new_totp_scan_page.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/pairing/transfer_code_input.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/shell/navigator.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/content_width.h"

namespace tessaly {

NewTotpScanScreen::NewTotpScanScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("newTotpScanPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar({}, [this] {
        // The pop is asked of the navigator and not of this page, so without the check a late
        // click could close another page.
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->maybePop();
    }));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    QLabel* heading = plainLabel(QCoreApplication::translate("NewTotpScanScreen", "Type or scan a new TOTP setup link"), QuorvelFont::subTitle());
    QFont font = heading->font();
    font.setPixelSize(20);
    heading->setFont(font);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QLabel* noCamera = plainLabel(noCameraText(), QuorvelFont::hintItalic());
    noCamera->setObjectName(QStringLiteral("noCameraText"));
    noCamera->setWordWrap(true);
    column->addWidget(noCamera);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new QrScanButton, 0, Qt::AlignTop);
    FreezeSafeTextFormField::Options options;
    options.label = QCoreApplication::translate("NewTotpScanScreen", "TOTP code");
    options.hint = QStringLiteral("XXXX XXXX XXXX XXXX XXXX XXXX XXXX XXXX");
    options.autocorrect = false;
    options.suggestions = false;
    options.personalisedLearning = false;
    options.autofocus = true;
    options.validator = [](const QString& text) { return totpKeyError(text); };
    options.formatters = {formatTotpKey};
    options.onSubmitted = [this](const QString&) { validate(); };
    m_key = new FreezeSafeTextFormField(options);
    m_key->setObjectName(QStringLiteral("totpKeyField"));
    m_key->lineEdit()->setObjectName(QStringLiteral("totpKeyInput"));
    m_key->lineEdit()->setAccessibleName(options.label);
    m_key->lineEdit()->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; border-radius: 6px; padding: 6px; }"));
    row->addWidget(m_key, 1);
    column->addLayout(row);
    auto* submit = new ElevatedButton([this] { validate(); }, QCoreApplication::translate("NewTotpScanScreen", "Validate"));
    submit->setObjectName(QStringLiteral("validateTotpButton"));
    submit->setAccessibleName(submit->text());
    column->addWidget(submit);
    column->addStretch();
    QScrollArea* scroll = verticalScrollArea(body);
    capContentWidth(scroll, 48);
    outer->addWidget(scroll, 1);
    m_key->lineEdit()->setFocus();
}

// The field's own check runs first, so a key it rejects goes no further. The text is then parsed
// into a descriptor, and an empty result also leaves the page open.
void NewTotpScanScreen::validate()
{
    if (!m_key->validate()) return;
    Navigator* navigator = Navigator::root();
    // Once popped, the page is no longer on top, so a second Enter or click while it closes does
    // nothing and cannot pop the page below.
    if (!navigator || navigator->top() != this) return;
    const std::optional<TotpUrlDescriptor> key = totpKeyOfField(m_key->text());
    if (!key) return;
    navigator->pop(*key);
}

// Without a root navigator the result is empty at once, the same as when the page closes without a
// key, so a caller cannot tell the two cases apart.
QCoro::Task<std::optional<TotpUrlDescriptor>> askNewTotpKey()
{
    Navigator* navigator = Navigator::root();
    if (!navigator) co_return std::nullopt;
    co_return co_await navigator->pushForResult<TotpUrlDescriptor>(new NewTotpScanScreen);
}

}  // namespace tessaly
