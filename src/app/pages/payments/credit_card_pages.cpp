/*
 * Creates, edits and shows the payment cards of the vault. Both screens wrap the same form: a
 * valid submission hands its values to the screen, which disables the form and starts a coroutine
 * that fills a request for the matching story. Success leads back to the vault page, and a failure
 * gives the form back for another try. The open tile is separate and only reads a card, redrawing
 * its texts whenever one of its three hidden flags changes.
 */
#include "app/pages/payments/credit_card_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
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

// Looked up in the translation context of ClipboardButton, not of these pages, so it needs no
// entry of its own under "CreditCardPages".
QString copiedText(const QString& title)
{
    return QCoreApplication::translate("tessaly::ClipboardButton", "%1 copied to clipboard").arg(title);
}

// The parameters are taken by value so that they live in the coroutine's frame while the story
// runs. The form is only watched through a QPointer, since its page may be closed during that
// wait.
QCoro::Task<> addCard(QPointer<CreditCardForm> form, CreditCardFormValues values)
{
    AddCreditCardRequest request;
    request.cardNumber = std::move(values.cardNumber);
    request.cardTitle = std::move(values.cardTitle);
    request.cvv = std::move(values.cvv);
    request.expiryDate = values.expiryDate;
    request.nameOnCard = std::move(values.nameOnCard);
    request.postalCode = std::move(values.postalCode);
    request.callbacks.onSuccess = [] {
        TessalyNotifications::success(QCoreApplication::translate("CreditCardPages", "Credit card saved"));
        finishToVaultPage();
    };
    // The lambda undoes the disabling done by the screen before it called here. It does nothing
    // once the form has been destroyed.
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("CreditCardPages", "An error occured."), [form] {
        if (form) form->setSubmitEnabled(true);
    });
    auto run = storyAddCreditCard(std::move(request));
    co_await std::move(run);
}

// The shared pointer keeps the card alive during the wait, even if the vault drops it meanwhile.
// The id and the earlier code are read from it, not from the form.
QCoro::Task<> editCard(QPointer<CreditCardForm> form, std::shared_ptr<const CreditCardState> card,
                       CreditCardFormValues values)
{
    EditCreditCardRequest request;
    request.id = card->id();
    request.cardNumber = std::move(values.cardNumber);
    request.cardTitle = std::move(values.cardTitle);
    // A card saved without a code stays without one when the field is left empty.
    if (values.cvv.empty() && (!card->cvv() || card->cvv()->empty())) {
        // Passes on whichever kind of empty the card has, no value or an empty string, so an
        // untouched field does not turn one into the other. With "123" stored and the field
        // cleared, the other branch sends an empty string instead.
        request.cvv = card->cvv();
    } else {
        request.cvv = std::move(values.cvv);
    }
    request.expiryDate = values.expiryDate;
    request.nameOnCard = std::move(values.nameOnCard);
    request.postalCode = std::move(values.postalCode);
    // Saving without having changed anything still leaves the page, but without claiming that
    // something was saved.
    request.callbacks.onSuccess = [](bool hasChange) {
        if (hasChange) TessalyNotifications::success(QCoreApplication::translate("CreditCardPages", "Credit card saved"));
        finishToVaultPage();
    };
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("CreditCardPages", "An error occured."), [form] {
        if (form) form->setSubmitEnabled(true);
    });
    auto run = storyEditCreditCard(std::move(request));
    co_await std::move(run);
}

// A card of the open tile: title, the value hidden or shown, then the eye and the copy button.
struct SecretCard {
    TileCard* card;
    // Created empty by secretCard. The m_apply function of CreditCardTileContent writes the masked
    // or clear text into it.
    QLabel* subtitle;
};

// The copied text is the clear value, used both by the copy button and by a tap on the card,
// whether or not the value is hidden on screen. The name is a prefix for object names: "cvv" gives
// cvvText, cvvObscure, cvvCopy, cvvCard and cvvCardText.
SecretCard secretCard(const char* name, const QString& title, const QString& copied, const QString& toast,
                      ValueNotifier<bool>* hidden, const QString& obscureLabel)
{
    auto* subtitle = TileCardTextSubtitle(QString());
    subtitle->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    // The notifier is dereferenced here, so it must not be null. It stays the property of the
    // tile, whose refresh() listens to the same object.
    auto* eye = new ObscureTextButton(*hidden, std::nullopt, obscureLabel);
    eye->setObjectName(QString::fromLatin1(name) + QStringLiteral("Obscure"));
    auto* copy = new ClipboardButton(copied, title, true);
    copy->setObjectName(QString::fromLatin1(name) + QStringLiteral("Copy"));
    auto* card = new TileCard(title, subtitle, [copied, toast] { copyWithSuccessToast(copied, toast, true); }, {eye, copy});
    card->setObjectName(QString::fromLatin1(name) + QStringLiteral("Card"));
    card->textArea()->setObjectName(QString::fromLatin1(name) + QStringLiteral("CardText"));
    return {card, subtitle};
}

}  // namespace

