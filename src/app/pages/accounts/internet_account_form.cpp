/*
 * Builds the account form as one column of widgets and keeps the TOTP key and the folder id, which
 * have no editable text field, in members beside them. The constructor creates the widgets, fills
 * them from the initial account, then connects the text listeners and runs each one's work once by
 * hand. On a submit, validation comes first and values() then gathers widgets and members into one
 * struct for the callback. Dialogs run as coroutines that can outlast the form, so they reach it
 * through a QPointer. Strength feedback goes from estimateStrength() to showFeedback(), and the
 * password field's focus decides whether the suggestions show.
 */
#include "app/pages/accounts/internet_account_form.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/new_totp_scan_page.h"
#include "app/pages/accounts/password_generator_sheet.h"
#include "app/pages/accounts/suggestion_chips.h"
#include "app/pages/folders/folder_picker.h"
#include "state/engine/value_notifier.h"
#include "stories/strength/tessaly_zxcvbn.h"
#include "ui/l10n/language.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

// The settings are moved into the member first, so the body reads m_settings and not the emptied
// parameter. The estimator takes the interface language once, here: a later change of language
// does not reach it.
InternetAccountForm::InternetAccountForm(Settings settings, std::function<void(InternetAccountFormValues)> onSubmit,
                                         QWidget* parent)
    : QWidget(parent),
      m_settings(std::move(settings)),
      m_onSubmit(std::move(onSubmit)),
      m_obscurePassword(std::make_unique<ValueNotifier<bool>>(true)),
      m_estimator(std::make_unique<TessalyZxcvbn>(TessalyZxcvbn::forAccountForm(Language::localeName().toStdString())))
{
    setObjectName(QStringLiteral("internetAccountForm"));
    // Points into m_settings, so it stays valid for the whole constructor. Null means that there
    // is no account to start from.
    const InternetAccountState* initial = m_settings.initialAccount ? &*m_settings.initialAccount : nullptr;
    m_totp = initial ? initial->totp() : std::nullopt;
    // An empty parent id becomes "0_0", the same id the creation page uses when it is given none,
    // so m_folderId is not empty when the form opens.
    m_folderId = initial && !initial->parentID().empty() ? initial->parentID() : std::string("0_0");

    // The order of the addWidget() calls on this column is the order on screen. The frame's save
    // action goes through submit(), so it meets the same checks as a direct call.
    const FormFrame frame = buildFormFrame(this, m_settings.isCreation, [this] { submit(); });
    m_column = frame.column;
    m_save = frame.saveButton;

    if (m_settings.showWebsiteSuggestions) {
        // The callback uses m_title and m_urls, which are filled only further down; that works
        // because it runs on a pick, after the constructor. m_urls.front() is always there by
        // then: the constructor adds a first row, and that row gets no remove button.
        m_websites = new WebsiteSuggestions([this](const WebsiteConfig& site) {
            m_title->setText(QString::fromStdString(site.name));
            // The textChanged listener feeds the list too, but QLineEdit does not emit the signal
            // when the text stays the same. This call covers a pick equal to the current title.
            m_websites->setInput(m_title->text());
            m_urls.front().field->setText(QString::fromStdString(site.url));
        });
        m_column->addWidget(m_websites);
    }

    m_title = singleLineField("titleField", QCoreApplication::translate("InternetAccountForm", "Account title"),
                              QCoreApplication::translate("InternetAccountForm", "Website name"), requiredFieldError, true);
    m_column->addWidget(m_title);
    m_login = singleLineField("loginField", QCoreApplication::translate("InternetAccountForm", "Login/email for this website"), QCoreApplication::translate("InternetAccountForm", "name@example.com"));
    // Added to the hints already set. It only guides the input method, such as an on-screen
    // keyboard: the field has no validator, so a login that is no email address is accepted.
    m_login->lineEdit()->setInputMethodHints(m_login->lineEdit()->inputMethodHints() | Qt::ImhEmailCharactersOnly);
    m_column->addWidget(m_login);
    m_loginSuggestions = new LoginSuggestionRow([this](const QString& login) {
        m_login->setText(login);
        m_loginSuggestions->setInput(login);
    });
    m_column->addWidget(m_loginSuggestions);

    m_password = singleLineField("passwordField", QCoreApplication::translate("InternetAccountForm", "Password for this website"), {});
    // Matches the flag's starting value of true, since the listener that keeps both in step is
    // only added at the end of the next block.
    m_password->setObscured(true);
    {
        auto* eye = new ObscureTextButton(*m_obscurePassword);
        eye->setObjectName(QStringLiteral("passwordEye"));
        QToolButton* generator = cardIconButton("generatePasswordButton", MaterialGlyph::password, QCoreApplication::translate("InternetAccountForm", "Generate password"),
                                                [this] { pickGeneratedPassword(); }, 24);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(m_password, 1);
        rowLayout->addWidget(eye, 0, Qt::AlignBottom);
        rowLayout->addWidget(generator, 0, Qt::AlignBottom);
        m_column->addWidget(row);
        // Whoever changes visibility sets the flag and not the field: this listener then carries
        // the new value over. Setting the field directly would leave the eye button out of step.
        m_obscurePassword->addListener([this] { m_password->setObscured(m_obscurePassword->value()); });
    }
    m_warningRow = new QWidget;
    {
        auto* rowLayout = new QHBoxLayout(m_warningRow);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel;
        icon->setPixmap(materialIcon(MaterialGlyph::warning, 20, palette::color(palette::kWarningOrange), devicePixelRatioF()));
        rowLayout->addWidget(icon);
        m_warning = plainLabel({}, QuorvelFont::bodyNormal());
        m_warning->setObjectName(QStringLiteral("passwordWarning"));
        m_warning->setWordWrap(true);
        m_warning->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kWarningOrange)));
        rowLayout->addWidget(m_warning, 1);
    }
    m_column->addWidget(m_warningRow);
    m_suggestionBlock = plainLabel({}, QuorvelFont::bodyNormal());
    m_suggestionBlock->setObjectName(QStringLiteral("passwordSuggestions"));
    m_suggestionBlock->setWordWrap(true);
    // Its room is kept for the most suggestions: fewer start under the warning, not in its middle.
    m_suggestionBlock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_column->addWidget(m_suggestionBlock);
    // The strength feedback comes and goes with each key and with the focus: its room is kept,
    // so that the fields under it never move while the user types or clicks.
    keepRoomWhenHidden(m_warningRow);
    keepRoomWhenHidden(m_suggestionBlock);

    // Left empty here to fix its place between the password and the addresses; rebuildTotpField()
    // fills and empties it later.
    m_totpRow = new QWidget;
    new QHBoxLayout(m_totpRow);
    m_totpRow->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_totpRow);

    // The address rows have a column of their own, so that a row added later lands after the other
    // addresses and not at the end of the form.
    auto* urls = new QWidget;
    m_urlColumn = new QVBoxLayout(urls);
    m_urlColumn->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(urls);

    // Each pick is written to m_folderId, and values() reads that member and not the widget. A
    // hidden picker therefore still hands out the folder the form started with.
    m_folder = new FolderPickerFormField(m_folderId, [this](const std::string& id) { m_folderId = id; });
    m_folder->setObjectName(QStringLiteral("folderField"));
    m_folder->setVisible(m_settings.showFolderField);
    m_column->addWidget(m_folder);

    const NoteField note = buildNoteField();
    m_noteBox = note.box;
    m_note = note.edit;
    m_column->addWidget(m_noteBox);

    auto* addField = new AddFieldButton({});
    m_addMenu = addField->entriesMenu();
    // The entries depend on whether a note and a key are there at that moment, so they are made
    // anew at each opening.
    connect(m_addMenu, &QMenu::aboutToShow, this, [this] { rebuildAddMenu(); });
    // The form is not on screen yet, so the note box counts as not visible and the Note entry is
    // added even for an account that has a note. The rebuild at the opening puts that right.
    rebuildAddMenu();
    m_column->addWidget(addField, 0, Qt::AlignLeft);
    m_column->addStretch();

    // Initial values, read once: later changes of the account do not reach the form.
    if (initial) {
        m_title->setText(QString::fromStdString(initial->name()));
        m_login->setText(QString::fromStdString(initial->login()));
        m_password->setText(QString::fromStdString(initial->password()));
        m_note->setPlainText(QString::fromStdString(initial->note().value_or(std::string())));
        for (const std::string& url : initial->urls()) addUrlField(QString::fromStdString(url));
    }
    // Keeps the rule that there is at least one address row, for a new account as for one saved
    // without addresses.
    if (m_urls.empty()) addUrlField({});
    m_noteBox->setVisible(!m_note->toPlainText().isEmpty());
    rebuildTotpField();

    // Connected after the fields are filled, so filling them does not set off the listeners; the
    // direct calls between the connections bring each helper up to date once.
    connect(m_title->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_websites) m_websites->setInput(text);
    });
    if (m_websites) m_websites->setInput(m_title->text());
    connect(m_login->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_loginSuggestions->setInput(text); });
    m_loginSuggestions->setInput(m_login->text());
    connect(m_password->lineEdit(), &QLineEdit::textChanged, this, [this] { estimateStrength(); });
    // Focus events go to the inner line edit and not to the form, so eventFilter() is the way to
    // learn of them.
    m_password->lineEdit()->installEventFilter(this);
    // The room of an empty password's feedback, the most suggestions there are, from the start: an
    // account opened with a strong password would otherwise push the fields down at its first
    // weak keystroke.
    if (!m_password->text().isEmpty()) {
        TessalyZxcvbn::Estimate blank = m_estimator->estimate(" ");
        showFeedback(blank.warning, std::move(blank.suggestions));
    }
    // Replaces the feedback of the blank password with that of the real one. The text changes, but
    // the minimum height reached just before stays.
    estimateStrength();
    // After the first frame: a hidden field cannot take the focus.
    QTimer::singleShot(0, m_title->lineEdit(), [edit = m_title->lineEdit()] { edit->setFocus(Qt::OtherFocusReason); });
}

