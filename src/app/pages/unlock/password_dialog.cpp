/*
 * Asks for a vault's password in a dialog and hands the typed text back to a coroutine. Continue,
 * or Enter in the field, passes the text to the optional check, whose result either closes the
 * dialog with that password, shows an error, or starts a countdown that blocks further tries. The
 * closing methods settle the result before calling done(), because showPasswordDialog() copies it
 * when the finished signal arrives. One pointer shared by the whole file remembers the latest
 * dialog, so that code outside can close it, and one shared clock drives the countdowns.
 */
#include "app/pages/unlock/password_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/unlock/unlock_texts.h"
#include "model/exceptions/tessaly_exception.h"
#include "state/engine/value_notifier.h"
#include "ui/l10n/exception_messages.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/labels/vault_kind_label.h"

namespace tessaly {
namespace {

// One clock for all countdowns, built on first use and returned by reference so that it can be
// replaced.
std::function<DateTime()>& retryClock()
{
    static std::function<DateTime()> clock = &DateTime::now;
    return clock;
}

// The dialog shown now, if any: the browser requests close it.
QPointer<PasswordDialog>& shownPasswordDialog()
{
    // A QPointer turns null by itself when the dialog is destroyed, so this never dangles even if
    // no closing method ran.
    static QPointer<PasswordDialog> shown;
    return shown;
}

}  // namespace

// An empty function puts the real clock back.
void setRetryClockForTesting(std::function<DateTime()> now)
{
    retryClock() = now ? std::move(now) : std::function<DateTime()>(&DateTime::now);
}

NextRetryTimer::NextRetryTimer(DateTime retryDate, std::function<void()> onEnd, QWidget* parent)
    : QLabel(parent), m_retryDate(retryDate), m_onEnd(std::move(onEnd)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("nextRetryTimer"));
    setTextFormat(Qt::PlainText);
    setFont(QuorvelFont::hintRegular().font);
    setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &NextRetryTimer::refresh);
    // The timer must start before the first refresh. If the date has already passed, refresh()
    // stops it at once; started afterwards, it would keep ticking and queue the end callback every
    // second.
    m_timer->start();
    refresh();
}

// Works out the time left from the clock at each tick instead of counting ticks, so late ticks
// cause no drift: a retry date at 60000 ms read at 45000 ms leaves 15000 ms. When nextRetryText()
// gives no text, the countdown is over.
void NextRetryTimer::refresh()
{
    const std::chrono::milliseconds remaining(m_retryDate.millisecondsSinceEpoch() -
                                              retryClock()().millisecondsSinceEpoch());
    const std::optional<QString> text = nextRetryText(remaining);
    if (text) {
        setText(*text);
        return;
    }
    m_timer->stop();
    hide();
    // The end callback is queued because refresh() also runs in the constructor. Called directly
    // for a date already past, it would enter setRetryDate() before m_retryTimer holds this label,
    // and the dialog would then keep a finished countdown. Having the label as context drops the
    // call if the label is deleted first.
    QMetaObject::invokeMethod(this, [this] { if (m_onEnd) m_onEnd(); }, Qt::QueuedConnection);
}

// Returns a widget without a parent, which the caller must place in a layout or delete.
QWidget* vaultNameBullets(const std::vector<QString>& descriptors)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("vaultNameBullets"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(QStringLiteral("\u2022\u00A0"), QuorvelFont::bodyNormal()));
        // Only the first row gets the kind label and the semi-bold font. Its first argument is
        // false for a single descriptor and true for two, so the number of descriptors passed in
        // decides which kind is shown.
        if (i == 0) {
            row->addWidget(new VaultKindLabel(descriptors.size() != 1, true));
            row->addSpacing(12);
        }
        QLabel* text = plainLabel(descriptors[i], i == 0 ? QuorvelFont::bodySemiBold() : QuorvelFont::bodyItalic());
        text->setObjectName(QStringLiteral("vaultNameBullet_%1").arg(i));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return box;
}

QLabel* errorPasswordMessage(const QString& message)
{
    QLabel* label = plainLabel(message, QuorvelFont::bodyNormal());
    label->setObjectName(QStringLiteral("errorPasswordMessage"));
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #B00020; margin-left: 12px; margin-top: 6px;"));
    return label;
}

