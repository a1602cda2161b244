/*
 * Builds the support request page and sends what the user typed in it. The form keeps one selected
 * vault, which starts as the current vault or else the first in the list, and that selection
 * decides both the address proposed and the vault index sent. Vault list changes and current vault
 * changes rebuild the vault choice, and picking a vault there rewrites the address. Submitting
 * validates the address and the message, hands a request to the support story and, on success,
 * pops the pages above the vault or home page. The page itself places the form and the help box
 * side by side or stacked, decided again at each resize.
 */
#include "app/pages/support/contact_support_page.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/shell/navigator.h"
#include "model/vault_list/vault_public_description.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "stories/support/contact_support_story.h"
#include "stories/validators/validators.h"
#include "ui/l10n/language.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

// Gives the form's texts a tr() that needs no widget, so the free function callbacks of a request
// can use it too. Its translation context is "ContactSupportTexts", while the subject labels are
// looked up under "ContactSupportForm": moving a text from one to the other loses its translation.
class ContactSupportTexts {
    Q_DECLARE_TR_FUNCTIONS(ContactSupportTexts)
};

// The value goes into the request and stays the same in every language; the label is what the box
// shows, once translated.
struct Subject {
    const char* value;
    const char* label;
};
// QT_TRANSLATE_NOOP only marks a label for extraction and leaves it in the source language, so
// each use must pass it through translate(). The box's rows follow this order, and changeEvent
// relies on row and array index being equal.
constexpr Subject kSubjects[] = {
    {"technical_issue", QT_TRANSLATE_NOOP("ContactSupportForm", "Technical issue")},
    {"feature_request", QT_TRANSLATE_NOOP("ContactSupportForm", "Experience feedback, improvement request")},
    {"other", QT_TRANSLATE_NOOP("ContactSupportForm", "Other")},
};

QLabel* fieldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(QuorvelFont::bodySemiBold().font);
    label->setWordWrap(true);
    return label;
}

// A choice as wide as its longest entry would push the form past a narrow window: the box
// shortens its shown entry instead, and its list still shows each entry whole.
QComboBox* narrowableChoice(const char* objectName, const QString& accessibleName)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(accessibleName);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this adjust policy the width hint comes from these 8 characters and the icon, whatever
    // the entries hold.
    box->setMinimumContentsLength(8);
    return box;
}

// Bridges the std::string validators to Qt strings: nothing means the text is valid, otherwise the
// result is the message to show.
std::optional<QString> qtValidation(const Validator& validator, const QString& text)
{
    const std::string typed = text.toStdString();
    const std::optional<std::string> error = validator(FieldText(typed));
    if (!error) return std::nullopt;
    return QString::fromStdString(*error);
}

// Every page above the vault page goes, or every page above the home page without a vault.
void leaveAfterSending()
{
    Navigator* navigator = Navigator::root();
    if (!navigator) return;
    // Without a current vault there is no vault page to stop at, so everything above the root
    // goes.
    if (!currentVault().value()) {
        navigator->popToRoot();
        return;
    }
    // Pages are recognised by object name. With home, vaultPage, settings and support on the
    // stack, two pops leave vaultPage on top; if no page has that name, the depth test stops the
    // loop at the root.
    while (navigator->depth() > 1 && navigator->top() &&
           navigator->top()->objectName() != QLatin1String("vaultPage")) {
        navigator->pop();
    }
}

}  // namespace