// A null card gives the empty form for a creation. The card is read only while the constructor
// runs and is not kept, so the caller may release it afterwards.
CreditCardForm::CreditCardForm(const CreditCardState* card, std::function<void(CreditCardFormValues)> onSubmit,
                               bool isCreation, QWidget* parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("creditCardForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_form = new PaymentForm(isCreation, [this] { submitValid(); });
    column->addWidget(m_form);
    using Caps = FreezeSafeTextFormField::Capitalization;
    m_title = paymentField({.name = "cardTitleField", .label = QCoreApplication::translate("CreditCardPages", "Card title"), .hint = QCoreApplication::translate("CreditCardPages", "My Visa card"),
                            .validator = requiredFieldValidator(), .capitalization = Caps::sentences, .autofocus = true});
    // The digit filter comes before the grouping, as it would otherwise strip the blanks just
    // added. The maximum length counts those blanks: 19 digits in groups of four take 4 blanks,
    // which makes 23.
    m_number = paymentField({.name = "cardNumberField", .label = QCoreApplication::translate("CreditCardPages", "Card number"), .hint = QStringLiteral("1234 5678 9123 4567"),
                             .validator = paymentFieldValidator(cardNumberValidator),
                             .formatters = {digitsOnlyFormatter(), formatBlankSpaceEveryFourDigits},
                             .maxLength = 23, .keyboard = Qt::ImhDigitsOnly});
    m_name = paymentField({.name = "nameOnCardField", .label = QCoreApplication::translate("CreditCardPages", "Name on card"), .hint = QCoreApplication::translate("CreditCardPages", "M DOE JOHN"),
                           .validator = requiredFieldValidator(), .formatters = {formatUpperCase}});
    // The five characters are two for the month, the slash and two for the year.
    m_expiry = paymentField({.name = "expiryDateField", .label = QCoreApplication::translate("CreditCardPages", "Expiry date (MM/YY)"), .hint = QStringLiteral("MM/YY"),
                             .validator = paymentFieldValidator(expiryDateValidator),
                             .formatters = {expiryCharactersFormatter(), formatExpiryDate},
                             .maxLength = 5, .keyboard = Qt::ImhDate});
    m_cvv = paymentField({.name = "cvvField", .label = QStringLiteral("CVV"), .hint = QStringLiteral("123"),
                          .validator = paymentFieldValidator(cvvValidator), .formatters = {digitsOnlyFormatter()},
                          .maxLength = 5, .keyboard = Qt::ImhDigitsOnly, .optional = true});
    m_postalCode = paymentField({.name = "postalCodeField", .label = QCoreApplication::translate("CreditCardPages", "Postal code (optional)"), .hint = {}, .optional = true});
    if (card) {
        m_title->setText(QString::fromStdString(card->cardTitle()));
        m_number->setText(QString::fromStdString(card->cardNumber()));
        m_name->setText(QString::fromStdString(card->nameOnCard()));
        m_expiry->setText(expiryDateText(card->expiryDate()));
        // A card without a code and one with an empty code look the same in the field. editCard
        // goes back to the stored card to tell them apart.
        m_cvv->setText(QString::fromStdString(card->cvv().value_or(std::string())));
        m_postalCode->setText(QString::fromStdString(card->postalCode()));
    }
    m_form->addRow({m_title});
    m_form->addRow({m_number});
    m_form->addRow({m_name});
    m_form->addRow({m_expiry, m_cvv});
    m_form->addRow({m_postalCode});
    m_form->finish();
}

void CreditCardForm::setSubmitEnabled(bool enabled)
{
    m_form->setEnabled(enabled);
}

void CreditCardForm::submitValid()
{
    // The field holds only text, so the date is parsed here for the request. A text that gives no
    // date ends the submission before m_onSubmit, and the form stays enabled.
    const std::optional<DateTime> expiry = parseExpiryDate(m_expiry->text());
    if (!expiry) return;
    // Designated initialisers must follow the order in which CreditCardFormValues declares its
    // members, so reordering the struct means reordering this list.
    m_onSubmit({.cardTitle = m_title->text().toStdString(),
                .cardNumber = m_number->text().toStdString(),
                .nameOnCard = m_name->text().toStdString(),
                .expiryDate = *expiry,
                .cvv = m_cvv->text().toStdString(),
                .postalCode = m_postalCode->text().toStdString()});
}

CreditCardCreationScreen::CreditCardCreationScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("creditCardCreationPage"));
    // The callback reads m_form through self when it runs, not when it is created, so it can be
    // written before m_form is assigned. A page already destroyed makes it return at once.
    QPointer<CreditCardCreationScreen> self(this);
    m_form = new CreditCardForm(nullptr, [self](CreditCardFormValues values) {
        if (!self) return;
        // Must come before addCard, which starts running as soon as it is called. If the save
        // failed at once, disabling afterwards would undo the failure callback and leave the form
        // locked.
        self->m_form->setSubmitEnabled(false);
        addCard(self->m_form, std::move(values));
    }, true);
    framePaymentPage(this, QCoreApplication::translate("CreditCardPages", "New credit card"), m_form);
}