// Builds the dialog from top to bottom, leaving out the vault names and the forgotten password
// link when the options don't give them. The error label and the retry area are created hidden,
// and setError() and setRetryDate() show them later.
PasswordDialog::PasswordDialog(QWidget* context, PasswordDialogOptions options)
    : AlertDialog(context, true), m_options(std::move(options)), m_obscured(std::make_unique<ValueNotifier<bool>>(true))
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(m_options.title);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = plainLabel(m_options.title, QuorvelFont::subTitle());
    title->setObjectName(QStringLiteral("passwordDialogTitle"));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("passwordDialogClose"));
    close->setAccessibleName(QCoreApplication::translate("PasswordDialog", "Cancel"));
    close->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(materialButtonIcon(MaterialGlyph::close, 24, palette::color(palette::kIconGrey)));
    connect(close, &QToolButton::clicked, this, &PasswordDialog::closeWithoutPassword);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    content()->addLayout(titleRow);

    if (!m_options.vaultNameDescriptors.empty()) {
        QLabel* intro = plainLabel(QCoreApplication::translate("PasswordDialog", "Type your master password in order to connect to:"),
                                   QuorvelFont::bodyNormal());
        intro->setWordWrap(true);
        content()->addWidget(intro);
        content()->addWidget(vaultNameBullets(m_options.vaultNameDescriptors));
    }
    content()->addSpacing(24);

    content()->addWidget(plainLabel(QCoreApplication::translate("PasswordDialog", "Your vault's password"), QuorvelFont::bodyMedium()));
    auto* fieldRow = new QHBoxLayout;
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("passwordDialogField"));
    m_field->setAccessibleName(QCoreApplication::translate("PasswordDialog", "Your vault's password"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    fieldRow->addWidget(m_field, 1);
    auto* eye = new ObscureTextButton(*m_obscured);
    eye->setObjectName(QStringLiteral("passwordDialogEye"));
    // The flag starts as true, in line with the Password echo mode set above; from then on this
    // listener keeps the field in step with it.
    m_obscured->addListener([this] { m_field->setEchoMode(m_obscured->value() ? QLineEdit::Password : QLineEdit::Normal); });
    fieldRow->addWidget(eye);
    content()->addLayout(fieldRow);
    m_error = errorPasswordMessage({});
    m_error->setObjectName(QStringLiteral("passwordDialogError"));
    m_error->hide();
    content()->addWidget(m_error);

    m_retryArea = new QWidget;
    auto* retryLayout = new QVBoxLayout(m_retryArea);
    retryLayout->setContentsMargins(0, 0, 0, 0);
    m_retryArea->hide();
    content()->addWidget(m_retryArea);

    if (m_options.onForgotPasswordPressed) {
        content()->addSpacing(12);
        auto* forgot = new TextButton(
            [this] {
                // The callback is copied to a local before closing, so calling it afterwards
                // doesn't depend on the dialog or its options still being there.
                const auto onForgot = m_options.onForgotPasswordPressed;
                closeWithoutPassword();
                onForgot();
            },
            QCoreApplication::translate("PasswordDialog", "Forgotten password?"));
        // Enter in the field continues; it must never leave through this link.
        forgot->setAutoDefault(false);
        forgot->setObjectName(QStringLiteral("forgottenPasswordButton"));
        forgot->setAccessibleName(forgot->text());
        forgot->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kBrightBlue)));
        content()->addWidget(forgot, 0, Qt::AlignRight);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(16);
    auto* cancel = new FilledGreyButton([this] { closeWithoutPassword(); }, QCoreApplication::translate("PasswordDialog", "Cancel"));
    cancel->setObjectName(QStringLiteral("passwordDialogCancel"));
    cancel->setAccessibleName(cancel->text());
    cancel->setAutoDefault(false);
    m_continue = new FilledPurpleButton([this] { onContinue(); }, QCoreApplication::translate("PasswordDialog", "Continue"));
    m_continue->setObjectName(QStringLiteral("passwordDialogContinue"));
    m_continue->setAccessibleName(m_continue->text());
    // Enter already reaches onContinue() through returnPressed. In a QDialog an auto-default
    // button can also be clicked by that same key press, so one Enter could submit twice.
    m_continue->setAutoDefault(false);
    actions->addWidget(cancel, 1);
    actions->addWidget(m_continue, 1);
    content()->addSpacing(8);
    content()->addLayout(actions);

    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Disabling the button doesn't stop Enter, so the countdown is tested here as well.
        // Without it, onContinue() would clear the retry date and allow a try too early.
        if (!m_retryTimer) onContinue();
    });
    m_field->setFocus();
    shownPasswordDialog() = this;
}

// Members are destroyed before the QWidget base deletes its children, so without this the button
// would outlive m_obscured for a moment.
PasswordDialog::~PasswordDialog()
{
    // The eye button listens to the flag this dialog owns: it goes first.
    qDeleteAll(findChildren<ObscureTextButton*>());
}

void PasswordDialog::closeWithoutPassword()
{
    // The shared pointer is cleared only if it still means this dialog: one opened later has taken
    // its place and must stay reachable.
    if (shownPasswordDialog() == this) shownPasswordDialog() = nullptr;
    // Must come before done(), which emits finished while it runs: the listener in
    // showPasswordDialog() reads the result at that moment.
    m_result.reset();
    done(QDialog::Rejected);
}

