/*
 * Creates, edits and shows the bank account numbers of the vault. The form passes its values to
 * the screen that owns it, which disables the form and starts addIban or editIban; these fill a
 * request, run the story and either return to the vault page or enable the form again. The open
 * tile reads one entry and hides just the number, through a single flag whose changes lead to
 * refresh(). Blanks typed in the number or the BIC are removed on submission, not during typing.
 */
#include "app/pages/payments/iban_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/payments/payment_widgets.h"
#include "app/pages/vault/save_failure_toasts.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "state/credentials/element_lookups.h"
#include "stories/credentials/credential_stories.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

QString ibanCopiedText(const QString& title)
{
    return QCoreApplication::translate("tessaly::ClipboardButton", "%1 copied to clipboard").arg(title);
}

// The label must arrive already translated, as only the word in brackets is translated here: "BIC"
// becomes "BIC (optional)" in English. Passing both values to one arg() call fills them in a
// single pass, so a percent sign in the label is not taken for a placeholder.
QString optionalLabel(const QString& label)
{
    return QStringLiteral("%1 (%2)").arg(label, QCoreApplication::translate("IbanPages", "optional"));
}

// The task returned is dropped by the caller; the coroutine starts at the call and carries on
// without it. The values therefore have to be its own copies, and the form a QPointer that may
// turn null.
QCoro::Task<> addIban(QPointer<IbanForm> form, IbanFormValues values)
{
    AddIbanRequest request;
    request.bic = std::move(values.bic);
    request.holderName = std::move(values.holderName);
    request.ibanNumber = std::move(values.ibanNumber);
    request.ibanTitle = std::move(values.ibanTitle);
    request.callbacks.onSuccess = [] {
        TessalyNotifications::success(QCoreApplication::translate("IbanPages", "IBAN created"));
        finishToVaultPage();
    };
    // Makes another try possible after a failed save, provided the form still exists.
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("IbanPages", "An error occured."), [form] {
        if (form) form->setSubmitEnabled(true);
    });
    auto run = storyAddIban(std::move(request));
    co_await std::move(run);
}

// Needs only the id, not the stored entry, since the four values are sent just as the form gave
// them. A BIC or holder name that was cleared goes out as an empty string.
QCoro::Task<> editIban(QPointer<IbanForm> form, std::string id, IbanFormValues values)
{
    EditIbanRequest request;
    request.id = std::move(id);
    request.bic = std::move(values.bic);
    request.holderName = std::move(values.holderName);
    request.ibanNumber = std::move(values.ibanNumber);
    request.ibanTitle = std::move(values.ibanTitle);
    // The toast depends on a real change, the return to the vault page does not.
    request.callbacks.onSuccess = [](bool hasChange) {
        if (hasChange) TessalyNotifications::success(QCoreApplication::translate("IbanPages", "IBAN saved"));
        finishToVaultPage();
    };
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("IbanPages", "An error occured."), [form] {
        if (form) form->setSubmitEnabled(true);
    });
    auto run = storyEditIban(std::move(request));
    co_await std::move(run);
}

// A card of the open tile that copies `value` on a tap and with its button.
TileCard* ibanCard(const char* name, const QString& title, QLabel* subtitle, const QString& value,
                   QList<QWidget*> before = {})
{
    // The caller supplies the label, already filled for the BIC and the holder, or empty for the
    // number, which m_apply writes later.
    subtitle->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    auto* copy = new ClipboardButton(value, title, true);
    copy->setObjectName(QString::fromLatin1(name) + QStringLiteral("Copy"));
    // The list is the function's own copy, so appending leaves the caller's untouched. The copy
    // button comes last: the number card ends up with the eye, then the copy button.
    before.append(copy);
    const QString toast = ibanCopiedText(title);
    auto* card = new TileCard(title, subtitle, [value, toast] { copyWithSuccessToast(value, toast, true); }, before);
    card->setObjectName(QString::fromLatin1(name) + QStringLiteral("Card"));
    card->textArea()->setObjectName(QString::fromLatin1(name) + QStringLiteral("CardText"));
    return card;
}

}  // namespace

