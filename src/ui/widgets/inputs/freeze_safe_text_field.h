#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QLineEdit>

#include "ui/l10n/display_formatters.h"

class QLabel;

namespace tessaly {

// What a form decides per text input; everything else is fixed by the two inputs below.
struct TextInputOptions {
    QString label;
    QString hint;
    bool autofocus = false;
    // Autocorrection, suggestions, personalised input learning and spell checking.
    bool autocorrect = true;
    bool suggestions = true;
    bool personalisedLearning = true;
    bool spellCheck = false;
    // Extra input-method hints for the kind of text (digits, e-mail, URL...).
    Qt::InputMethodHints keyboardType = Qt::ImhNone;
    bool canRequestFocus = true;
};

using TextFormatter = std::function<TextEditValue(const TextEditValue& oldValue, const TextEditValue& newValue)>;

// Runs the formatters in order on every edit by the user, like input formatters do.
void attachFormatters(QLineEdit* edit, std::vector<TextFormatter> formatters);
// An input mask as a formatter.
TextFormatter maskFormatter(const InputMask& mask);
// Keeps digits only; keeps the characters of an expiry date ("0-9" and "/") only.
TextFormatter digitsOnlyFormatter();
TextFormatter expiryCharactersFormatter();
// Refuses what goes beyond `maxLength` UTF-16 units (the previous value stays).
TextFormatter lengthLimitFormatter(int maxLength);

// Every plain text input of the app: one line, never obscured, no automatic capital letters,
// no autofill, always enabled and editable. No predictive input or learning unless the options
// ask for it: the input method must not hold on to what is typed.
class FreezeSafeTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit FreezeSafeTextField(const TextInputOptions& options = {}, QWidget* parent = nullptr);
};

// The form version: label above, the error text of the last validation under it.
class FreezeSafeTextFormField : public QWidget {
    Q_OBJECT
public:
    enum class Capitalization { none, sentences, words, characters };
    enum class AutoValidate { disabled, onUserInteraction, always };

    struct Options : TextInputOptions {
        std::function<std::optional<QString>(const QString&)> validator;
        Capitalization capitalization = Capitalization::none;
        std::function<void(const QString&)> onSubmitted;
        std::vector<TextFormatter> formatters;
        std::optional<int> maxLength;
        bool obscureText = false;
        AutoValidate autoValidate = AutoValidate::disabled;
    };

    explicit FreezeSafeTextFormField(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    // Runs the validator and shows its error; true when valid.
    bool validate();
    // Whether the text would pass the validator, telling nothing.
    bool passesValidation() const;
    QString errorText() const;
    void setObscured(bool obscured);
    // A field built with a label: its text changes (a numbered list of fields renumbers).
    void setLabelText(const QString& label);

private:
    Options m_options;
    QLabel* m_label = nullptr;
    QLineEdit* m_edit;
    QLabel* m_error;
    bool m_interacted = false;
};

}  // namespace tessaly
