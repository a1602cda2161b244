/*
 * Asks the user a question or shows information in a dialog, and hands the answer back through a
 * coroutine. A function puts content and buttons in an AlertDialog, awaits execDialog, then, where
 * an answer is wanted, reads the result code the buttons set with done(): 1 means accepted, other
 * codes count as a refusal. The deletion question is the general confirmation with fixed labels.
 * Parameters come by value since the coroutine suspends while the dialog is open, and a reference
 * to a caller's temporary could dangle by then. Input widgets read after the wait are held in a
 * QPointer.
 */
#include "ui/widgets/dialogs/shared_dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/views/internet_account_state.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/advice_tile.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/qr_code.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

// Holds nothing but a static tr(), which the free functions below lack. The class name is the
// translation context, so renaming it would detach existing translations.
class SharedDialogs {
    Q_DECLARE_TR_FUNCTIONS(SharedDialogs)
};

QLabel* messageLabel(const QString& text)
{
    QLabel* label = plainLabel(text, QuorvelFont::bodyNormal());
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    return label;
}

void colour(QPushButton* button, DialogTone tone)
{
    // A plain button gets no style sheet of its own, so the theme's colour stands.
    if (tone == DialogTone::plain) return;
    // Plain is gone by now, so whatever is not destructive turns orange; a new tone would too,
    // unless it gets its own case.
    const QRgb color = tone == DialogTone::destructive ? palette::kErrorRed : palette::kWarningOrange;
    button->setStyleSheet(QStringLiteral("color: %1;").arg(palette::color(color).name()));
}

}  // namespace

