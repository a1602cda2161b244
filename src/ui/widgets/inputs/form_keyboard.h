#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace tessaly {

// The keyboard of a form, as a dialog's: Tab follows the fields in the order they show, and Enter
// in a one-line field submits the form once it is complete: every one-line field filled in, but
// those marked optional, and none that its validation would refuse. Until then Enter in a creation form moves on to the next
// field, and from the last one, as always in an edition form, submits, so that the form shows what
// is missing. A multi-line note keeps Enter for its new lines, and a focused button takes Enter
// itself.
class FormKeyboard : public QObject {
    Q_OBJECT
public:
    // Follows `form` and what it holds; `submit` is the form's own submission, its save button's.
    FormKeyboard(QWidget* form, bool isCreation, std::function<void()> submit);

    // A field the form saves empty: left empty, it does not keep the form from being complete.
    static void markOptional(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchFields();
    void onEnter(QWidget* field);
    bool isComplete() const;
    QWidget* nextField(QWidget* field) const;

    QWidget* m_form;
    bool m_isCreation;
    std::function<void()> m_submit;
};

}  // namespace tessaly
