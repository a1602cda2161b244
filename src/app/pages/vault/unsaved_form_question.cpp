#include "app/pages/vault/unsaved_form_question.h"

#include <memory>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>

#include "app/shell/navigator.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"

namespace tessaly {

namespace {

void leave(const QPointer<QWidget>& page)
{
    Navigator* navigator = Navigator::root();
    if (page && navigator && navigator->top() == page) navigator->pop();
}

// Enter and Escape keep editing: only a press of "Discard" throws the changes away.
QCoro::Task<> confirmDiscarding(QPointer<QWidget> page, std::shared_ptr<bool> asking)
{
    const DialogLabel keep{dialogButtonText(QCoreApplication::translate("UnsavedFormQuestion", "Keep editing"))};
    const DialogLabel discard{dialogButtonText(QCoreApplication::translate("UnsavedFormQuestion", "Discard")),
                              DialogTone::destructive};
    auto question = showConfirmationDialog(
        page->window(), keep,
        QCoreApplication::translate("UnsavedFormQuestion", "Your changes have not been saved."), discard,
        QCoreApplication::translate("UnsavedFormQuestion", "Discard your changes?"));
    const bool discarding = co_await std::move(question);
    *asking = false;
    if (discarding) leave(page);
}

}  // namespace

QStringList formEntries(const QWidget* form)
{
    QStringList entries;
    for (const QWidget* widget : form->findChildren<QWidget*>()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            entries << line->text();
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) {
            entries << text->toPlainText();
        } else if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
            entries << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    return entries;
}

std::function<bool()> changedSinceNow(const QWidget* form)
{
    return [form = QPointer<const QWidget>(form), entries = formEntries(form)] {
        return form && formEntries(form) != entries;
    };
}

void askBeforeDiscardingChanges(QWidget* page, std::function<bool()> hasChanges)
{
    Navigator* navigator = Navigator::root();
    if (!navigator) return;
    QPointer<QWidget> guard(page);
    // One question at a time, however often the back action comes while it is asked.
    auto asking = std::make_shared<bool>(false);
    navigator->interceptBack(page, [guard, hasChanges = std::move(hasChanges), asking] {
        if (!guard || *asking) return;
        if (!hasChanges()) {
            leave(guard);
            return;
        }
        *asking = true;
        confirmDiscarding(guard, asking);
    });
}

void backOnEscape(QWidget* page, std::function<void()> back)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, std::move(back));
}

}  // namespace tessaly