// The entry is read only during construction, and null means a creation with empty fields.
IbanForm::IbanForm(const IbanState* iban, std::function<void(IbanFormValues)> onSubmit, bool isCreation,
                   QWidget* parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("ibanForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_form = new PaymentForm(isCreation, [this] { submitValid(); });
    column->addWidget(m_form);
    using Caps = FreezeSafeTextFormField::Capitalization;
    m_title = paymentField({.name = "ibanTitleField", .label = QCoreApplication::translate("IbanPages", "IBAN title"),
                            .hint = QCoreApplication::translate("IbanPages", "My bank account"),
                            .validator = requiredFieldValidator(), .capitalization = Caps::sentences, .autofocus = true});
    // No formatter is set, so the text stays as typed, grouping blanks included. The keyboard
    // value is a hint for on-screen keyboards and does not change the case of what is entered.
    m_iban = paymentField({.name = "ibanField", .label = QStringLiteral("IBAN"), .hint = QStringLiteral("FR00 1234 5678 9012 3456 789 012"),
                           .validator = paymentFieldValidator(ibanValidator), .keyboard = Qt::ImhPreferUppercase});
    m_bic = paymentField({.name = "bicField", .label = optionalLabel(QStringLiteral("BIC")), .hint = {},
                          .validator = paymentFieldValidator(bicValidator), .keyboard = Qt::ImhPreferUppercase, .optional = true});
    m_holder = paymentField({.name = "holderNameField",
                             .label = optionalLabel(QCoreApplication::translate("IbanPages", "Account holder name")),
                             .hint = {}, .formatters = {formatUpperCase}, .optional = true});
    if (iban) {
        m_title->setText(QString::fromStdString(iban->ibanTitle()));
        m_iban->setText(QString::fromStdString(iban->ibanNumber()));
        m_bic->setText(QString::fromStdString(iban->bic()));
        m_holder->setText(QString::fromStdString(iban->holderName()));
    }
    m_form->addRow({m_title});
    m_form->addRow({m_iban});
    m_form->addRow({m_bic});
    m_form->addRow({m_holder});
    m_form->finish();
}

void IbanForm::setSubmitEnabled(bool enabled)
{
    // Called with false by the screens before a save and with true by the failure callbacks, so
    // the form is not submitted again while a save is running.
    m_form->setEnabled(enabled);
}

void IbanForm::submitValid()
{
    // Blanks serve only for reading in the two codes, so "FR00 1234 5678" is handed over as
    // "FR0012345678". The holder name and the title keep theirs, where they separate words.
    m_onSubmit({.bic = withoutWhitespace(m_bic->text().toStdString()),
                .holderName = m_holder->text().toStdString(),
                .ibanNumber = withoutWhitespace(m_iban->text().toStdString()),
                .ibanTitle = m_title->text().toStdString()});
}

IbanCreationScreen::IbanCreationScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ibanCreationPage"));
    QPointer<IbanCreationScreen> self(this);
    m_form = new IbanForm(nullptr, [self](IbanFormValues values) {
        if (!self) return;
        // Has to precede addIban: a save that fails immediately enables the form again, and
        // disabling it after that would leave it locked.
        self->m_form->setSubmitEnabled(false);
        addIban(self->m_form, std::move(values));
    }, true);
    framePaymentPage(this, QCoreApplication::translate("IbanPages", "New IBAN"), m_form);
}

