/*
 * Builds one-line text inputs with the formatting and validation around them. Both inputs take
 * their keyboard hints, focus policy and accessible name from applyCommon(). In the form field, a
 * user's edit first runs through the formatters, which may rewrite text and caret, and then
 * through the validator if the options ask for it. A formatter turns the old and the new value
 * into the value to show, so several can be chained.
 */
#include "ui/widgets/inputs/freeze_safe_text_field.h"

#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"

namespace tessaly {

namespace {

Qt::InputMethodHints hintsFor(const TextInputOptions& options)
{
    Qt::InputMethodHints hints = options.keyboardType | Qt::ImhNoAutoUppercase;
    // Turning off just one of the three is enough to switch prediction off, as the input method
    // has a single hint for them.
    if (!options.autocorrect || !options.suggestions || !options.personalisedLearning) {
        hints |= Qt::ImhNoPredictiveText;
    }
    if (!options.personalisedLearning) hints |= Qt::ImhSensitiveData;
    return hints;
}

void applyCommon(QLineEdit* edit, const TextInputOptions& options)
{
    edit->setInputMethodHints(hintsFor(options));
    edit->setPlaceholderText(options.hint.isEmpty() ? options.label : options.hint);
    edit->setAccessibleName(options.label.isEmpty() ? options.hint : options.label);
    edit->setFocusPolicy(options.canRequestFocus ? Qt::StrongFocus : Qt::NoFocus);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The zero timer puts the focus off until the event loop runs again, after the code building
    // the form has returned. With the edit as context, the call is dropped if the edit is
    // destroyed first.
    if (options.autofocus) QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

TextFormatter filterFormatter(std::function<bool(QChar)> keep)
{
    return [keep](const TextEditValue&, const TextEditValue& newValue) {
        QString text;
        int removedBeforeCaret = 0;
        // The caret moves back by one for each character dropped before it: digits only, "12a4"
        // with the caret at 3 becomes "124" with the caret at 2.
        for (qsizetype i = 0; i < newValue.text.size(); ++i) {
            if (keep(newValue.text[i])) text += newValue.text[i];
            else if (i < newValue.selectionBase) ++removedBeforeCaret;
        }
        const int caret = std::max(0, newValue.selectionBase - removedBeforeCaret);
        return TextEditValue{text, caret, caret};
    };
}

}  // namespace

void attachFormatters(QLineEdit* edit, std::vector<TextFormatter> formatters)
{
    // Shared by the two connections below, which keep it alive as long as either exists.
    auto previous = std::make_shared<TextEditValue>(TextEditValue::collapsedAtEnd(edit->text()));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, formatters, previous](const QString& typed) {
        TextEditValue value{typed, edit->cursorPosition(), edit->cursorPosition()};
        // Each formatter gets the result of the one before as the new value, but the same old
        // value, the one from before the edit.
        for (const auto& format : formatters) value = format(*previous, value);
        // setText() emits textChanged but not textEdited, so a rewritten text does not run through
        // the formatters again.
        if (value.text != typed) edit->setText(value.text);
        edit->setSelection(value.selectionBase, value.selectionExtent - value.selectionBase);
        if (value.selectionBase == value.selectionExtent) edit->setCursorPosition(value.selectionBase);
        *previous = value;
    });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [previous](const QString& text) {
        // Text set by the program is the new starting point of the next edit.
        if (previous->text != text) *previous = TextEditValue::collapsedAtEnd(text);
    });
}

TextFormatter maskFormatter(const InputMask& mask)
{
    return [mask](const TextEditValue&, const TextEditValue& newValue) {
        return TextEditValue::collapsedAtEnd(mask.apply(newValue.text));
    };
}

TextFormatter digitsOnlyFormatter()
{
    // Compared with the ASCII range because QChar::isDigit() would also accept the digits of other
    // scripts.
    return filterFormatter([](QChar c) { return c >= u'0' && c <= u'9'; });
}

TextFormatter expiryCharactersFormatter()
{
    return filterFormatter([](QChar c) { return (c >= u'0' && c <= u'9') || c == u'/'; });
}