// Members are destroyed before the QWidget base deletes the child widgets. Left to the base, the
// eye would still exist when the notifier it refers to is gone.
InternetAccountForm::~InternetAccountForm()
{
    // The eye listens to the flag this form owns: it goes first.
    qDeleteAll(findChildren<ObscureTextButton*>());
}

FreezeSafeTextFormField* InternetAccountForm::singleLineField(const char* name, const QString& label, const QString& hint,
                                                              std::function<std::optional<QString>(const QString&)> validator,
                                                              bool capitaliseSentences)
{
    return formTextField(name, label, hint, std::move(validator), capitaliseSentences);
}

// The label made here is a placeholder: relabelUrlFields() sets the real one once the row is in
// m_urls. The validator captures the form and not a count, so a field made as the only one follows
// the rule for three when there are three.
void InternetAccountForm::addUrlField(const QString& text)
{
    // The rule needs the number of fields at the time of the submit.
    FreezeSafeTextFormField* field =
        singleLineField("urlField", urlFieldLabel(1, 1), QCoreApplication::translate("InternetAccountForm", "https://www.example.com"),
                        [this](const QString& text) { return urlFieldError(text, static_cast<int>(m_urls.size())); });
    field->lineEdit()->setInputMethodHints(field->lineEdit()->inputMethodHints() | Qt::ImhUrlCharactersOnly);
    field->setText(text);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(field, 1);
    // Tested before the new row is stored, so the first row has no remove button and keeps none
    // when others follow. The second row sees a size of 1 and gets one.
    if (!m_urls.empty()) {
        QToolButton* remove = cardIconButton("removeUrlButton", MaterialGlyph::removeCircleOutline, QCoreApplication::translate("InternetAccountForm", "Remove"),
                                             [this, row] { removeUrlField(row); }, 24);
        rowLayout->addWidget(remove, 0, Qt::AlignVCenter);
    }
    m_urlColumn->addWidget(row);
    // A widget added under a shown one stays hidden until shown itself.
    row->show();
    m_urls.push_back({row, field});
    // Earlier rows change too: when a second row comes, the first goes from label (1, 1) to (1,
    // 2).
    relabelUrlFields();
}