QCoro::Task<bool> showConfirmationDialog(QWidget* context, DialogLabel cancelLabel, QString message,
                                         DialogLabel confirmLabel, std::optional<QString> title,
                                         std::optional<QString> warningMessage)
{
    auto* dialog = new AlertDialog(context, true, 0);
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    if (title) dialog->setTitle(*title);
    dialog->content()->addWidget(messageLabel(message));
    if (warningMessage) dialog->content()->addWidget(AdviceTile::warning(*warningMessage));
    // Only the confirming label's tone decides which button is primary: with a warning tone,
    // confirming stays primary and is merely coloured.
    const bool destructive = confirmLabel.tone == DialogTone::destructive;
    QPushButton* cancel = dialog->addAction(cancelLabel.text, [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"),
                                            DialogActionRole::cancel);
    colour(cancel, cancelLabel.tone);
    // What cannot be undone is never what Enter does: Enter keeps things as they are.
    if (destructive) dialog->setActionRole(cancel, DialogActionRole::primary);
    colour(dialog->addAction(confirmLabel.text, [dialog] { dialog->done(1); }, QStringLiteral("confirmButton"),
                             destructive ? DialogActionRole::destructive : DialogActionRole::primary),
           confirmLabel.tone);
    // Compared with 1 rather than tested for non-zero, so that no other result code passes for a
    // confirmation.
    co_return co_await execDialog(dialog) == 1;
}

QCoro::Task<bool> showDeletionConfirmationDialog(QWidget* context, QString message, std::optional<QString> title)
{
    // Named, not temporaries of the co_await expression (GCC 12 destroys those twice).
    DialogLabel cancel{dialogButtonText(SharedDialogs::tr("Cancel"))};
    DialogLabel remove{dialogButtonText(SharedDialogs::tr("Delete")), DialogTone::destructive};
    // A QCoro task starts when called, so the dialog is already being set up here and the await
    // below only waits for the answer.
    QCoro::Task<bool> confirmation = showConfirmationDialog(context, std::move(cancel), std::move(message),
                                                            std::move(remove), std::move(title));
    co_return co_await std::move(confirmation);
}

QCoro::Task<std::optional<QString>> showTextEditionDialog(QWidget* context, QString fieldLabel,
                                                          std::optional<QString> initialValue,
                                                          std::function<std::optional<QString>(const QString&)> validator)
{
    auto* dialog = new AlertDialog(context, false);
    dialog->setObjectName(QStringLiteral("textEditionDialog"));
    FreezeSafeTextFormField::Options options;
    options.label = fieldLabel;
    options.autofocus = false;
    options.autocorrect = false;
    options.suggestions = false;
    options.personalisedLearning = false;
    options.spellCheck = false;
    options.capitalization = FreezeSafeTextFormField::Capitalization::sentences;
    options.autoValidate = FreezeSafeTextFormField::AutoValidate::onUserInteraction;
    // The empty check runs first, so the caller's validator is never given an empty text. A single
    // space is not empty and does reach it.
    options.validator = [validator](const QString& text) -> std::optional<QString> {
        if (text.isEmpty()) return SharedDialogs::tr("This field is required");
        return validator ? validator(text) : std::nullopt;
    };
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(QStringLiteral("textEditionField"));
    field->lineEdit()->setAccessibleName(fieldLabel);
    // Text set by the program does not count as user interaction, so the dialog opens without an
    // error even if the initial value would be refused.
    field->setText(initialValue.value_or(QString()));
    dialog->content()->addWidget(field);
    // Enter in the field is the dialog's primary action.
    const std::function<void()> save = [dialog, field] {
        // A refused text leaves the dialog open, with the error shown under the field by
        // validate().
        if (field->validate()) dialog->done(1);
    };
    dialog->addAction(dialogButtonText(SharedDialogs::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"),
                      DialogActionRole::cancel);
    dialog->addAction(dialogButtonText(SharedDialogs::tr("Save")), save, QStringLiteral("saveButton"), DialogActionRole::primary);
    dialog->setMinimumWidth(380);
    // The field may be gone by the time the wait ends; the QPointer is then null where the raw
    // pointer would dangle.
    QPointer<FreezeSafeTextFormField> guard(field);
    const int result = co_await execDialog(dialog);
    // A field that is gone is treated like a cancel, because its text can no longer be read.
    if (result != 1 || !guard) co_return std::nullopt;
    co_return guard->text();
}

QCoro::Task<> showInformationDialog(QWidget* context, QString message, QString title)
{
    auto* dialog = new AlertDialog(context, true);
    dialog->setObjectName(QStringLiteral("informationDialog"));
    dialog->setTitle(title);
    dialog->content()->addWidget(messageLabel(message));
    dialog->addAction(QStringLiteral("OK"), [dialog] { dialog->done(1); }, QStringLiteral("okButton"), DialogActionRole::primary);
    // The result code is dropped: the caller only resumes once the dialog is over, however it was
    // closed.
    co_await execDialog(dialog);
}

QCoro::Task<> showUrlDialog(QWidget* context, QString url)
{
    auto* dialog = new AlertDialog(context, false);
    dialog->setObjectName(QStringLiteral("urlDialog"));
    dialog->setTitle(SharedDialogs::tr("Connect a new device"));
    dialog->content()->addWidget(new QrCodeView(url, 200), 0, Qt::AlignHCenter);
    QLabel* hint = messageLabel(SharedDialogs::tr("Scan this QR code or copy this URL on your new device."));
    dialog->content()->addWidget(hint);
    dialog->content()->addSpacing(12);
    QLabel* shown = messageLabel(url);
    // Replaces the name given by messageLabel(), so that the URL can be told from the hint above
    // it.
    shown->setObjectName(QStringLiteral("urlText"));
    shown->setAlignment(Qt::AlignHCenter);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog->content()->addWidget(shown);
    dialog->addAction(dialogButtonText(SharedDialogs::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"),
                      DialogActionRole::cancel);
    auto* copy = new ClipboardButton(url, SharedDialogs::tr("Url"), false);
    copy->setObjectName(QStringLiteral("copyUrlButton"));
    // The copy button goes in as a bare widget, with no done() call attached here; of the buttons,
    // only Cancel is wired in this function to end the dialog.
    dialog->addActionWidget(copy);
    co_await execDialog(dialog);
}

QCoro::Task<std::optional<std::string>> showInternetAccountPicker(QWidget* context,
                                                                  std::vector<InternetAccountState> accounts)
{
    auto* dialog = new AlertDialog(context, true, 0);
    dialog->setObjectName(QStringLiteral("internetAccountPicker"));
    dialog->setTitle(SharedDialogs::tr("Select an account"));
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("accountChoice"));
    choice->setAccessibleName(SharedDialogs::tr("Select an account"));
    for (const InternetAccountState& account : accounts) {
        // The two-argument arg() fills both places in one pass, so a name that itself contains %2
        // is left intact: Work and ana give "Work (ana)". The identifier travels as item data,
        // which keeps accounts with equal labels apart.
        choice->addItem(QStringLiteral("%1 (%2)").arg(QString::fromStdString(account.name()),
                                                     QString::fromStdString(account.login())),
                        QString::fromStdString(account.id()));
    }
    // A combo box selects its first item by itself when filled; -1 undoes that, so the user has to
    // pick an account on purpose.
    choice->setCurrentIndex(-1);
    // As wide as the window allows.
    if (context) dialog->setContentWidth(std::max(280, context->window()->width() - 96));
    dialog->content()->addWidget(choice);
    dialog->addAction(dialogButtonText(SharedDialogs::tr("Cancel")), [dialog] { dialog->done(0); }, QStringLiteral("cancelButton"),
                      DialogActionRole::cancel);
    QPushButton* ok =
        dialog->addAction(QStringLiteral("OK"), [dialog] { dialog->done(1); }, QStringLiteral("okButton"), DialogActionRole::primary);
    // The index is already -1 and the signal fires only on a change, so the button must be
    // disabled explicitly at the start. With no accounts it stays so.
    ok->setEnabled(false);
    QObject::connect(choice, &QComboBox::currentIndexChanged, ok, [ok](int index) { ok->setEnabled(index >= 0); });
    QPointer<QComboBox> guard(choice);
    const int result = co_await execDialog(dialog);
    // At index -1 the item data would be an invalid variant and give an empty identifier, hence
    // the check before reading it.
    if (result != 1 || !guard || guard->currentIndex() < 0) co_return std::nullopt;
    co_return guard->currentData().toString().toStdString();
}

}  // namespace tessaly
