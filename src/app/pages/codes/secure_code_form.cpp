/*
 * Builds the form for a secure code and turns its fields into a SecureCodeFormValues. The
 * constructor creates the widgets and fills them from the initial code; submit() validates,
 * gathers the values and passes them to the callback. Saving is left to that callback's owner, who
 * uses setCanSubmit() to block further submissions while a save is under way.
 */
#include "app/pages/codes/secure_code_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/folders/folder_picker.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

SecureCodeForm::SecureCodeForm(Settings settings, std::function<void(SecureCodeFormValues)> onSubmit, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("secureCodeForm"));
    // Points into m_settings, since the settings parameter has already been moved from.
    const SecureCodeState* initial = m_settings.initialCode ? &*m_settings.initialCode : nullptr;
    // Without an initial code, or with an empty parent ID, the folder falls back to "0_0", the
    // same default SecureCodeCreationScreen uses.
    m_folderId = initial && !initial->parentID().empty() ? initial->parentID() : std::string("0_0");
    const FormFrame frame = buildFormFrame(this, m_settings.isCreation, [this] { submit(); });
    m_save = frame.saveButton;
    QVBoxLayout* column = frame.column;

    QLabel* intro = plainLabel(QCoreApplication::translate("SecureCodeForm", "You can save a secret code : bike padlock, parking digicode, wifi code..."), QuorvelFont::bodyNormal());
    intro->setWordWrap(true);
    column->addWidget(intro);

    // Gives both text fields the same required-value check, which submit() triggers through
    // validate().
    const auto field = [](const char* name, const QString& label, const QString& hint, bool sentences) {
        return formTextField(name, label, hint, requiredFieldError, sentences);
    };
    m_title = field("codeTitleField", QCoreApplication::translate("SecureCodeForm", "Code title"), QCoreApplication::translate("SecureCodeForm", "Bike padlock"), true);
    column->addWidget(m_title);
    m_code = field("codeField", QCoreApplication::translate("SecureCodeForm", "Code"), QStringLiteral("1234"), false);
    column->addWidget(m_code);

    // Choices are written straight to m_folderId. When the picker is hidden, the initial folder is
    // still the one submitted.
    m_folder = new FolderPickerFormField(m_folderId, [this](const std::string& id) { m_folderId = id; });
    m_folder->setObjectName(QStringLiteral("folderField"));
    m_folder->setVisible(m_settings.showFolderField);
    column->addWidget(m_folder);

    const NoteField note = buildNoteField();
    m_noteBox = note.box;
    m_note = note.edit;
    column->addWidget(m_noteBox);

    auto* noteEntry = new QAction(materialButtonIcon(MaterialGlyph::description, 20, palette::color(palette::kIconGrey)), QCoreApplication::translate("SecureCodeForm", "Note"));
    noteEntry->setObjectName(QStringLiteral("addNoteEntry"));
    auto* addField = new AddFieldButton({noteEntry});
    m_addField = addField;
    // The note box and the button that adds it replace each other, and nothing here brings the
    // button back.
    connect(noteEntry, &QAction::triggered, this, [this] {
        m_noteBox->show();
        m_addField->hide();
        m_note->setFocus();
    });
    column->addWidget(addField, 0, Qt::AlignLeft);
    column->addStretch();

    if (initial) {
        m_title->setText(QString::fromStdString(initial->name()));
        m_code->setText(QString::fromStdString(initial->code()));
        m_note->setPlainText(QString::fromStdString(initial->note().value_or(std::string())));
    }
    // Decided after the initial values are filled in, so an existing note is visible from the
    // start.
    const bool showNote = !m_note->toPlainText().isEmpty();
    m_noteBox->setVisible(showNote);
    m_addField->setVisible(!showNote);
    // After the first frame: a hidden field cannot take the focus.
    QTimer::singleShot(0, m_title->lineEdit(), [edit = m_title->lineEdit()] { edit->setFocus(Qt::OtherFocusReason); });
}

void SecureCodeForm::setCanSubmit(bool canSubmit)
{
    // Kept besides the button state because submit() is public and can be called without the
    // button.
    m_canSubmit = canSubmit;
    m_save->setEnabled(canSubmit);
}

void SecureCodeForm::setShowFolderField(bool show)
{
    m_settings.showFolderField = show;
    m_folder->setVisible(show);
}

void SecureCodeForm::submit()
{
    if (!m_canSubmit) return;
    // Both fields are validated before the test, so both errors appear together; a short-circuit
    // would hide the second.
    const bool titleValid = m_title->validate();
    const bool codeValid = m_code->validate();
    if (!titleValid || !codeValid) return;
    SecureCodeFormValues values;
    values.name = m_title->text().toStdString();
    values.code = m_code->text().toStdString();
    // isVisible() is also false while a parent is hidden, so submit() expects the form to be on
    // screen.
    values.note = m_noteBox->isVisible() ? m_note->toPlainText().toStdString() : std::string();
    values.parentID = m_folderId;
    if (m_onSubmit) m_onSubmit(std::move(values));
}

}  // namespace tessaly