// The row is found by its pointer and not by an index, because an index captured by a button would
// be out of date after an earlier row is removed.
void InternetAccountForm::removeUrlField(QWidget* row)
{
    for (auto it = m_urls.begin(); it != m_urls.end(); ++it) {
        if (it->row != row) continue;
        // Erasing invalidates the iterator, so the loop has to end here. The call comes from the
        // click of a button inside this row, which is why the row goes through discardWidget() and
        // not a plain delete.
        m_urls.erase(it);
        discardWidget(row);
        break;
    }
    relabelUrlFields();
}

// Names and labels follow the position: with rows 0, 1 and 2, removing row 1 turns urlField_2 into
// urlField_1. Names count from 0, labels from 1.
void InternetAccountForm::relabelUrlFields()
{
    const int count = static_cast<int>(m_urls.size());
    for (int i = 0; i < count; ++i) {
        FreezeSafeTextFormField* field = m_urls[static_cast<std::size_t>(i)].field;
        field->setObjectName(QStringLiteral("urlField_%1").arg(i));
        field->lineEdit()->setObjectName(QStringLiteral("urlFieldInput_%1").arg(i));
        const QString label = urlFieldLabel(i + 1, count);
        field->setLabelText(label);
        field->lineEdit()->setAccessibleName(label);
    }
}

