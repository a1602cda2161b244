/*
 * Lets the user type and repeat a new master password against a live strength meter, and runs the
 * flow that hands the text to the vault story. Each edit of the password goes through the
 * estimator to the meter, then through the rules to the error lines, and ends by refreshing the
 * button and the mismatch message. Submitting pops the page with the text, which resumes
 * askNewMasterPassword; going back resumes it with nothing. onDefinePasswordPressed gives that
 * function to the story, with callbacks that report the outcome as toasts.
 */
#include "app/pages/master_password/create_master_password_page.h"

#include <algorithm>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "app/pages/master_password/master_password_rules.h"
#include "app/pages/vault/biometry_onboarding_sheet.h"
#include "app/shell/navigator.h"
#include "model/exceptions/tessaly_exception.h"
#include "platform/async/frame_linkage.h"
#include "state/engine/value_notifier.h"
#include "stories/strength/tessaly_zxcvbn.h"
#include "stories/validators/validators.h"
#include "ui/l10n/exception_messages.h"
#include "ui/l10n/language.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/perso/master_password_stories.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/vault/page_app_bar.h"

namespace tessaly {
namespace {

constexpr int kStrengthBarHeight = 4;

QLineEdit* masterPasswordField(const char* objectName, const QString& accessibleName)
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(objectName));
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(QCoreApplication::translate("CreateMasterPasswordScreen", "Password"));
    field->setEchoMode(QLineEdit::Password);
    // The echo mode only changes what the field draws. The hints ask an on-screen keyboard not to
    // store or predict the text, and not to capitalise by itself, which would alter the password
    // unnoticed.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
    return field;
}

QWidget* fieldWithEye(QLineEdit* field, ValueNotifier<bool>& hidden, const char* eyeName)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    auto* eye = new ObscureTextButton(hidden);
    eye->setObjectName(QString::fromLatin1(eyeName));
    layout->addWidget(eye);
    // The flag keeps this listener, so the reference to it holds whenever the listener is called.
    // The field is a bare pointer and must still exist each time the flag changes.
    hidden.addListener([field, &hidden] { field->setEchoMode(hidden.value() ? QLineEdit::Password : QLineEdit::Normal); });
    return row;
}

// The rule lines under the password. With the strict rules they keep, from the start, the room of
// the most lines the rules give at once, so that the fields below stay in place while the lines
// come and go as the user types.
class RuleLines : public QLabel {
public:
    RuleLines()
    {
        // The look of the page's other password messages.
        const std::unique_ptr<QLabel> look(errorPasswordMessage({}));
        setFont(look->font());
        setStyleSheet(look->styleSheet());
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setObjectName(QStringLiteral("masterPasswordRules"));
    }

    // The texts whose room the label keeps, shown or hidden.
    void keepRoomFor(QStringList texts)
    {
        m_roomFor = std::move(texts);
        QSizePolicy policy = sizePolicy();
        // A hidden widget normally gives its place up to its neighbours. Retaining the size keeps
        // the gap, and an empty list restores the usual collapse.
        policy.setRetainSizeWhenHidden(!m_roomFor.isEmpty());
        setSizePolicy(policy);
        updateGeometry();
    }

    // Returns the tallest of the current text and the reserved ones, each wrapped at this width.
    // If the current text needs 20 pixels and the reserved ones 60 and 80, the label asks for 80,
    // so showing any of them moves nothing below.
    int heightForWidth(int width) const override
    {
        // Measured as the label measures its own plain text: within its margins, and its indent
        // (half an "x" once the style sheet gives it a frame).
        int height = QLabel::heightForWidth(width);
        const QMargins margins = contentsMargins();
        const int indentation = indent() >= 0 ? indent() : frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        // The width left for words: at 300 with no margins and an indent of 4, lines wrap at 296.
        // The minimum of 1 keeps the rectangle valid for a very narrow label, and the huge height
        // leaves the number of lines free.
        const QRect room(0, 0, std::max(1, width - margins.left() - margins.right() - 2 * margin() - indentation),
                         QWIDGETSIZE_MAX);
        for (const QString& text : m_roomFor) {
            height = std::max(height, fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, text).height() +
                                          margins.top() + margins.bottom());
        }
        return height;
    }

    // Pairs the usual width with the height needed at the label's current width. The height at the
    // hinted width would be too small once a narrower place wraps the text into more lines.
    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        return {hint.width(), heightForWidth(width() > 0 ? width() : hint.width())};
    }