IbanEditionScreen::IbanEditionScreen(std::string ibanId, QWidget* parent) : QWidget(parent), m_id(std::move(ibanId))
{
    setObjectName(QStringLiteral("ibanEditionPage"));
    std::shared_ptr<const IbanState> iban;
    try {
        // Read once, without a subscriber, to fill the form. An exception leaves the pointer null,
        // which is handled below like any missing entry.
        iban = useIban(m_id, nullptr);
    } catch (const std::exception&) {
        // Deleted meanwhile (from another device, say): nothing left to edit.
    }
    const QString title = QCoreApplication::translate("IbanPages", "IBAN edition");
    // Returning here leaves m_form null and skips the watch, as there is no form to replace.
    if (!iban) {
        framePaymentPage(this, title, paymentGoneNotice(QCoreApplication::translate("IbanPages", "This IBAN is no longer in the vault.")));
        return;
    }
    QPointer<IbanEditionScreen> self(this);
    // The entry itself is not captured: the form has copied its texts by the end of its
    // constructor, and the id is taken from m_id at the moment of submission.
    m_form = new IbanForm(iban.get(), [self](IbanFormValues values) {
        if (!self) return;
        self->m_form->setSubmitEnabled(false);
        editIban(self->m_form, self->m_id, std::move(values));
    }, false);
    QScrollArea* body = framePaymentPage(this, title, m_form);
    // Unlike the single read above, this lookup receives a subscriber, so the notice takes the
    // form's place if the entry disappears while the page is open.
    replaceWhenGone(
        this, body,
        stillInVault(m_id, [](const std::string& id, Subscriber* subscriber) { return useIban(id, subscriber); }),
        QCoreApplication::translate("IbanPages", "This IBAN is no longer in the vault."));
}

IbanTileContent::IbanTileContent(std::shared_ptr<const IbanState> iban, QWidget* parent)
    : QWidget(parent), m_iban(std::move(iban))
{
    setObjectName(QStringLiteral("ibanTileContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(4);
    // The grouped form is only for display. The card below copies ibanNumber(), the stored one.
    const QString pretty = QString::fromStdString(m_iban->prettyIbanNumber());
    auto* numberText = TileCardTextSubtitle(QString());
    auto* eye = new ObscureTextButton(m_hidden, std::nullopt, QStringLiteral("IBAN"));
    eye->setObjectName(QStringLiteral("ibanObscure"));
    column->addWidget(ibanCard("iban", QStringLiteral("IBAN"), numberText, QString::fromStdString(m_iban->ibanNumber()), {eye}));
    // The BIC and the holder name are optional, so an empty one gets no card. Their text is set
    // here once and shown in clear, with no eye button.
    if (!m_iban->bic().empty()) {
        const QString bic = QString::fromStdString(m_iban->bic());
        column->addWidget(ibanCard("bic", QStringLiteral("BIC"), TileCardTextSubtitle(bic), bic));
    }
    if (!m_iban->holderName().empty()) {
        const QString holder = QString::fromStdString(m_iban->holderName());
        column->addWidget(ibanCard("holderName", QCoreApplication::translate("IbanPages", "Account holder name"),
                                   TileCardTextSubtitle(holder), holder));
    }
    // The label pointer and the text are captured by value, since both locals end with the
    // constructor. This function and m_subscriber must exist before refresh() is called, which
    // uses both.
    m_apply = [this, numberText, pretty] { numberText->setText(m_hidden.value() ? hideCharacters(pretty) : pretty); };
    m_subscriber = new RebuildSubscriber(this, [this] { refresh(); });
    refresh();
}

// Drops the earlier subscription before listening again, so a single one remains however often the
// flag changes, then redraws the number to match the flag.
void IbanTileContent::refresh()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(m_hidden);
    m_apply();
}

void openIbanCreation()
{
    // Without a root navigator the call does nothing, and no screen is built.
    if (Navigator* navigator = Navigator::root()) navigator->push(new IbanCreationScreen);
}

void openIbanEdition(const std::string& ibanId)
{
    // The screen receives the id and does its own lookup, so an entry already deleted leads to the
    // notice page.
    if (Navigator* navigator = Navigator::root()) navigator->push(new IbanEditionScreen(ibanId));
}

}  // namespace tessaly