// The callback given to the subscriber uses the vault widgets, so the first rebuild is called by
// hand near the end, once they exist and a vault has been selected.
ContactSupportForm::ContactSupportForm(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuildVaultChoice(); }))
{
    setObjectName(QStringLiteral("contactSupportForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_vaultQuestion = new QWidget;
    auto* vaultColumn = new QVBoxLayout(m_vaultQuestion);
    // The 24 pixels below the question belong to its own container, so hiding the question removes
    // the gap as well.
    vaultColumn->setContentsMargins(0, 0, 0, 24);
    vaultColumn->setSpacing(8);
    vaultColumn->addWidget(fieldLabel(ContactSupportTexts::tr("Which vault are you having an issue with?")));
    m_vaults = narrowableChoice("supportVaultChoice", ContactSupportTexts::tr("Which vault are you having an issue with?"));
    vaultColumn->addWidget(m_vaults);
    column->addWidget(m_vaultQuestion);

    column->addWidget(fieldLabel(ContactSupportTexts::tr("Object")));
    m_subject = narrowableChoice("supportSubjectChoice", ContactSupportTexts::tr("Object"));
    // The untranslated value travels as the row's data, which submit() reads back through
    // currentData().
    for (const Subject& subject : kSubjects) m_subject->addItem(QCoreApplication::translate("ContactSupportForm", subject.label), QString::fromLatin1(subject.value));
    column->addWidget(m_subject);
    column->addSpacing(16);

    column->addWidget(fieldLabel(ContactSupportTexts::tr("Please enter your email address")));
    FreezeSafeTextFormField::Options email;
    email.hint = ContactSupportTexts::tr("ex: ") + ContactSupportTexts::tr("jane.doe@example.com");
    email.keyboardType = Qt::ImhEmailCharactersOnly;
    email.autocorrect = false;
    email.suggestions = false;
    email.personalisedLearning = false;
    // The locale is read at each validation, so an error message follows a language change made
    // after the form was built.
    email.validator = [](const QString& text) {
        return qtValidation(useEmailValidator(Language::localeName().toStdString()), text);
    };
    m_email = new FreezeSafeTextFormField(email);
    m_email->setObjectName(QStringLiteral("supportEmailField"));
    m_email->lineEdit()->setObjectName(QStringLiteral("supportEmailInput"));
    m_email->lineEdit()->setAccessibleName(ContactSupportTexts::tr("Please enter your email address"));
    m_email->lineEdit()->addAction(QIcon(materialIcon(MaterialGlyph::email, 20, palette::color(palette::kIconGrey))),
                                  QLineEdit::LeadingPosition);
    column->addWidget(m_email);
    column->addSpacing(16);

    column->addWidget(fieldLabel(ContactSupportTexts::tr("You can describe your problem here")));
    m_message = new QPlainTextEdit;
    m_message->setObjectName(QStringLiteral("supportMessageField"));
    m_message->setAccessibleName(ContactSupportTexts::tr("You can describe your problem here"));
    m_message->setPlaceholderText(ContactSupportTexts::tr("I am having an issue with..."));
    // Tab moves on to the next field instead of typing a tab, which keeps the form usable from the
    // keyboard.
    m_message->setTabChangesFocus(true);
    const int lineHeight = m_message->fontMetrics().lineSpacing();
    // Room for five lines plus 16 pixels: a line spacing of 17 gives 17 * 5 + 16 = 101 pixels. The
    // height is fixed here once, from the font the field has at this point.
    m_message->setFixedHeight(lineHeight * 5 + 16);
    column->addWidget(m_message);
    m_messageError = new QLabel;
    m_messageError->setObjectName(QStringLiteral("supportMessageError"));
    m_messageError->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    m_messageError->hide();
    column->addWidget(m_messageError);
    column->addSpacing(16);

    // What leaves the computer with the request, told before it is sent.
    auto* sent = new QLabel(ContactSupportTexts::tr("Sent with your request: the subject, your address and message, a description of this computer (system, name, type and version of the app, install type, device identifier), the organisation and server of a professional vault or the synchronisation identifier of a personal vault, and the app's most recent log files (at most 6 MiB)."));
    sent->setObjectName(QStringLiteral("supportSentContent"));
    sent->setWordWrap(true);
    sent->setFont(QuorvelFont::hintItalic().font);
    column->addWidget(sent);
    column->addSpacing(16);

    auto* submitButton = new FilledPurpleButton([this] { submit(); }, ContactSupportTexts::tr("Submit"));
    submitButton->setObjectName(QStringLiteral("supportSubmitButton"));
    submitButton->setAccessibleName(submitButton->text());
    column->addWidget(submitButton);

    // The current vault wins, then the first of the list; with neither, the selection stays empty
    // and the request carries no vault index. This must come before rebuildVaultChoice(), which
    // marks the selected row by comparing indexes.
    if (const std::optional<CurrentVault> current = currentVault().value()) {
        m_selectedVault = current->index;
    } else if (!vaultListOrchestrator().value().empty()) {
        m_selectedVault = vaultIndex(vaultListOrchestrator().value().front());
    }
    if (const std::optional<std::string>& address = defaultEmailForSupportForm().value())
        m_email->setText(QString::fromStdString(*address));
    // QComboBox emits activated only when the user picks a row. The clear() and setCurrentIndex()
    // calls of a rebuild therefore never reach selectVault(), which would overwrite an address
    // being typed.
    connect(m_vaults, &QComboBox::activated, this, [this](int row) {
        selectVault(m_vaults->itemData(row).toLongLong());
    });
    rebuildVaultChoice();
    // Once after the form is first shown, the address follows the selected vault.
    QTimer::singleShot(0, this, [this] {
        if (m_selectedVault) selectVault(m_selectedVault);
    });
}

// Runs at construction and again when a listened value changes. It takes its subscriptions anew
// after clearing the old ones, so repeated runs don't pile up listeners.
void ContactSupportForm::rebuildVaultChoice()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    subscriber.listen(vaultListOrchestrator());
    subscriber.listen(currentVault());
    const auto& vaults = vaultListOrchestrator().value();
    // The question is only put when the answer is open: a current vault settles it, and so does a
    // list of one vault or none. The box is filled even while hidden.
    const bool ask = !currentVault().value() && vaults.size() > 1;
    m_vaultQuestion->setVisible(ask);
    m_vaults->clear();
    for (const VaultPublicDescription& vault : vaults) {
        // The index is stored as qlonglong to match the toLongLong() that reads it when a row is
        // picked.
        m_vaults->addItem(QString::fromStdString(vaultDisplayName(vault)), QVariant::fromValue<qlonglong>(vaultIndex(vault)));
        if (m_selectedVault == vaultIndex(vault)) m_vaults->setCurrentIndex(m_vaults->count() - 1);
    }
}

// Replaces whatever the address field holds with the vault's address, and empties it when the
// lookup finds none. Without an index only the selection changes and the typed address stays.
void ContactSupportForm::selectVault(std::optional<std::int64_t> index)
{
    m_selectedVault = index;
    if (!index) return;
    const std::optional<std::string> email = vaultEmailByIndex(vaultListOrchestrator().value(), index);
    m_email->setText(email ? QString::fromStdString(*email) : QString());
    m_email->lineEdit()->setCursorPosition(m_email->text().size());
}

// QPlainTextEdit has no validator of its own here, so the required-text check runs by hand and its
// message goes to the label under the field, which hides again once the text is valid.
bool ContactSupportForm::validateMessage()
{
    const std::optional<QString> error =
        qtValidation(useRequiredStringValidator(Language::localeName().toStdString()), m_message->toPlainText());
    m_messageError->setText(error.value_or(QString()));
    m_messageError->setVisible(error.has_value());
    return !error;
}

void ContactSupportForm::submit()
{
    // Both checks run before either result is tested, so a user with two wrong fields sees both
    // errors at once; joining the calls with && would skip the second.
    const bool emailValid = m_email->validate();
    const bool messageValid = validateMessage();
    if (!emailValid || !messageValid) return;
    ContactSupportStoryRequest request;
    request.emailAddress = m_email->text().toStdString();
    request.message = m_message->toPlainText().toStdString();
    request.subject = m_subject->currentData().toString().toStdString();
    request.vaultIndex = m_selectedVault;
    // Neither callback captures the form, so they can still run if the page was closed while the
    // request was being sent.
    request.onFailure = [] { TessalyNotifications::error(ContactSupportTexts::tr("Error sending support email.")); };
    request.onSuccess = [] {
        TessalyNotifications::success(ContactSupportTexts::tr("Email sent."));
        leaveAfterSending();
    };
    storySendContactSupport(std::move(request));
}

// Relabels the subjects in place: setItemText() keeps each row's data and the chosen row, which
// clearing and refilling the box would lose.
void ContactSupportForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    for (int row = 0; row < m_subject->count(); ++row) m_subject->setItemText(row, QCoreApplication::translate("ContactSupportForm", kSubjects[row].label));
}