protected:
    // A layout adopts the label after its construction, so the parent is watched from the moment
    // it is set. A former parent keeps the filter, but eventFilter ignores it by comparing with
    // the current one.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange && parentWidget()) parentWidget()->installEventFilter(this);
        return QLabel::event(event);
    }

    // Watches without consuming: the base class result is returned, so the parent handles its
    // resize as usual. Only the width counts, as wrapping depends on it: 400 by 600 to 400 by 500
    // is ignored, 400 to 380 wide asks for a new measure.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hidden, the label gets no resize of its own, and its layout kept the room of the width
        // it was first laid out at: the width of what holds it tells when to measure again.
        if (watched == parentWidget() && event->type() == QEvent::Resize &&
            static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width())
            updateGeometry();
        return QLabel::eventFilter(watched, event);
    }

private:
    QStringList m_roomFor;
};

// The most rule lines the strict rules give at once: a single character meets one kind of
// character and breaks the three others and the length; one text per kind met.
QStringList mostStrictRuleLines()
{
    QStringList texts;
    // Asks the validator itself instead of listing the rules here, so the room follows its wording
    // and the current language.
    for (const char* first : {"a", "A", "1", "!"}) {
        if (const auto message = masterPasswordValidator(std::string_view(first), Language::localeName().toStdString(), true))
            texts << QString::fromStdString(*message);
    }
    return texts;
}

}  // namespace

// Builds the labels once; setStrength later changes only their texts, colour and visibility. The
// bar is no child widget: paintEvent draws it in the strip left free above the label.
MasterPasswordStrengthWidget::MasterPasswordStrengthWidget(QWidget* parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("masterPasswordStrength"));
    auto* column = new QVBoxLayout(this);
    // With a bar height of 4 the top margin is 8 + 4 + 8 = 20: the track lies from 8 to 12, and
    // the label starts 8 pixels under it.
    column->setContentsMargins(8, 8 + kStrengthBarHeight + 8, 8, 8);
    m_label = plainLabel({}, QuorvelFont::bodySemiBold(), this);
    m_label->setObjectName(QStringLiteral("strengthLabel"));
    m_label->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_label);
    m_warningRow = new QWidget;
    auto* warningLayout = new QHBoxLayout(m_warningRow);
    warningLayout->setContentsMargins(0, 16, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(MaterialGlyph::warning, 36, palette::color(palette::kWarningOrange), devicePixelRatioF()));
    warningLayout->addStretch();
    warningLayout->addWidget(icon);
    warningLayout->addSpacing(8);
    m_warning = plainLabel({}, QuorvelFont::bodyNormal());
    m_warning->setObjectName(QStringLiteral("strengthWarning"));
    m_warning->setWordWrap(true);
    warningLayout->addWidget(m_warning, 1);
    warningLayout->addStretch();
    column->addWidget(m_warningRow);
    m_suggestions = plainLabel({}, QuorvelFont::bodyNormal());
    m_suggestions->setObjectName(QStringLiteral("strengthSuggestions"));
    m_suggestions->setWordWrap(true);
    column->addWidget(m_suggestions);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Each step stores the fill being drawn, so m_fill is also the right starting point when
    // setStrength interrupts the movement.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fill = value.toDouble();
        update();
    });
}

