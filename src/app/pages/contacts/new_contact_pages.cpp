/*
 * Builds the pages for inviting a trusted contact, for accepting an invitation and for handing a
 * contact a recovery code. An invitation goes from the name form to the page with its code; an
 * acceptance goes from the code form to the name form and ends on the vault page. The pages hold
 * only widgets and form input: the stories do the work and answer through callbacks. A callback
 * that pushes the next page first checks that its own page still exists and is mounted, since the
 * user may have left meanwhile.
 */
#include "app/pages/contacts/new_contact_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "app/pages/contacts/contact_list_view.h"
#include "app/pages/contacts/contact_page_parts.h"
#include "app/pages/contacts/contact_rules.h"
#include "app/pages/creation/create_vault_pages.h"
#include "app/pages/pairing/transfer_code_input.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "state/credentials/element_lists.h"
#include "state/vaults/current_vault_values.h"
#include "stories/contacts/contact_protocol_links.h"
#include "stories/contacts/trusted_contact_stories.h"
#include "ui/l10n/exception_messages.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/qr_code.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

constexpr const char* kSampleFirstName = "Camille";

// Returns a copy, and an empty list while the state holds no value, in which case no name counts
// as taken. The validators call it at each check instead of keeping a list, so a contact that
// appears while a form is open is taken into account.
std::vector<TrustedContactState> currentContacts()
{
    const auto& contacts = trustedContactListState().value();
    return contacts ? *contacts : std::vector<TrustedContactState>{};
}

// `margin` applies to the left, top and right only; the bottom is fixed, so the default gives 24,
// 24, 24 and 128.
QVBoxLayout* scaffold(QWidget* page, const char* objectName, const QString& title, int margin = 24)
{
    QVBoxLayout* column = contactPageScaffold(page, objectName, title, QMargins(margin, margin, margin, 128));
    column->setSpacing(16);
    return column;
}

