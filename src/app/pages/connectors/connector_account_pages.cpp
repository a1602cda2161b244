/*
 * Builds the pages, the dialog and the tile through which a user creates, imports, edits and signs
 * in to accounts at a connector partner. Creation and edition follow one course: the constructor
 * lays out a form, the save button validates the fields, and the input goes into a request whose
 * callbacks show toasts and leave the page. Stories are coroutines that can outlive their page, so
 * page callbacks hold guarded pointers, and a flag on the page refuses a second request while one
 * runs. Both screens rely on order: inputs are matched to the requested or stored fields by
 * position.
 */
#include "app/pages/connectors/connector_account_pages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/suggestion_chips.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "model/connectors/shared_field_structure.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "stories/connectors/connector_stories.h"
#include "stories/validators/regexp.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

// QT_TRANSLATE_NOOP only marks a text for extraction; the lookup happens here at call time, under
// the same context name, so the two names must stay equal.
QString connectorText(const char* text) { return QCoreApplication::translate("ConnectorAccountPages", text); }

QString accountTitleLabel() { return connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Account title")); }

// These hints steer input methods such as an on-screen keyboard. They validate nothing: a hardware
// keyboard can still type letters into a phone number field.
Qt::InputMethodHints keyboardType(RequestableField type)
{
    switch (type) {
    case RequestableField::dateOfBirth: return Qt::ImhDate | Qt::ImhTime;
    case RequestableField::email: return Qt::ImhEmailCharactersOnly;
    case RequestableField::phoneNumber: return Qt::ImhDigitsOnly;
    default: return Qt::ImhNone;
    }
}

// The e-mail a requested e-mail field starts with: the user's address in a professional vault.
QString initialEmail()
{
    const std::optional<VaultPublicDescription>& description = currentVaultDescriptionState().value();
    // With no description, or in a vault that is not professional, the field starts blank.
    if (!description) return {};
    if (const auto* pro = std::get_if<ProVaultPublicDescription>(&*description)) return QString::fromStdString(pro->email());
    return {};
}

std::optional<QString> emailError(const QString& text)
{
    static const QRegularExpression pattern(QString::fromUtf8(regexp::emailRegExp.data(), int(regexp::emailRegExp.size())));
    // An empty text is left to requiredFieldError, so it is reported as missing and not as badly
    // formatted.
    if (text.isEmpty()) return requiredFieldError(text);
    if (!pattern.match(text).hasMatch()) return connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Invalid format"));
    return std::nullopt;
}

// Reads value.address from the entry and checks each level's type on the way. An entry whose value
// is a map with a text address gives that text; one whose value is itself a text, or that lacks
// either key, gives an empty string instead of throwing.
std::string addressOf(const boost::json::object& entry)
{
    const auto* value = entry.if_contains("value");
    const auto* map = value ? value->if_object() : nullptr;
    const auto* address = map ? map->if_contains("address") : nullptr;
    if (!address || !address->is_string()) return {};
    return std::string(address->get_string());
}

// The edition constructor and onSavePressed() must both select entries with this same test, since
// the new addresses are matched to their fields by position.
bool isEmailEntry(const boost::json::object& entry)
{
    const auto* type = entry.if_contains("type");
    return type && type->is_string() && type->get_string() == "email";
}

QString entryKey(const boost::json::object& entry)
{
    const auto* key = entry.if_contains("key");
    return key && key->is_string() ? QString::fromUtf8(key->get_string().data(), int(key->get_string().size())) : QString();
}

// A page sends one request at a time: its flag drops once the story ended, if the page still exists.
QCoro::Task<> clearWhenDone(QCoro::Task<> story, QPointer<QObject> page, bool* busy)
{
    // The story is a by-value parameter, so this coroutine's frame keeps the task until it has
    // ended.
    co_await std::move(story);
    // The flag is a member of the page: once the page is deleted, the pointer dangles and must not
    // be written.
    if (page) *busy = false;
}

// Pops only while the page is on top. If another page has been opened above it, pop() would remove
// that one instead.
void closePage(QWidget* page)
{
    Navigator* navigator = Navigator::root();
    if (navigator && navigator->top() == page) navigator->pop();
}

}  // namespace