void MasterPasswordStrengthWidget::setStrength(double guessesLog10, const QString& warning, const QStringList& suggestions)
{
    const StrengthMeter meter = strengthMeter(guessesLog10);
    m_color = meter.color;
    m_label->setText(meter.label);
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(meter.color.name()));
    m_warning->setText(warning);
    m_warningRow->setVisible(!warning.isEmpty());
    if (suggestions.isEmpty()) {
        m_suggestions->hide();
    } else {
        // The heading in bold, then one "- " line per suggestion; the texts stay plain.
        QString html = QStringLiteral("<b>%1</b>").arg(QCoreApplication::translate("CreateMasterPasswordScreen", "Suggestions:").toHtmlEscaped());
        // The label reads this as rich text, so each suggestion is escaped: a less-than sign must
        // appear as itself and not open a tag.
        for (const QString& suggestion : suggestions) html += QStringLiteral("<br>- ") + suggestion.toHtmlEscaped();
        m_suggestions->setTextFormat(Qt::RichText);
        m_suggestions->setText(html);
        m_suggestions->show();
    }
    // Starting an animation that already runs does nothing, hence the stop. The new run leaves
    // from the drawn fill: stopped at 0.4 on the way to 0.7 and sent to 0.5, the bar goes from 0.4
    // to 0.5 without a jump.
    m_animation->stop();
    m_animation->setStartValue(m_fill);
    m_animation->setEndValue(meter.fill);
    m_target = meter.fill;
    m_animation->start();
}

QString MasterPasswordStrengthWidget::label() const
{
    return m_label->text();
}

void MasterPasswordStrengthWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QWidget* window = this->window();
    // At most 60 percent of the window, leaving at least 8 pixels at each edge of the meter. For a
    // meter 500 wide in a window of 700, the choice is between 484 and 420: the track is 420 wide
    // and starts at 40.
    const int trackWidth = std::min(width() - 16, static_cast<int>(window->width() * 0.6));
    const QRectF track((width() - trackWidth) / 2.0, 8, trackWidth, kStrengthBarHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::color(palette::kFaintNavy));
    painter.drawRoundedRect(track, 4, 4);
    // The track's rounded outline clips the fill: rounded on the left, and on the right only
    // once full.
    QPainterPath outline;
    outline.addRoundedRect(track, 4, 4);
    painter.setClipPath(outline);
    QRectF filled = track;
    filled.setWidth(track.width() * m_fill);
    painter.fillRect(filled, m_color);
}