ContactSupportPage::ContactSupportPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactSupportPage"));
    QVBoxLayout* column = settingsPageColumn(this, QCoreApplication::translate("ContactSupportPage", "Need to be recontacted?"));
    auto* body = new QWidget;
    m_arrangement = new QBoxLayout(QBoxLayout::TopToBottom, body);
    m_arrangement->setContentsMargins(24, 24, 24, 64);
    m_arrangement->setSpacing(24);
    m_main = new QWidget;
    auto* mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(new ContactSupportTitle);
    mainColumn->addSpacing(64);
    mainColumn->addWidget(new ContactSupportForm);
    m_help = new ContactSupportHelpSection;
    // The stretch of 1 against 0 gives the spare space to the form, while the help box keeps to
    // its own size at the top.
    m_arrangement->addWidget(m_main, 1);
    m_arrangement->addWidget(m_help, 0, Qt::AlignTop);
    column->addWidget(body);
    // Takes the height left over, so the body stays at the top of a tall window.
    column->addStretch(1);
    // Sets a first arrangement for the width at construction; resizeEvent() corrects it when the
    // page gets its real size.
    arrange();
}

// Reads the layout's own direction instead of a separate flag, so the answer can't drift from what
// is shown.
bool ContactSupportPage::isTwoColumns() const
{
    return m_arrangement->direction() == QBoxLayout::LeftToRight;
}

// Chooses the direction from the page's width; a width equal to the threshold already gives two
// columns.
void ContactSupportPage::arrange()
{
    const bool twoColumns = width() >= kSupportTwoColumnsWidth;
    m_arrangement->setDirection(twoColumns ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (twoColumns) {
        m_help->setFixedWidth(280);
    } else {
        // setFixedWidth() sets the minimum and the maximum together, so both must be released
        // here. Otherwise a window made wide and then narrow would keep a 280 pixel help box in
        // the single column.
        m_help->setMinimumWidth(0);
        m_help->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void ContactSupportPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

}  // namespace tessaly
