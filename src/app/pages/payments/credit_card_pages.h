#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "core/date_time.h"
#include "model/views/credit_card_state.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

class FreezeSafeTextFormField;
class PaymentForm;
class RebuildSubscriber;

// What the card form hands over on a valid submission.
struct CreditCardFormValues {
    std::string cardTitle;
    // As shown, blanks included: the vault keeps the digits.
    std::string cardNumber;
    std::string nameOnCard;
    DateTime expiryDate;
    std::string cvv;
    std::string postalCode;
};

// The six fields of a card with their shaping and validation; filled from the card to edit.
class CreditCardForm : public QWidget {
    Q_OBJECT
public:
    CreditCardForm(const CreditCardState* card, std::function<void(CreditCardFormValues)> onSubmit, bool isCreation,
                   QWidget* parent = nullptr);

    void setSubmitEnabled(bool enabled);

private:
    void submitValid();

    std::function<void(CreditCardFormValues)> m_onSubmit;
    PaymentForm* m_form;
    FreezeSafeTextFormField* m_title;
    FreezeSafeTextFormField* m_number;
    FreezeSafeTextFormField* m_name;
    FreezeSafeTextFormField* m_expiry;
    FreezeSafeTextFormField* m_cvv;
    FreezeSafeTextFormField* m_postalCode;
};

// "New credit card": saves through storyAddCreditCard and returns to the vault page.
class CreditCardCreationScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreditCardCreationScreen(QWidget* parent = nullptr);

private:
    CreditCardForm* m_form;
};

// "Credit card edition": the card by its id; a card that left the vault shows a notice instead.
class CreditCardEditionScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreditCardEditionScreen(std::string cardId, QWidget* parent = nullptr);

private:
    std::string m_id;
    CreditCardForm* m_form = nullptr;
};

// The open tile of a card: number, expiry date and CVV, each hidden until shown, each copied in
// clear through the sensitive clipboard.
class CreditCardTileContent : public QWidget {
    Q_OBJECT
public:
    explicit CreditCardTileContent(std::shared_ptr<const CreditCardState> card, QWidget* parent = nullptr);

private:
    void refresh();

    std::shared_ptr<const CreditCardState> m_card;
    ValueNotifier<bool> m_numberHidden{true};
    ValueNotifier<bool> m_expiryHidden{true};
    ValueNotifier<bool> m_cvvHidden{true};
    RebuildSubscriber* m_subscriber;
    std::function<void()> m_apply;
};

void openCreditCardCreation();
void openCreditCardEdition(const std::string& cardId);

}  // namespace tessaly
