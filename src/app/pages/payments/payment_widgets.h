#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "app/pages/payments/payment_rules.h"
#include "state/engine/subscriber.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly {

// A single-line field of a payment form: no spell checking, correction or learning. The input is
// named `<name>Input`.
struct PaymentFieldSpec {
    const char* name;
    QString label;
    QString hint;
    FieldValidator validator = {};
    std::vector<TextFormatter> formatters = {};
    std::optional<int> maxLength = std::nullopt;
    FreezeSafeTextFormField::Capitalization capitalization = FreezeSafeTextFormField::Capitalization::none;
    Qt::InputMethodHints keyboard = Qt::ImhNone;
    bool autofocus = false;
    // Saved empty: Enter saves a form whose other fields are filled.
    bool optional = false;
};
FreezeSafeTextFormField* paymentField(const PaymentFieldSpec& spec);

// The payment forms' behaviour: the fields in order, the keyboard of a creation or an edition form
// (FormKeyboard: Enter moves to the next field of an incomplete creation form, and otherwise, as in
// the last field, submits), the centred "Save" button, active only while the form is enabled, and
// submission that validates every field.
class PaymentForm : public QWidget {
    Q_OBJECT
public:
    PaymentForm(bool isCreation, std::function<void()> onValid, QWidget* parent = nullptr);

    // The fields in screen order; a row holds several side by side. finish() adds the button.
    void addRow(const std::vector<FreezeSafeTextFormField*>& fields);
    void finish();

    void setEnabled(bool enabled);
    bool isSubmitEnabled() const { return m_enabled; }
    void submit();
    QPushButton* saveButton() const { return m_save; }

private:
    bool m_enabled = true;
    std::function<void()> m_onValid;
    std::vector<FreezeSafeTextFormField*> m_fields;
    QVBoxLayout* m_column;
    QPushButton* m_save = nullptr;
};

// What an edition page shows once its item left the vault (deleted from another device, say).
QWidget* paymentGoneNotice(const QString& text);

// A payment page: the title bar with its back arrow over the scrolling form (the scroll area
// returned holds the body). The back arrow and Escape ask before throwing away changed entries.
QScrollArea* framePaymentPage(QWidget* page, const QString& title, QWidget* body);

// Follows the edited item in the vault: once `isPresent` says it left (deleted from another
// device, say), the page's body becomes the notice. The check subscribes to what it reads.
void replaceWhenGone(QWidget* page, QScrollArea* body, std::function<bool(Subscriber&)> isPresent, QString notice);

// Whether the lookup (useCreditCard, useIban) still finds the item; a failed lookup finds nothing.
template <class Lookup>
std::function<bool(Subscriber&)> stillInVault(std::string id, Lookup lookup)
{
    return [id = std::move(id), lookup](Subscriber& subscriber) {
        try {
            return lookup(id, &subscriber) != nullptr;
        } catch (const std::exception&) {
            return false;
        }
    };
}

}  // namespace tessaly
