/*
 * Handles Enter inside the one-line fields of a form through event filters. The filter on the form
 * notices when it is shown or laid out again, and then puts the filter on the line edits it finds;
 * Enter in an editable one goes to onEnter(), which moves the focus or calls the submission. Being
 * a child of the form, the object is deleted with it, so it needs no separate owner.
 */
#include "ui/widgets/inputs/form_keyboard.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/layout/tab_order.h"

namespace tessaly {

namespace {

bool isEnterKey(const QKeyEvent* key)
{
    // The keypad's Enter carries KeypadModifier, so that flag is ignored; Shift+Enter does not
    // count.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// What the user fills in, not what they press: a read-only text (a picker's) is no field.
bool isField(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
    return qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

constexpr const char* kOptionalProperty = "formKeyboardOptional";

}  // namespace

void FormKeyboard::markOptional(QWidget* field)
{
    // Belongs on the form field, not on the line edit inside it: isComplete() reads it there.
    field->setProperty(kOptionalProperty, true);
}

FormKeyboard::FormKeyboard(QWidget* form, bool isCreation, std::function<void()> submit)
    : QObject(form), m_form(form), m_isCreation(isCreation), m_submit(std::move(submit))
{
    form->installEventFilter(this);
    watchFields();
    // A field that comes or goes (a web address added from the menu) takes its place.
    keepTabStopsInLayoutOrder(form);
}

void FormKeyboard::watchFields()
{
    // Installed again on a field already watched, the filter still runs once.
    for (QLineEdit* edit : m_form->findChildren<QLineEdit*>()) edit->installEventFilter(this);
}

bool FormKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) watchFields();
        return QObject::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)) && !edit->isReadOnly()) {
        // A held key is swallowed but acts once. Returning true keeps Enter from the line edit, so
        // its returnPressed, and with it the field's onSubmitted, does not fire.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) onEnter(edit);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void FormKeyboard::onEnter(QWidget* field)
{
    if (!isComplete() && m_isCreation) {
        if (QWidget* next = nextField(field)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (m_submit) m_submit();
}

bool FormKeyboard::isComplete() const
{
    // Nothing left to fill in, nothing the form would refuse.
    for (const FreezeSafeTextFormField* field : m_form->findChildren<FreezeSafeTextFormField*>()) {
        // Fields that are hidden, read-only or out of Tab's reach are passed over, as the user
        // could not complete them.
        if (!field->isVisibleTo(m_form) || !isField(field->lineEdit()) || !(field->lineEdit()->focusPolicy() & Qt::TabFocus))
            continue;
        const bool optional = field->property(kOptionalProperty).toBool();
        // An optional field may be empty, yet its validator still has to accept that empty text.
        if ((field->text().isEmpty() && !optional) || !field->passesValidation()) return false;
    }
    return true;
}

QWidget* FormKeyboard::nextField(QWidget* field) const
{
    const QList<QWidget*> stops = tabStopsInLayoutOrder(m_form);
    // For a widget that is not a stop, indexOf gives -1, so i is 0 and the loop is skipped. From
    // index 1 of 3 stops, only stop 2 is tried.
    for (qsizetype i = stops.indexOf(field) + 1; i > 0 && i < stops.size(); ++i) {
        QWidget* stop = stops[i];
        if (isField(stop) && stop->isVisibleTo(m_form) && stop->isEnabled()) return stop;
    }
    return nullptr;
}

}  // namespace tessaly