QCoro::Task<std::optional<std::string>> showRequestConnectorAccountTitlePage(QWidget* context, std::optional<std::string> initialTitle)
{
    auto* dialog = new AlertDialog(context, false);
    dialog->setObjectName(QStringLiteral("connectorAccountTitleDialog"));
    dialog->setTitle(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Import a connected account")));
    FreezeSafeTextFormField::Options options;
    options.label = accountTitleLabel();
    options.autocorrect = false;
    options.suggestions = false;
    options.personalisedLearning = false;
    options.capitalization = FreezeSafeTextFormField::Capitalization::sentences;
    options.autoValidate = FreezeSafeTextFormField::AutoValidate::onUserInteraction;
    options.validator = requiredFieldError;
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(QStringLiteral("connectorTitleField"));
    field->lineEdit()->setObjectName(QStringLiteral("connectorTitleFieldInput"));
    field->lineEdit()->setAccessibleName(options.label);
    field->setText(QString::fromStdString(initialTitle.value_or(std::string())));
    dialog->content()->addWidget(field);
    // Enter in the title is the dialog's primary action.
    const std::function<void()> save = [dialog, field] {
        // A title that fails validation keeps the dialog open. Code 1 is thus reached only with a
        // valid title, while Cancel ends with 0.
        if (field->validate()) dialog->done(1);
    };
    dialog->addAction(dialogButtonText(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Cancel"))),
                      [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"), DialogActionRole::cancel);
    dialog->addAction(dialogButtonText(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Save"))), save,
                      QStringLiteral("saveButton"), DialogActionRole::primary);
    dialog->setMinimumWidth(380);
    // The field lives in the dialog, which may be destroyed by the time the wait ends. Its text is
    // read only if the guard still holds; otherwise the answer is none, as for a cancel.
    QPointer<FreezeSafeTextFormField> guard(field);
    const int result = co_await execDialog(dialog);
    if (result != 1 || !guard) co_return std::nullopt;
    co_return guard->text().toStdString();
}

// The order of the steps matters: m_entriesBox needs its layout before buildEntries() fills it,
// and m_shownVault must be set before the subscriber compares against it.
CreateConnectorAccountScreen::CreateConnectorAccountScreen(std::string url, std::string buttonId,
                                                           std::vector<ButtonFieldDeclaration> fields, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_buttonId(std::move(buttonId)), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("createConnectorAccountPage"));
    auto* form = new QWidget;
    const FormFrame frame = buildFormFrame(form, true, [this] { onCreateAccountPressed(); });
    frame.saveButton->setObjectName(QStringLiteral("connectorCreateButton"));
    frame.saveButton->setText(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Send data and create account")));
    frame.saveButton->setAccessibleName(frame.saveButton->text());
    QVBoxLayout* column = frame.column;

    QLabel* intro = plainLabel(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Create new account for")) + QLatin1Char('\n') +
                                   QString::fromStdString(m_url),
                               QuorvelFont::bodyNormal());
    intro->setObjectName(QStringLiteral("connectorIntro"));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);

    m_title = formTextField("connectorTitleField", accountTitleLabel(), QString(), requiredFieldError, true);
    // The title starts as the bare host, without scheme, port or path. An address without a scheme
    // still parses, as a relative URL with no host, so the title then starts empty and the
    // required check holds the form back.
    const QUrl parsed(QString::fromStdString(m_url), QUrl::StrictMode);
    m_title->setText(parsed.isValid() ? parsed.host() : QString());
    column->addWidget(m_title);

    // The requested fields get a box of their own so that a rebuild replaces only them; the title
    // keeps what the user typed.
    m_entriesBox = new QWidget;
    auto* entries = new QVBoxLayout(m_entriesBox);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(12);
    column->addWidget(m_entriesBox);
    column->addStretch();

    // The texts hold what suits the current vault: made again when another vault becomes current.
    m_shownVault = currentVault().value();
    m_subscriber = new RebuildSubscriber(this, [this] {
        // Each run drops the earlier subscription and takes it again, so the page goes on
        // following the vault.
        m_subscriber->clear();
        m_subscriber->subscriber().listen(currentVault());
        // A notification that leaves the same vault current must not rebuild, as that would throw
        // away the input typed so far.
        if (currentVault().value() == m_shownVault) return;
        m_shownVault = currentVault().value();
        buildEntries();
    });
    m_subscriber->subscriber().listen(currentVault());
    buildEntries();
    framePage(this, QString::fromStdString(currentVaultNameState().value()), form);
}

// Replaces the inputs with one entry for each element of m_fields, in the same order.
// onCreateAccountPressed() depends on that order, because the values are sent as a plain list
// beside the fields. Anything typed before is lost.
void CreateConnectorAccountScreen::buildEntries()
{
    auto* layout = static_cast<QVBoxLayout*>(m_entriesBox->layout());
    discardLayoutWidgets(layout);
    // The old entries are raw pointers to the widgets just discarded, so they have to go as well.
    m_entries.clear();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const ButtonFieldDeclaration& field = m_fields[i];
        Entry entry;
        const std::string name = "connectorField_" + std::to_string(i);
        if (field.type == RequestableField::newsletterConsent) {
            entry.consent = new QCheckBox(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Receive the newsletter")));
            entry.consent->setObjectName(QString::fromStdString(name));
            layout->addWidget(entry.consent);
        } else {
            // A field that does not say whether it is mandatory counts as optional and gets an
            // empty validator.
            const bool mandatory = field.mandatory.value_or(false);
            entry.text = formTextField(name.c_str(), QString::fromStdString(field.key), QString(),
                                       mandatory ? FieldValidator(requiredFieldError) : FieldValidator(), false);
            // The hints are added to those formTextField() has set, not put in their place.
            entry.text->lineEdit()->setInputMethodHints(entry.text->lineEdit()->inputMethodHints() | keyboardType(field.type));
            layout->addWidget(entry.text);
            if (field.type == RequestableField::email) {
                entry.text->setText(initialEmail());
                // The callback belongs to the suggestion row, a separate widget, so it must not
                // assume that the text field still exists.
                QPointer<FreezeSafeTextFormField> text(entry.text);
                entry.suggestions = new LoginSuggestionRow([text](const QString& chosen) {
                    if (text) text->setText(chosen);
                });
                entry.suggestions->setObjectName(QString::fromStdString(name + "Suggestions"));
                // The address was set before the connection below exists, so textChanged cannot
                // report it and the row is given it by hand. Later changes, a chosen suggestion
                // included, arrive through the signal.
                entry.suggestions->setInput(entry.text->text());
                connect(entry.text->lineEdit(), &QLineEdit::textChanged, entry.suggestions, &LoginSuggestionRow::setInput);
                layout->addWidget(entry.suggestions);
            }
        }
        m_entries.push_back(entry);
    }
}

void CreateConnectorAccountScreen::onCreateAccountPressed()
{
    if (m_sending) return;
    // Validation does not stop at the first failure, so every wrong field shows its error at once.
    // Consent entries have no text field and are skipped.
    bool valid = m_title->validate();
    for (const Entry& entry : m_entries)
        if (entry.text && !entry.text->validate()) valid = false;
    if (!valid) return;
    ConnectorStories::CreateRequest request;
    request.title = m_title->text().toStdString();
    request.buttonId = m_buttonId;
    // values[i] answers m_fields[i]. An e-mail field followed by a ticked newsletter box gives two
    // values: the typed address, then "true".
    for (const Entry& entry : m_entries) {
        // The consent travels as the partner reads a yes/no value.
        request.values.push_back(entry.consent ? (entry.consent->isChecked() ? "true" : "false") : entry.text->text().toStdString());
    }
    // Copied, not moved: after an error the page stays open and needs its fields for the next
    // attempt.
    request.fields = m_fields;
    request.partnerUrl = m_url;
    QPointer<CreateConnectorAccountScreen> self(this);
    request.onSuccess = [self] {
        TessalyNotifications::success(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Account created")));
        // The toast appears in any case, but only a page still mounted leads back to the vault; a
        // user who has already left is not moved.
        if (self && Navigator::root() && Navigator::root()->isMounted(self)) finishToVaultPage();
    };
    request.onError = [] { TessalyNotifications::error(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Account creation error: "))); };
    // Set before the story starts. A QCoro task runs at once up to its first suspension, so a
    // story that ends immediately would clear the flag first, and setting it afterwards would
    // block the page for good.
    m_sending = true;
    clearWhenDone(ConnectorStories::onCreateConnectorAccount(std::move(request)), QPointer<QObject>(this), &m_sending);
}

// The account is shared and const: edits stay in the widgets until onSavePressed() copies them
// into a request.
EditConnectorAccountScreen::EditConnectorAccountScreen(std::shared_ptr<const ConnectorAccountState> account, QWidget* parent)
    : QWidget(parent), m_account(std::move(account))
{
    setObjectName(QStringLiteral("editConnectorAccountPage"));
    auto* form = new QWidget;
    const FormFrame frame = buildFormFrame(form, false, [this] { onSavePressed(); });
    frame.saveButton->setObjectName(QStringLiteral("connectorSaveButton"));
    frame.saveButton->setText(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Save")));
    frame.saveButton->setAccessibleName(frame.saveButton->text());
    frame.saveButton->setIcon(materialButtonIcon(MaterialGlyph::saveAlt, 20, Qt::white));
    QVBoxLayout* column = frame.column;
    column->setSpacing(24);
    m_title = formTextField("connectorTitleField", accountTitleLabel(), QString(), requiredFieldError, true);
    m_title->setText(QString::fromStdString(m_account->name()));
    column->addWidget(m_title);
    for (const boost::json::object& entry : m_account->accountData()) {
        if (!isEmailEntry(entry)) continue;
        // The number counts the e-mail fields, not the entries: a phone entry followed by two
        // e-mails gives connectorEmailField_0 and connectorEmailField_1.
        const std::string name = "connectorEmailField_" + std::to_string(m_emails.size());
        auto* field = formTextField(name.c_str(), entryKey(entry), QString(), emailError, false);
        field->lineEdit()->setInputMethodHints(field->lineEdit()->inputMethodHints() | Qt::ImhEmailCharactersOnly);
        field->setText(QString::fromStdString(addressOf(entry)));
        column->addWidget(field);
        m_emails.push_back(field);
    }
    const NoteField note = buildNoteField();
    m_note = note.edit;
    // A missing note shows as empty text, and saving sends an empty string for it, not an absent
    // value.
    m_note->setPlainText(QString::fromStdString(m_account->note().value_or(std::string())));
    column->addWidget(note.box);
    column->addStretch();
    framePage(this, connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Account edition")), form);
}

// Hides QWidget::close(): within this class, close() leaves through the navigator instead of
// closing the widget.
void EditConnectorAccountScreen::close() { closePage(this); }

void EditConnectorAccountScreen::onSavePressed()
{
    if (m_saving) return;
    bool valid = m_title->validate();
    for (FreezeSafeTextFormField* email : m_emails)
        if (!email->validate()) valid = false;
    if (!valid) return;
    ConnectorStories::EditRequest request;
    // Walks the same const list as the constructor, so emailFields[i] and newAddresses[i] concern
    // the same entry.
    for (const boost::json::object& entry : m_account->accountData())
        if (isEmailEntry(entry)) request.emailFields.push_back(SharedFieldStructure::fromMap(entry));
    request.newTitle = m_title->text().toStdString();
    request.newNote = m_note->toPlainText().toStdString();
    for (FreezeSafeTextFormField* email : m_emails) request.newAddresses.push_back(email->text().toStdString());
    request.account = m_account;
    QPointer<EditConnectorAccountScreen> self(this);
    const QString updateError = connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Data update error: "));
    // Nothing to save ends the edition without a toast. The two error callbacks leave the page
    // open with its input.
    request.onNoChange = [self] {
        if (self) self->close();
    };
    request.onSuccess = [self] {
        TessalyNotifications::success(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Account edited")));
        if (self) self->close();
    };
    // The partner's message follows the label when the exception has one; otherwise the label
    // stands alone.
    request.onPartnerError = [updateError](const TessalyException& error) {
        TessalyNotifications::error(updateError + exceptionMessage(error).value_or(QString()));
    };
    request.onError = [updateError] { TessalyNotifications::error(updateError); };
    m_saving = true;
    clearWhenDone(ConnectorStories::onEditConnectorAccount(std::move(request)), QPointer<QObject>(this), &m_saving);
}

ConnectorAccountTile::ConnectorAccountTile(std::shared_ptr<const ConnectorAccountState> account, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("connectorAccountTile"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Shared by the card and its button. It holds the account itself, not the tile, so it needs
    // nothing from this widget when it runs.
    const auto onConnectPressed = [account] {
        std::function<void(const std::string&)> onError = [](const std::string& error) {
            TessalyNotifications::error(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Cannot connect: ")) +
                                        QString::fromStdString(error));
        };
        ConnectorStories::connect(account->login(), std::move(onError), account->password(), account->url());
    };
    auto* connectButton = cardIconButton("connectButton", MaterialGlyph::launch,
                                         connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Connect")), onConnectPressed);
    auto* subtitle = TileCardUrlSubtitle(QString::fromStdString(account->url()));
    subtitle->setObjectName(QStringLiteral("connectorUrlText"));
    auto* card = new TileCard(connectorText(QT_TRANSLATE_NOOP("ConnectorAccountPages", "Url")), subtitle, onConnectPressed, QList<QWidget*>{connectButton});
    card->textArea()->setObjectName(QStringLiteral("connectorUrlCard"));
    column->addWidget(card);
}

void openConnectorAccountCreation(std::string url, std::string buttonId, std::vector<ButtonFieldDeclaration> fields)
{
    // The page is created only once a navigator is there to receive it, so none is left without an
    // owner.
    if (Navigator* navigator = Navigator::root())
        navigator->push(new CreateConnectorAccountScreen(std::move(url), std::move(buttonId), std::move(fields)));
}

void openConnectorAccountEdition(std::shared_ptr<const ConnectorAccountState> account)
{
    // The screen's constructor dereferences the account, so a null one has to stop here.
    if (!account) return;
    if (Navigator* navigator = Navigator::root()) navigator->push(new EditConnectorAccountScreen(std::move(account)));
}

}  // namespace tessaly