void PasswordDialog::finishWith(const QString& password)
{
    if (shownPasswordDialog() == this) shownPasswordDialog() = nullptr;
    m_result = password;
    done(QDialog::Accepted);
}

// An empty text hides the label, which is how onContinue() clears the previous error.
void PasswordDialog::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Starts a countdown for a date, or ends the current one when given none. While it runs, Continue
// is disabled and m_retryTimer is set, and both are undone together when the countdown's end
// callback calls back here without a date.
void PasswordDialog::setRetryDate(std::optional<DateTime> date)
{
    if (m_retryTimer) {
        // Deletion has to wait for the event loop: at the end of a countdown this runs inside the
        // label's own callback, and deleting it directly would destroy the function being
        // executed.
        m_retryTimer->deleteLater();
        m_retryTimer = nullptr;
    }
    m_retryArea->setVisible(date.has_value());
    m_continue->setEnabled(!date);
    if (!date) return;
    m_retryTimer = new NextRetryTimer(*date, [this] { setRetryDate(std::nullopt); });
    m_retryArea->layout()->addWidget(m_retryTimer);
}

namespace {

// A coroutine outlives the call that started it, so its parameters are taken by value and kept in
// its frame; references to the caller's locals would dangle after the first suspension.
QCoro::Task<> runPasswordCheck(QPointer<PasswordDialog> dialog, PasswordCheck check, QString typed,
                               std::function<void(const CheckPasswordResult&)> onResult)
{
    auto checking = check(typed.toStdString());
    const CheckPasswordResult result = co_await std::move(checking);
    // The callback holds a raw pointer to the dialog, so it may only run while the QPointer shows
    // that the dialog still exists.
    if (dialog) onResult(result);
}

}  // namespace

// Clears the last error and countdown, then takes the shortest way out: an empty field is refused
// without calling the check, and without a check the typed text is accepted as it is.
void PasswordDialog::onContinue()
{
    // The dialog stays usable while a check runs, so a second press is ignored until the first
    // result is in.
    if (m_checking) return;
    setError({});
    setRetryDate(std::nullopt);
    const QString typed = m_field->text();
    if (typed.isEmpty()) {
        setError(QCoreApplication::translate("PasswordDialog", "This field is required"));
        return;
    }
    if (!m_options.onCheckPassword) {
        finishWith(typed);
        return;
    }
    m_checking = true;
    // The typed text is captured, so the password returned is the one that was checked, even if
    // the field was edited in the meantime.
    runPasswordCheck(this, m_options.onCheckPassword, typed, [this, typed](const CheckPasswordResult& result) {
        m_checking = false;
        if (std::holds_alternative<CheckPasswordSuccess>(result)) {
            // The user may have cancelled while the check ran. A late success must not turn a
            // closed dialog's empty result into a password.
            if (isVisible()) finishWith(typed);
        } else if (std::holds_alternative<CheckPasswordFailed>(result)) {
            setError(QCoreApplication::translate("PasswordDialog", "Wrong password"));
            // The next try replaces the refused password as soon as the user types.
            m_field->setFocus(Qt::OtherFocusReason);
            m_field->selectAll();
        } else if (const auto* temporized = std::get_if<CheckPasswordTemporized>(&result)) {
            setRetryDate(temporized->nextRetryDate);
        } else {
            // Reached once the other three outcomes are ruled out, so std::get finds an error
            // here. Both a missing exception and an exception without a message of its own end in
            // the general text.
            const TessalyException* error = std::get<CheckPasswordError>(result).exception();
            const std::optional<QString> message = error ? exceptionMessage(*error) : std::nullopt;
            setError(message.value_or(QCoreApplication::translate("PasswordDialog", "An error occured.")));
        }
    });
}

// The result lives in a shared pointer filled when the dialog finishes, so nothing reads the
// dialog after the wait. Closing with Escape leaves it empty, since only finishWith() sets a
// password.
QCoro::Task<std::optional<QString>> showPasswordDialog(QWidget* context, PasswordDialogOptions options)
{
    auto* dialog = new PasswordDialog(context, std::move(options));
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result] { *result = dialog->password(); });
    co_await execDialog(dialog);
    co_return *result;
}

bool closePasswordDialogIfShownNow()
{
    QPointer<PasswordDialog> shown = shownPasswordDialog();
    // Being registered isn't enough: a dialog closed by Escape doesn't go through
    // closeWithoutPassword(), so the pointer can still name it while it is hidden.
    if (!shown || !shown->isVisible()) return false;
    shown->closeWithoutPassword();
    return true;
}

}  // namespace tessaly