TextFormatter lengthLimitFormatter(int maxLength)
{
    return [maxLength](const TextEditValue& oldValue, const TextEditValue& newValue) {
        if (newValue.text.size() <= maxLength) return newValue;
        // An edit that goes too far is refused whole, not cut: with a limit of 4, pasting "45"
        // after "123" leaves "123". Cutting is for an old value that was itself too long, such as
        // one set by the program, where going back would not help.
        return oldValue.text.size() <= maxLength ? oldValue : TextEditValue::collapsedAtEnd(newValue.text.left(maxLength));
    };
}

FreezeSafeTextField::FreezeSafeTextField(const TextInputOptions& options, QWidget* parent) : QLineEdit(parent)
{
    applyCommon(this, options);
    setEchoMode(QLineEdit::Normal);
    setReadOnly(false);
    setEnabled(true);
}

FreezeSafeTextFormField::FreezeSafeTextFormField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Without a label text no label widget is made, and setLabelText() will not add one later.
    if (!m_options.label.isEmpty()) {
        m_label = new QLabel(m_options.label);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(QuorvelFont::hintMedium().font);
        column->addWidget(m_label);
    }
    m_edit = new QLineEdit;
    applyCommon(m_edit, m_options);
    // Undoes the fallback of applyCommon(), which would repeat the label as a placeholder when
    // there is no hint.
    m_edit->setPlaceholderText(m_options.hint);
    if (m_options.capitalization != Capitalization::none) {
        // applyCommon() blocks automatic capitals for every input, so the block is lifted here for
        // fields that want them.
        m_edit->setInputMethodHints(m_edit->inputMethodHints() & ~Qt::ImhNoAutoUppercase);
    }
    if (m_options.capitalization == Capitalization::characters) {
        m_edit->setInputMethodHints(m_edit->inputMethodHints() | Qt::ImhPreferUppercase);
    }
    if (m_options.obscureText) m_edit->setEchoMode(QLineEdit::Password);
    std::vector<TextFormatter> formatters = m_options.formatters;
    // The limit goes first and so counts characters a later formatter would drop: with a limit of
    // 4 and digits only, pasting "a4" after "123" is refused, although "1234" would fit.
    if (m_options.maxLength) formatters.insert(formatters.begin(), lengthLimitFormatter(*m_options.maxLength));
    if (!formatters.empty()) attachFormatters(m_edit, std::move(formatters));
    column->addWidget(m_edit);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(QuorvelFont::hintRegular().font);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
    m_error->hide();
    column->addWidget(m_error);

    // Connected after the formatters on purpose of order: Qt calls slots in the order of
    // connection, so validate() reads the text already formatted.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        m_interacted = true;
        if (m_options.autoValidate == AutoValidate::onUserInteraction) validate();
    });
    // Unlike textEdited, this signal also covers text set by the program.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        if (m_options.autoValidate == AutoValidate::always) validate();
    });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted) m_options.onSubmitted(m_edit->text());
    });
    // Focus given to the form field as a whole lands in its line edit.
    setFocusProxy(m_edit);
}

QString FreezeSafeTextFormField::text() const
{
    return m_edit->text();
}

void FreezeSafeTextFormField::setText(const QString& text)
{
    m_edit->setText(text);
}

bool FreezeSafeTextFormField::validate()
{
    const std::optional<QString> error = m_options.validator ? m_options.validator(m_edit->text()) : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_edit->setProperty("invalid", error.has_value());
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; unpolishing and polishing makes the new value show.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    return !error;
}

bool FreezeSafeTextFormField::passesValidation() const
{
    // Leaves the error label alone, so FormKeyboard can ask on Enter without marking fields the
    // user has not reached.
    return !m_options.validator || !m_options.validator(m_edit->text());
}

QString FreezeSafeTextFormField::errorText() const
{
    // isVisible() is also false while a parent is hidden, so a failed field in a form not on
    // screen reports no error text here.
    return m_error->isVisible() ? m_error->text() : QString();
}

void FreezeSafeTextFormField::setLabelText(const QString& label)
{
    m_options.label = label;
    if (m_label) m_label->setText(label);
}

void FreezeSafeTextFormField::setObscured(bool obscured)
{
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

}  // namespace tessaly