QLabel* wrappedLabel(const QString& text, const TextStyle& style, const char* objectName)
{
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// The object name goes to the inner line edit, not to the form field around it. An empty
// `validator` is accepted: the inviter's own name is passed without one.
FreezeSafeTextFormField* nameField(const QString& label, const QString& initial, const char* objectName,
                                   std::function<std::optional<QString>(const QString&)> validator,
                                   std::function<void(const QString&)> onSubmitted)
{
    FreezeSafeTextFormField::Options options;
    options.label = label;
    // The sample name is joined on after translation, so translators see only the "Ex: " part.
    options.hint = QCoreApplication::translate("NewContactScreen", "Ex: ") + QString::fromLatin1(kSampleFirstName);
    options.validator = std::move(validator);
    options.onSubmitted = std::move(onSubmitted);
    options.capitalization = FreezeSafeTextFormField::Capitalization::words;
    auto* field = new FreezeSafeTextFormField(options);
    field->setText(initial);
    field->lineEdit()->setObjectName(QString::fromLatin1(objectName));
    return field;
}

// The QR code of a link, then the code in the code font with its copy button.
void addCodeBlock(QVBoxLayout* column, const QString& link, const QString& code)
{
    // The QR code carries the whole link, while the label and the copy button below it carry the
    // bare code, which is what the contact types.
    auto* qr = new QrCodeView(link, 200);
    qr->setObjectName(QStringLiteral("contactQrCode"));
    column->addWidget(qr, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    QFont font = QuorvelFont::codeMono().font;
    font.setBold(true);
    font.setPointSize(20);
    // A recovery code starts with the server's long identifier: it breaks inside it too, so that
    // on a narrow window the code shows whole beside its copy button.
    auto* codeLabel = new WrappingLabel(code);
    codeLabel->setFont(font);
    codeLabel->setAlignment(Qt::AlignCenter);
    codeLabel->setObjectName(QStringLiteral("contactCode"));
    codeLabel->setAccessibleName(code);
    // The stretch gives the label all the width the copy button leaves, and with it the room to
    // wrap.
    row->addWidget(codeLabel, 1, Qt::AlignVCenter);
    auto* copy = new ClipboardButton(code, QStringLiteral("Code"), true);
    copy->setObjectName(QStringLiteral("copyCodeButton"));
    row->addWidget(copy, 0, Qt::AlignVCenter);
    column->addLayout(row);
}

// Shared by the invitation and recovery pages, hence the explicit translation context. It has
// nothing to save or wait for: both pages are built with a code that already exists.
QPushButton* finishButton()
{
    auto* finish = new FilledPurpleButton([] { finishToVaultPage(); }, QCoreApplication::translate("NewContactQRScreen", "Finish"));
    finish->setObjectName(QStringLiteral("finishButton"));
    return finish;
}

}  // namespace

// `m_initialName` both fills the contact field and is the one listed name the validator lets
// through. Re-inviting "Bob" therefore passes although Bob is in the list, while changing the
// field to "Ann" is refused if Ann is listed too. Enter in either field does the same as the Next
// button.
NewContactScreen::NewContactScreen(std::optional<QString> initialName, QWidget* parent)
    : QWidget(parent), m_initialName(std::move(initialName))
{
    QVBoxLayout* column = scaffold(this, "newContactPage", tr("Generate an invitation (1/2)"));
    const auto submit = [this](const QString&) { onNextPressed(); };
    m_contactName = nameField(
        tr("New trusted contact name"), m_initialName.value_or(QString()), "newContactNameField",
        [this](const QString& name) { return contactNameValidator(name, currentContacts(), m_initialName); }, submit);
    m_myName = nameField(tr("Your name for this invitation"), QString::fromStdString(currentVaultNameState().value()),
                         "inviterNameField", {}, submit);
    column->addWidget(m_contactName);
    column->addWidget(m_myName);
    auto* next = new FilledPurpleButton([this] { onNextPressed(); }, tr("Next"));
    next->setObjectName(QStringLiteral("nextButton"));
    column->addWidget(next);
    column->addStretch(1);
    m_contactName->lineEdit()->setFocus();
}

// Only the contact's name is checked; the inviter's name goes to the story as typed. An invalid
// name stops here, before any request is made.
void NewContactScreen::onNextPressed()
{
    if (!m_contactName->validate()) return;
    QPointer<NewContactScreen> page(this);
    // Stays empty for a first invitation. For a re-invitation it keeps the name the page was
    // opened with, even after an edit: "Bob" changed to "Bobby" sends contactName "Bobby" and
    // previousName "Bob".
    std::optional<std::string> previousName;
    if (m_initialName) previousName = m_initialName->toStdString();
    storyInviteNewTrustedContact(
        {.contactName = m_contactName->text().toStdString(),
         .previousName = std::move(previousName),
         .myName = m_myName->text().toStdString(),
         .onError = [] { TessalyNotifications::error(genericErrorMessage()); },
         .onSuccess = [page](const PhysicalDataTransferDTO& invitation) {
             // The navigator is looked up when the answer arrives, not when the request starts. A
             // null `page` means the form was destroyed, so it is tested before the pointer is
             // used; a form that exists but is no longer mounted must not push a page either.
             Navigator* navigator = Navigator::root();
             if (!page || !navigator || !navigator->isMounted(page)) return;
             navigator->push(new NewContactQRScreen(page->m_contactName->text(), page->m_myName->text(),
                                                    QString::fromStdString(invitation.physicalTransferCodes),
                                                    invitation.expirationDate));
         }});
}

// The message is composed once, in the initialiser, and the label, the copy button and message()
// all use that string, so the copied text is the one shown. `code` and `myName` are not moved
// there because the body still needs them for the QR link.
NewContactQRScreen::NewContactQRScreen(QString contactName, QString myName, QString code, DateTime expiry, QWidget* parent)
    : QWidget(parent), m_message(invitationMessage(code, myName, expiry))
{
    QVBoxLayout* column = scaffold(this, "newContactQrPage", tr("Generate an invitation (2/2)"));
    column->addWidget(wrappedLabel(tr("If %1 is next to you, show him/her this QR code to scan or copy.").arg(contactName),
                                   QuorvelFont::bodyNormal(), "contactQrExplanation"));
    addCodeBlock(column,
                 QString::fromStdString(storyBuildContactProtocolUrlForQRDisplay(code.toStdString(), myName.toStdString())),
                 code);
    column->addWidget(wrappedLabel(tr("If %1 is not next to you, you can send him/her this message:").arg(contactName),
                                   QuorvelFont::bodyNormal(), "contactMessageExplanation"));
    QLabel* message = wrappedLabel(m_message, QuorvelFont::bodyNormal(), "invitationMessage");
    // Part of the message can be selected with the mouse or the keyboard, besides the button that
    // copies the whole.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message->setContentsMargins(12, 12, 12, 12);
    message->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(palette::css(palette::kLightGrey)));
    column->addWidget(message);
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(plainLabel(tr("Copy Message"), QuorvelFont::bodyNormal()));
    auto* copy = new ClipboardButton(m_message, QStringLiteral("Message"), true);
    copy->setObjectName(QStringLiteral("copyMessageButton"));
    copyRow->addWidget(copy);
    copyRow->addStretch(1);
    column->addLayout(copyRow);
    column->addWidget(finishButton());
    column->addStretch(1);
}