void InternetAccountForm::rebuildAddMenu()
{
    // QMenu deletes the actions it owns when cleared, and their connections go with them, so
    // repeated rebuilds do not pile up handlers.
    m_addMenu->clear();
    QAction* url = m_addMenu->addAction(materialButtonIcon(MaterialGlyph::link, 20, palette::color(palette::kIconGrey)), QCoreApplication::translate("InternetAccountForm", "Url"));
    url->setObjectName(QStringLiteral("addUrlEntry"));
    connect(url, &QAction::triggered, this, [this] { addUrlField({}); });
    // A note box already on screen needs no entry. isVisible() is also false while a parent is
    // hidden, which does not matter when the menu opens from a visible form.
    if (!m_noteBox->isVisible()) {
        QAction* note = m_addMenu->addAction(materialButtonIcon(MaterialGlyph::description, 20, palette::color(palette::kIconGrey)), QCoreApplication::translate("InternetAccountForm", "Note"));
        note->setObjectName(QStringLiteral("addNoteEntry"));
        connect(note, &QAction::triggered, this, [this] {
            m_noteBox->show();
            m_note->setFocus();
        });
    }
    // The form holds one key at most: the entry comes back only after the present key is deleted.
    if (!m_totp) {
        QAction* totp = m_addMenu->addAction(materialButtonIcon(MaterialGlyph::qrCodeScanner, 20, palette::color(palette::kIconGrey)), QCoreApplication::translate("InternetAccountForm", "TOTP"));
        totp->setObjectName(QStringLiteral("addTotpEntry"));
        connect(totp, &QAction::triggered, this, [this] { addTotpKey(); });
    }
}

// Has to run after each change of m_totp, since the row is not bound to it. It throws away the old
// field and button and builds both again from the member, so it can be called in any state.
void InternetAccountForm::rebuildTotpField()
{
    QLayout* layout = m_totpRow->layout();
    discardLayoutWidgets(layout);
    // Cleared before the early return, so that the pointer does not keep referring to a discarded
    // field when there is no key.
    m_totpField = nullptr;
    m_totpRow->setVisible(m_totp.has_value());
    if (!m_totp) return;
    FreezeSafeTextFormField::Options options;
    options.label = QCoreApplication::translate("InternetAccountForm", "TOTP code") + QStringLiteral(" - ") + QString::fromStdString(m_totp->secret);
    // Together with the NoFocus policy below, this makes the Tab key pass over a field that cannot
    // be edited.
    options.canRequestFocus = false;
    m_totpField = new FreezeSafeTextFormField(options);
    m_totpField->setObjectName(QStringLiteral("totpField"));
    m_totpField->lineEdit()->setReadOnly(true);
    m_totpField->lineEdit()->setFocusPolicy(Qt::NoFocus);
    QToolButton* remove = cardIconButton("deleteTotpButton", MaterialGlyph::delete_, QCoreApplication::translate("InternetAccountForm", "Delete"), [this] { deleteTotpKey(); }, 24);
    layout->addWidget(m_totpField);
    layout->addWidget(remove);
    m_totpField->show();
    remove->show();
}

void InternetAccountForm::addTotpKey()
{
    // The form is a parameter and not a capture: parameters are kept in the coroutine's frame,
    // while captures would die with the lambda object at the end of this statement, before the
    // dialog is answered.
    [](QPointer<InternetAccountForm> form) -> QCoro::Task<> {
        const std::optional<TotpUrlDescriptor> key = co_await askNewTotpKey();
        // The form may have been closed while the dialog was open, and the dialog may return no
        // key; in both cases nothing is touched.
        if (!form || !key) co_return;
        form->m_totp = *key;
        form->rebuildTotpField();
    }(this);
}

void InternetAccountForm::deleteTotpKey()
{
    [](QPointer<InternetAccountForm> form) -> QCoro::Task<> {
        // The texts are locals of the coroutine, so they live on while the dialog is open.
        const QString message = QCoreApplication::translate("InternetAccountForm",
            "You are about to delete a TOTP key. If you continue, you may be locked out of your account forever. You should first remove the second factor TOTP authentication in this website account preferences. Deleting a TOTP key cannot be undone.");
        const QString title = QCoreApplication::translate("InternetAccountForm", "Warning");
        auto asking = showDeletionConfirmationDialog(form, message, title);
        const bool confirmed = co_await std::move(asking);
        if (!form || !confirmed) co_return;
        // Only the form's own copy goes. The saved account keeps its key until a submit hands out
        // values without one.
        form->m_totp.reset();
        form->rebuildTotpField();
    }(this);
}

