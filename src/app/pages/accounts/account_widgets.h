#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QFrame>
#include <QWidget>

#include "ui/theme/material_icon.h"

class QLayout;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessaly {

class FreezeSafeTextFormField;
class RebuildSubscriber;
class Subscriber;
template <class T>
class ValueNotifier;

// An icon button of a card (20 px glyph): its tooltip is its accessible name.
QToolButton* cardIconButton(const char* objectName, MaterialGlyph glyph, const QString& tooltip,
                            std::function<void()> onPressed, int iconSize = 20);

// Copies a value and shows `successText`, or the copy-failure toast.
void copyWithSuccessToast(const QString& value, const QString& successText, bool sensitive);
// Copies a value as the card taps do: "<label> copied to clipboard", or the copy-failure toast.
void copyValueWithToast(const QString& value, const QString& label, bool sensitive);

// Takes a widget out of its window at once and deletes it later: it may be the one whose signal
// is being handled, and lookups by name must not find it meanwhile.
void discardWidget(QWidget* widget);
// Discards every widget of the layout.
void discardLayoutWidgets(QLayout* layout);

// Keeps the widget's room in its layout while it is hidden: what comes after it does not move
// when it shows or goes while the user types.
void keepRoomWhenHidden(QWidget* widget);

// A white card without elevation: the title and, in italics, "Forbidden access.".
class NoAccessContentCard : public QFrame {
    Q_OBJECT
public:
    explicit NoAccessContentCard(const QString& title, QWidget* parent = nullptr);
};

// The note of an account or a code: a tap or the eye opens it in a dialog; the card never shows it.
class NoteCard : public QWidget {
    Q_OBJECT
public:
    NoteCard(QString note, bool hasAccess, QWidget* parent = nullptr);

private:
    QString m_note;
};

// Opens the note in a dialog titled "Note" with a "CLOSE" button; the text can be selected.
void showNoteDialog(QWidget* context, const QString& note);

// Whether the user may see the secrets of the element in the current vault (reader, editor or
// owner); false without current vault. With a subscriber the screen follows it.
bool hasAccessToSecrets(const std::string& elementId, Subscriber* subscriber = nullptr);

// The scrolling body of a form page, at most kMaxContentWidth wide and centred, with its save bar
// right under the last field, or pinned at the page's bottom once the form is taller than the page.
// The form's keyboard is a creation's or an edition's (FormKeyboard): Enter saves as the button
// does.
struct FormFrame {
    QWidget* page;
    QVBoxLayout* column;
    QPushButton* saveButton;
};
FormFrame buildFormFrame(QWidget* page, bool isCreation, std::function<void()> onSave);

// A form page: its app bar (title, back arrow) above the form. The back arrow and Escape ask
// before throwing away the changes `hasChanges` tells of (by default, any entry of the form
// changed since it was framed).
void framePage(QWidget* page, const QString& title, QWidget* form, std::function<bool()> hasChanges = {});

// The note of a form: its label and a multi-line field without a line limit.
struct NoteField {
    QWidget* box;
    QPlainTextEdit* edit;
};
NoteField buildNoteField();

// "This field is required" for an empty text (blanks pass).
std::optional<QString> requiredFieldError(const QString& text);

// A single-line field of a form as typed: no correction, suggestions or learning; its validator
// runs on submit. Its Enter is the form's (buildFormFrame).
using FieldValidator = std::function<std::optional<QString>(const QString&)>;
FreezeSafeTextFormField* formTextField(const char* name, const QString& label, const QString& hint, FieldValidator validator,
                                       bool capitaliseSentences);

// The current vault has a folder besides its root (the form's folder field shows).
bool vaultHasFolders(Subscriber& subscriber);

}  // namespace tessaly
