#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "model/views/iban_state.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

class FreezeSafeTextFormField;
class PaymentForm;
class RebuildSubscriber;

// What the IBAN form hands over on a valid submission; the IBAN and the BIC without blanks.
struct IbanFormValues {
    std::string bic;
    std::string holderName;
    std::string ibanNumber;
    std::string ibanTitle;
};

// Title, IBAN, BIC and holder name; the IBAN checked by checkIban, never upper-cased for the user.
class IbanForm : public QWidget {
    Q_OBJECT
public:
    IbanForm(const IbanState* iban, std::function<void(IbanFormValues)> onSubmit, bool isCreation,
             QWidget* parent = nullptr);

    void setSubmitEnabled(bool enabled);

private:
    void submitValid();

    std::function<void(IbanFormValues)> m_onSubmit;
    PaymentForm* m_form;
    FreezeSafeTextFormField* m_title;
    FreezeSafeTextFormField* m_iban;
    FreezeSafeTextFormField* m_bic;
    FreezeSafeTextFormField* m_holder;
};

// "New IBAN": saves through storyAddIban and returns to the vault page.
class IbanCreationScreen : public QWidget {
    Q_OBJECT
public:
    explicit IbanCreationScreen(QWidget* parent = nullptr);

private:
    IbanForm* m_form;
};

// "IBAN edition": the IBAN by its id; one that left the vault shows a notice instead.
class IbanEditionScreen : public QWidget {
    Q_OBJECT
public:
    explicit IbanEditionScreen(std::string ibanId, QWidget* parent = nullptr);

private:
    std::string m_id;
    IbanForm* m_form = nullptr;
};

// The open tile of an IBAN: the number hidden until shown, the BIC and the holder when present.
class IbanTileContent : public QWidget {
    Q_OBJECT
public:
    explicit IbanTileContent(std::shared_ptr<const IbanState> iban, QWidget* parent = nullptr);

private:
    void refresh();

    std::shared_ptr<const IbanState> m_iban;
    ValueNotifier<bool> m_hidden{true};
    RebuildSubscriber* m_subscriber;
    std::function<void()> m_apply;
};

void openIbanCreation();
void openIbanEdition(const std::string& ibanId);

}  // namespace tessaly