void InternetAccountForm::pickGeneratedPassword()
{
    [](QPointer<InternetAccountForm> form) -> QCoro::Task<> {
        auto sheet = showPasswordGeneratorBottomSheet(form);
        const std::optional<QString> chosen = co_await std::move(sheet);
        if (!form || !chosen) co_return;
        form->m_password->setText(*chosen);
        // Shows the generated password in clear. It goes through the notifier, so the eye and the
        // field change together.
        form->m_obscurePassword->setValue(false);
        form->estimateStrength();
    }(this);
}

void InternetAccountForm::estimateStrength()
{
    const QString password = m_password->text();
    // An empty password is estimated as a single space, so that an untouched field gets feedback
    // as well. Anything else is passed as typed.
    TessalyZxcvbn::Estimate estimate = m_estimator->estimate(password.isEmpty() ? " " : password.toStdString());
    showFeedback(estimate.warning, std::move(estimate.suggestions));
}

// Shared by the estimate of the real password and the constructor's blank one. The block's height
// only goes up: if three lines needed 60 pixels and a later text needs 20, the minimum stays
// max(60, 20) = 60.
void InternetAccountForm::showFeedback(const std::string& warning, std::vector<std::string> suggestions)
{
    m_warning->setText(QString::fromStdString(warning));
    m_warningRow->setVisible(!warning.empty());
    // Kept so that eventFilter() can decide on a focus change without a new estimate.
    m_suggestions = std::move(suggestions);
    QStringList lines;
    for (const std::string& suggestion : m_suggestions) lines << QString::fromStdString(suggestion);
    m_suggestionBlock->setText(strengthSuggestionsText(lines));
    // Room only grows: fewer suggestions leave their lines empty.
    m_suggestionBlock->setMinimumHeight(std::max(m_suggestionBlock->minimumHeight(), m_suggestionBlock->sizeHint().height()));
    // The warning shows whenever there is one; the suggestions also need the focus. eventFilter()
    // uses the same condition, and the two have to stay alike.
    m_suggestionBlock->setVisible(m_passwordFocused && !m_suggestions.empty());
}

bool InternetAccountForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_password->lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_passwordFocused = event->type() == QEvent::FocusIn;
        m_suggestionBlock->setVisible(m_passwordFocused && !m_suggestions.empty());
    }
    // The event is only observed: the base returns false, so the line edit still handles its own
    // focus change.
    return QWidget::eventFilter(watched, event);
}

void InternetAccountForm::setCanSubmit(bool canSubmit)
{
    // The flag is needed beside the disabled button, because submit() is public and can be called
    // without a click.
    m_canSubmit = canSubmit;
    m_save->setEnabled(canSubmit);
}

void InternetAccountForm::setShowFolderField(bool show)
{
    m_settings.showFolderField = show;
    m_folder->setVisible(show);
}

bool InternetAccountForm::validate()
{
    bool valid = m_title->validate();
    // validate() stands before "&& valid" on purpose: the other way round, a failed title would
    // skip the addresses and their errors would not show. Login and password are not checked.
    for (const UrlField& url : m_urls) valid = url.field->validate() && valid;
    return valid;
}

InternetAccountFormValues InternetAccountForm::values() const
{
    InternetAccountFormValues values;
    values.name = m_title->text().toStdString();
    values.login = m_login->text().toStdString();
    values.password = m_password->text().toStdString();
    // Empty rows are handed out as empty strings, so urls has as many entries as there are rows.
    for (const UrlField& url : m_urls) values.urls.push_back(url.field->text().toStdString());
    // Before the page shows as after: a note shown in the form counts.
    const QString note = m_noteBox->isVisibleTo(this) ? m_note->toPlainText() : QString();
    // A note that is empty or hidden is handed out as no value, not as an empty string.
    if (!note.isEmpty()) values.note = note.toStdString();
    values.parentID = m_folderId;
    values.totp = m_totp;
    return values;
}

// The callback gets a fresh copy of the values, and only when saving is allowed and the fields are
// valid. The form does not block a second submit itself: its page does so with setCanSubmit().
void InternetAccountForm::submit()
{
    if (!m_canSubmit) return;
    if (!validate()) return;
    if (m_onSubmit) m_onSubmit(values());
}

}  // namespace tessaly