NewContactScanScreen::NewContactScanScreen(QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* column = scaffold(this, "newContactScanPage", tr("Type or scan an invitation code (1/2)"));
    shrinkTitleToFit(this);
    column->addWidget(wrappedLabel(tr("Type or scan the code generated by your contact"), QuorvelFont::elementSubTitle(),
                                   "contactScanExplanation"));
    // The input's own callback and the Validate button lead to the same method, which does its own
    // checking, so neither path can skip it.
    m_code = new PhysicalDataTransferCodeInput(QString(), [this](const QString&) { retrieveContactNameAndNavigate(); });
    column->addWidget(m_code);
    auto* validate = new FilledPurpleButton([this] { retrieveContactNameAndNavigate(); }, tr("Validate"));
    validate->setObjectName(QStringLiteral("validateButton"));
    column->addWidget(validate);
    column->addStretch(1);
}

// A link the validator refuses leaves the field as it was; only an accepted link replaces or
// empties it.
void NewContactScanScreen::onScanned(const QString& link)
{
    if (!storyContactProtocolQRValidator(link.toStdString())) return;
    // The query is split while still percent-encoded and only the value found is decoded. With
    // "code=a%26b" this gives "a&b"; decoding first would turn the %26 into a separator and cut
    // the code to "a".
    const QUrlQuery query(QUrl(link).query(QUrl::FullyEncoded));
    const QString code = query.hasQueryItem(QStringLiteral("code")) ? query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)
                                                                   : QString();
    m_code->field()->setText(code);
    // The cursor goes behind the last character, so further typing continues the code.
    m_code->field()->lineEdit()->setCursorPosition(code.size());
}

// Looks up who sent the invitation and, on success, moves to the name choice. Each of the three
// failures shows its own notification and leaves the page open with the code in place, ready for
// correction.
void NewContactScanScreen::retrieveContactNameAndNavigate()
{
    if (!m_code->validate()) return;
    QPointer<NewContactScanScreen> page(this);
    storyRetrieveContactName(
        {.code = m_code->code().toStdString(),
         .onInvitationRevoked = [] { TessalyNotifications::error(tr("This invitation has been cancelled.")); },
         .onError = [] { TessalyNotifications::error(tr("Invalid code")); },
         .onSelfInvitation = [] { TessalyNotifications::error(tr("You cannot be a trusted contact for yourself.")); },
         .onSuccess = [page](const TrustedContactData& data) {
             Navigator* navigator = Navigator::root();
             if (!page || !navigator || !navigator->isMounted(page)) return;
             navigator->push(new NewContactSetNameScreen(data));
         }});
}