CreditCardEditionScreen::CreditCardEditionScreen(std::string cardId, QWidget* parent)
    : QWidget(parent), m_id(std::move(cardId))
{
    setObjectName(QStringLiteral("creditCardEditionPage"));
    std::shared_ptr<const CreditCardState> card;
    try {
        // The null subscriber makes this a single read for filling the form. Following the card
        // while the page is open is left to replaceWhenGone below.
        card = useCreditCard(m_id, nullptr);
    } catch (const std::exception&) {
        // Deleted meanwhile (from another device, say): nothing left to edit.
    }
    // On this path m_form stays null and no watch is set up, because the page already shows the
    // notice.
    if (!card) {
        framePaymentPage(this, QCoreApplication::translate("CreditCardPages", "Credit card edition"), paymentGoneNotice(QCoreApplication::translate("CreditCardPages", "This credit card is no longer in the vault.")));
        return;
    }
    QPointer<CreditCardEditionScreen> self(this);
    // The form gets a plain pointer for its constructor, while the callback holds the shared one,
    // so editCard compares with the card as it was when the page opened.
    m_form = new CreditCardForm(card.get(), [self, card](CreditCardFormValues values) {
        if (!self) return;
        self->m_form->setSubmitEnabled(false);
        editCard(self->m_form, card, std::move(values));
    }, false);
    QScrollArea* body = framePaymentPage(this, QCoreApplication::translate("CreditCardPages", "Credit card edition"), m_form);
    // Here the lookup passes on a real subscriber, so a card removed while the page is open has
    // its form replaced by the notice.
    replaceWhenGone(
        this, body,
        stillInVault(m_id, [](const std::string& id, Subscriber* subscriber) { return useCreditCard(id, subscriber); }),
        QCoreApplication::translate("CreditCardPages", "This credit card is no longer in the vault."));
}

CreditCardTileContent::CreditCardTileContent(std::shared_ptr<const CreditCardState> card, QWidget* parent)
    : QWidget(parent), m_card(std::move(card))
{
    setObjectName(QStringLiteral("creditCardTileContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(4);
    const QString numberTitle = QCoreApplication::translate("CreditCardPages", "Card number");
    const QString expiryTitle = QCoreApplication::translate("CreditCardPages", "Expiry date (MM/YY)");
    const QString expiry = expiryDateText(m_card->expiryDate());
    // The copy takes cardNumber() as stored, while the screen shows the formatted variants, so the
    // pasted text can differ from the displayed one.
    const SecretCard number = secretCard("cardNumber", numberTitle, QString::fromStdString(m_card->cardNumber()),
                                         copiedText(numberTitle), &m_numberHidden, numberTitle.toLower());
    const SecretCard date = secretCard("expiryDate", expiryTitle, expiry, copiedText(expiryTitle), &m_expiryHidden,
                                       expiryTitle.toLower());
    column->addWidget(number.card);
    column->addWidget(date.card);
    std::optional<SecretCard> cvv;
    const QString cvvText = QString::fromStdString(m_card->cvv().value_or(std::string()));
    // A missing code and an empty one both leave the tile without a CVV card.
    if (!cvvText.isEmpty()) {
        cvv = secretCard("cvv", QStringLiteral("CVV"), cvvText, copiedText(QStringLiteral("CVV")), &m_cvvHidden,
                         QStringLiteral("cvv"));
        column->addWidget(cvv->card);
    }
    // The pointers and texts are captured by value because the locals end with the constructor.
    // m_apply and then m_subscriber must both be set before the first refresh(), which uses the
    // two.
    m_apply = [this, number, date, cvv, expiry, cvvText] {
        number.subtitle->setText(QString::fromStdString(m_numberHidden.value() ? m_card->formattedHiddenCardNumber()
                                                                               : m_card->formattedCardNumber()));
        // The fixed mask keeps the shape of MM/YY without depending on the date.
        date.subtitle->setText(m_expiryHidden.value() ? QStringLiteral("**/**") : expiry);
        if (cvv) cvv->subtitle->setText(m_cvvHidden.value() ? hideCharacters(cvvText) : cvvText);
    };
    m_subscriber = new RebuildSubscriber(this, [this] { refresh(); });
    refresh();
}

// Runs once from the constructor and then again through m_subscriber. Clearing first keeps
// repeated runs from piling up subscriptions. m_cvvHidden is listened to even without a CVV card,
// in which case m_apply skips that part.
void CreditCardTileContent::refresh()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(m_numberHidden);
    m_subscriber->subscriber().listen(m_expiryHidden);
    m_subscriber->subscriber().listen(m_cvvHidden);
    m_apply();
}

void openCreditCardCreation()
{
    // The screen is created only once a navigator is found, so without one nothing happens and no
    // widget is left without an owner.
    if (Navigator* navigator = Navigator::root()) navigator->push(new CreditCardCreationScreen);
}

void openCreditCardEdition(const std::string& cardId)
{
    // Only the id travels: the screen looks the card up itself and copes with one deleted in
    // between.
    if (Navigator* navigator = Navigator::root()) navigator->push(new CreditCardEditionScreen(cardId));
}

}  // namespace tessaly