// The estimator is made once, for the language and strictness in force when the page opens, and
// serves each edit. Both flags start true to match the masked fields.
CreateMasterPasswordScreen::CreateMasterPasswordScreen(QString title, bool requireSpecialCharacters, QWidget* parent)
    : QWidget(parent),
      m_requireSpecialCharacters(requireSpecialCharacters),
      m_estimator(std::make_unique<TessalyZxcvbn>(
          TessalyZxcvbn::forMasterPassword(Language::locale().name().toStdString(), requireSpecialCharacters))),
      m_hidePassword(std::make_unique<ValueNotifier<bool>>(true)),
      m_hideRepeat(std::make_unique<ValueNotifier<bool>>(true))
{
    setObjectName(QStringLiteral("createMasterPasswordPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(title, [this] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->maybePop();
    }));
    auto* scroll = plainScrollArea(new QScrollArea);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 128);
    column->setSpacing(0);
    scroll->setWidget(body);
    capContentWidth(scroll, 48);

    column->addWidget(plainLabel(QCoreApplication::translate("CreateMasterPasswordScreen", "Your vault's password"), QuorvelFont::bodyMedium()));
    column->addSpacing(8);
    m_password = masterPasswordField("masterPasswordField", QCoreApplication::translate("CreateMasterPasswordScreen", "Your vault's password"));
    column->addWidget(fieldWithEye(m_password, *m_hidePassword, "masterPasswordEye"));
    auto* rules = new RuleLines;
    if (m_requireSpecialCharacters) rules->keepRoomFor(mostStrictRuleLines());
    m_passwordError = rules;
    m_passwordError->hide();
    column->addWidget(m_passwordError);
    column->addSpacing(16);
    column->addWidget(plainLabel(QCoreApplication::translate("CreateMasterPasswordScreen", "Repeat password"), QuorvelFont::bodyMedium()));
    column->addSpacing(8);
    m_repeat = masterPasswordField("repeatPasswordField", QCoreApplication::translate("CreateMasterPasswordScreen", "Repeat password"));
    column->addWidget(fieldWithEye(m_repeat, *m_hideRepeat, "repeatPasswordEye"));
    m_divergence = errorPasswordMessage(QCoreApplication::translate("CreateMasterPasswordScreen", "The entered passwords are different"));
    m_divergence->setObjectName(QStringLiteral("passwordDivergence"));
    m_divergence->hide();
    column->addWidget(m_divergence);
    column->addSpacing(16);
    m_strength = new MasterPasswordStrengthWidget;
    column->addWidget(m_strength);
    column->addStretch(1);
    column->addSpacing(16);
    m_submit = new FilledPurpleButton([this] { submit(); }, QCoreApplication::translate("CreateMasterPasswordScreen", "I will not forget this password"));
    m_submit->setObjectName(QStringLiteral("masterPasswordSubmit"));
    m_submit->setAccessibleName(m_submit->text());
    m_submit->setEnabled(false);
    column->addWidget(m_submit, 0, Qt::AlignHCenter);

    // textEdited reports the user's edits and not texts set by code. The flag is raised before the
    // call, so that the very first character is already checked against the rules.
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_interacted = true;
        onPasswordChanged(text);
    });
    connect(m_repeat, &QLineEdit::textEdited, this, [this] { onRepeatPasswordChanged(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { onFieldSubmited(); });
    connect(m_repeat, &QLineEdit::returnPressed, this, [this] { onFieldSubmited(); });
    // Tab goes from the password to its repetition, where the user types next; the eyes come after
    // both fields.
    QWidget* const order[] = {m_password, m_repeat, findChild<QWidget*>(QStringLiteral("masterPasswordEye")),
                              findChild<QWidget*>(QStringLiteral("repeatPasswordEye")), m_submit};
    // Each call links one neighbour to the next, so the pairs must run in order. The eyes are
    // found by object name, which works because their rows already belong to the page here.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Runs a full update on the empty field to give the meter its first colour, label and fill.
    // m_interacted is still false, so no rule is reported before the user types.
    onPasswordChanged({});
    m_password->setFocus();
}

// Members are destroyed before the QWidget base deletes its children, so buttons left to the base
// would outlive the flags they listen to.
CreateMasterPasswordScreen::~CreateMasterPasswordScreen()
{
    // The eye buttons listen to the flags this page owns: they go first.
    qDeleteAll(findChildren<ObscureTextButton*>());
}

void CreateMasterPasswordScreen::onPasswordChanged(const QString& text)
{
    // An empty field is estimated as a single space, so the estimator is not given an empty text.
    const TessalyZxcvbn::Estimate estimate = m_estimator->estimate(text.isEmpty() ? " " : text.toStdString());
    QStringList suggestions;
    for (const std::string& suggestion : estimate.suggestions) suggestions << QString::fromStdString(suggestion);
    m_strength->setStrength(estimate.guessesLog10, QString::fromStdString(estimate.warning), suggestions);
    if (m_interacted) validatePassword();
    onRepeatPasswordChanged();
}

void CreateMasterPasswordScreen::onRepeatPasswordChanged()
{
    // With the strict rules the button waits for them too: pressing it must not be what reveals
    // a rule still unmet.
    m_submit->setEnabled(checkPasswordMatch(m_password->text(), m_repeat->text()) && meetsBlockingRules());
    // The repetition is judged as it grows: for the password abc, ab raises no message although
    // the button stays disabled, while ax or abcd shows it at once.
    m_divergence->setVisible(!checkPassword1StartWith2(m_password->text(), m_repeat->text()));
}

// A missing message means that the password passes. Without the strict rules the lines only
// inform: they are shown, but neither the button nor submit waits for them.
void CreateMasterPasswordScreen::validatePassword()
{
    const std::string text = m_password->text().toStdString();
    const std::optional<std::string> message =
        masterPasswordValidator(text, Language::localeName().toStdString(), m_requireSpecialCharacters);
    m_passwordError->setText(message ? QString::fromStdString(*message) : QString());
    m_passwordError->setVisible(message.has_value());
}

// Asks the validator without touching the rule lines, so the button can be updated without showing
// anything.
bool CreateMasterPasswordScreen::meetsBlockingRules() const
{
    return !m_requireSpecialCharacters ||
           !masterPasswordValidator(m_password->text().toStdString(), Language::localeName().toStdString(), true);
}

// Return can be pressed while the button is disabled, so the match is checked again here; the
// strict rules are left to submit.
void CreateMasterPasswordScreen::onFieldSubmited()
{
    if (checkPasswordMatch(m_password->text(), m_repeat->text())) submit();
}

void CreateMasterPasswordScreen::submit()
{
    // Return reaches this point without the button's check, so the strict rules run once more and
    // their lines show what is unmet.
    if (m_requireSpecialCharacters) {
        validatePassword();
        if (m_passwordError->isVisible()) return;
    }
    // Pops a QString because askNewMasterPassword waits for that type. If another page is on top,
    // nothing is popped.
    if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->pop(m_password->text());
}

QCoro::Task<std::optional<std::string>> askNewMasterPassword(bool requireSpecialCharacters)
{
    Navigator* navigator = Navigator::root();
    // Without a navigator no page can be shown, and the caller gets the same empty answer as when
    // the user goes back.
    if (!navigator) co_return std::nullopt;
    const std::optional<QString> password = co_await navigator->pushForResult<QString>(new CreateMasterPasswordScreen(
        QCoreApplication::translate("CreateMasterPasswordScreen", "Choose a master password"), requireSpecialCharacters));
    if (!password) co_return std::nullopt;
    co_return password->toStdString();
}

TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
QCoro::Task<> onDefinePasswordPressed(std::function<void()> onDone)
{
    // Named first: temporaries built inside a co_await expression are destroyed twice here.
    const auto reason = [](const TessalyException* error) {
        const std::optional<QString> message = error ? exceptionMessage(*error) : std::nullopt;
        // No error, or an error without a message of its own, both give the generic text after the
        // colon.
        return QStringLiteral(": ") + message.value_or(genericErrorMessage());
    };
    std::function<void(const TessalyException*)> onError = [reason](const TessalyException* error) {
        TessalyNotifications::error(QCoreApplication::translate("onDefinePasswordPressed", "The password could not be set") +
                                    reason(error));
    };
    // Copies onDone, since it may run after this coroutine has been suspended, and tests it
    // because the caller may pass an empty function.
    std::function<void()> onSuccess = [onDone] {
        TessalyNotifications::success(QCoreApplication::translate("onDefinePasswordPressed", "Password saved"));
        if (onDone) onDone();
    };
    // The password is in force all the same: only the other devices learn of it later.
    OnChangedNotSynchronised onSavedNotSynchronised = [onDone, reason](const TessalyException* error) {
        // Runs onDone like a full success, unlike onError, which leaves it out.
        TessalyNotifications::success(
            QCoreApplication::translate("onDefinePasswordPressed", "Password saved. The change will be synchronised later") +
            reason(error));
        if (onDone) onDone();
    };
    // The password is in force; the story offers biometric unlock again right after.
    std::function<void()> onBiometryDisabled = [] {
        TessalyNotifications::warning(QCoreApplication::translate(
            "onDefinePasswordPressed", "Biometry could not be updated with the new password and has been disabled"));
    };
    // Asked by the story only where biometry is available and not yet used by the vault.
    std::function<void()> offerBiometricUnlock = [] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top()) showOnBoardBiometrySheet(navigator->top());
    };
    // askNewMasterPassword is passed as a function and not called here: the story decides whether
    // to open the page and gives it the strictness.
    auto defining = storyDefineMasterPassword(std::move(onError), std::move(onSuccess), askNewMasterPassword,
                                              std::move(offerBiometricUnlock), std::move(onSavedNotSynchronised),
                                              std::move(onBiometryDisabled));
    co_await std::move(defining);
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace tessaly