// The body reads `m_data`, as `data` has already been moved from. The validator gets no accepted
// name, unlike in a re-invitation: if the inviter signs as "Ann" and an Ann is already listed, the
// prefilled name is refused and the user has to choose another.
NewContactSetNameScreen::NewContactSetNameScreen(TrustedContactData data, QWidget* parent)
    : QWidget(parent), m_data(std::move(data))
{
    QVBoxLayout* column = scaffold(this, "newContactSetNamePage", tr("Choose the new contact name (2/2)"));
    shrinkTitleToFit(this);
    m_name = nameField(
        QCoreApplication::translate("NewContactScreen", "New trusted contact name"), QString::fromStdString(m_data.name),
        "newContactNameField", [](const QString& name) { return contactNameValidator(name, currentContacts()); },
        [this](const QString&) { checkCode(); });
    column->addWidget(m_name);
    auto* validate = new FilledPurpleButton([this] { checkCode(); }, tr("Validate"));
    validate->setObjectName(QStringLiteral("validateButton"));
    column->addWidget(validate);
    column->addStretch(1);
}

void NewContactSetNameScreen::checkCode()
{
    if (!m_name->validate()) return;
    // Copied because the success callback needs the name later. That callback captures nothing of
    // the page, so it can confirm and return to the vault even if the page has gone.
    const QString name = m_name->text();
    storyChooseNewContactName({.data = m_data,
                               .name = name.toStdString(),
                               .onError = [] { TessalyNotifications::error(genericErrorMessage()); },
                               .onSuccess = [name] {
                                   TessalyNotifications::success(tr("Trusted contact %1 added").arg(name));
                                   finishToVaultPage();
                               }});
}

// The page is created only once a navigator is there to receive it. The field is filled before the
// push, so the page never appears empty first.
void openContactInvitationCode(const QString& code)
{
    Navigator* navigator = Navigator::root();
    if (!navigator) return;
    auto* page = new NewContactScanScreen;
    // findChild() finds the input only because the page's constructor has already put it in the
    // layout; creating it later would make this a null pointer.
    page->findChild<PhysicalDataTransferCodeInput*>()->field()->setText(transferCodeCharacters(code));
    navigator->push(page);
}

// Skips the code page, since the data already holds what the lookup would have returned.
void openNewContactSetName(const TrustedContactData& data)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(new NewContactSetNameScreen(data));
}

// One page serves both kinds of recovery: `kind` selects the object name, the title and the link
// in the QR code, and the rest is the same.
ContactRestoreCodeScreen::ContactRestoreCodeScreen(ContactRestoreKind kind, QString contactName, DateTime expiry, QString code,
                                                   QWidget* parent)
    : QWidget(parent)
{
    const bool data = kind == ContactRestoreKind::dataBackup;
    QVBoxLayout* column = scaffold(this, data ? "contactBackupToRestorePage" : "contactMasterPasswordToRestorePage",
                                   data ? tr("Send backup to restore") : tr("Send master password backup to restore"));
    // The three values are filled in by a single arg() call, so a contact name that itself
    // contains "%2" is shown as written; chained calls would put the date into it.
    column->addWidget(wrappedLabel(tr("Send or show this code to %1 for scanning or copying. This code will expire on %2 at %3.")
                                       .arg(contactName, localizedExpiryDate(expiry), localizedExpiryTime(expiry)),
                                   QuorvelFont::bodyNormal(), "restoreCodeExplanation"));
    addCodeBlock(column, restoreLink(kind, code), code);
    column->addWidget(finishButton());
    column->addStretch(1);
}

// Static, so the link can be had without building a page. Every kind other than `dataBackup` gets
// the password link, so a new kind needs its own branch here and in the constructor.
QString ContactRestoreCodeScreen::restoreLink(ContactRestoreKind kind, const QString& code)
{
    const std::string link = kind == ContactRestoreKind::dataBackup ? buildDataBackupProtocolLink(code.toStdString())
                                                                    : buildPasswordBackupProtocolLink(code.toStdString());
    return QString::fromStdString(link);
}

}  // namespace tessaly
