/*
 * Shows a dialog with two required names and gives them back once both pass validation. Enter in
 * the first field moves to the second, and Enter there does the same as the finish button. The
 * coroutine waits for the dialog to close and only then reads the fields, so they must still exist
 * at that point.
 */
#include "app/pages/folders/shared_vault_creation_form.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "app/pages/folders/name_form_field.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"

namespace tessaly {

namespace {

// Carries only the translation context "SharedVaultCreationForm" for the texts below.
class SharedVaultFormTexts {
    Q_DECLARE_TR_FUNCTIONS(SharedVaultCreationForm)
};

}  // namespace

QCoro::Task<std::optional<PersoSharedVaultForm>> showPersoSharedVaultCreationForm(QWidget* context,
                                                                                  std::string defaultDisplayName)
{
    auto* dialog = new AlertDialog(context, false);
    dialog->setObjectName(QStringLiteral("sharedVaultCreationForm"));
    auto* folderName = requiredNameField(SharedVaultFormTexts::tr("Shared folder name"), QStringLiteral("sharedFolderNameField"), false);
    auto* displayName = requiredNameField(SharedVaultFormTexts::tr("Your name to display in the shared folder"),
                                          QStringLiteral("sharedFolderDisplayNameField"), false);
    displayName->setText(QString::fromStdString(defaultDisplayName));
    dialog->content()->addWidget(folderName);
    dialog->content()->addSpacing(32);
    dialog->content()->addWidget(displayName);
    // Shared by the finish button and by Enter in the second field. When either name is missing
    // the dialog stays open, so an accepted result means that both were valid.
    const std::function<void()> finish = [dialog, folderName, displayName] {
        // Both fields show their message, not only the first one at fault.
        const bool folderValid = folderName->validate();
        const bool displayValid = displayName->validate();
        if (folderValid && displayValid) dialog->done(QDialog::Accepted);
    };
    // "Next" on the first field, "Finish" on the second.
    QObject::connect(folderName->lineEdit(), &QLineEdit::returnPressed, dialog,
                     [displayName] { displayName->lineEdit()->setFocus(); });
    QObject::connect(displayName->lineEdit(), &QLineEdit::returnPressed, dialog, finish);
    dialog->addAction(dialogButtonText(SharedVaultFormTexts::tr("Cancel")), [dialog] { dialog->done(QDialog::Rejected); },
                      QStringLiteral("cancelButton"), DialogActionRole::cancel);
    dialog->addAction(dialogButtonText(SharedVaultFormTexts::tr("Finish")), finish, QStringLiteral("finishButton"));
    dialog->setMinimumWidth(380);
    // The dialog may be destroyed while the coroutine is suspended, and its fields with it. These
    // guarded pointers then turn null where the plain ones would dangle.
    QPointer<FreezeSafeTextFormField> first(folderName);
    QPointer<FreezeSafeTextFormField> second(displayName);
    const int result = co_await execDialog(dialog);
    // Fields that are gone count as a cancellation, even if the result says accepted.
    if (result != QDialog::Accepted || !first || !second) co_return std::nullopt;
    co_return PersoSharedVaultForm{first->text().toStdString(), second->text().toStdString()};
}

}  // namespace tessaly
