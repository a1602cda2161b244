#include "app/pages/vault/unsaved_form_question.h"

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

const QString kGuardName = QStringLiteral("unsavedFormGuard");

// What a form page holds to ask before its changes are thrown away: whether they are, and whether
// the question is open (one at a time, however often the page is left meanwhile).
class UnsavedFormGuard : public QObject {
public:
    UnsavedFormGuard(QWidget* page, std::function<bool()> hasChanges) : QObject(page), hasChanges(std::move(hasChanges))
    {
        setObjectName(kGuardName);
    }

    std::function<bool()> hasChanges;
    bool asking = false;
};

UnsavedFormGuard* guardOf(const QWidget* page)
{
    return page ? page->findChild<UnsavedFormGuard*>(kGuardName, Qt::FindDirectChildrenOnly) : nullptr;
}

void leave(const QPointer<QWidget>& page)
{
    Navigator* navigator = Navigator::root();
    if (page && navigator && navigator->top() == page) navigator->pop();
}

// Enter and Escape keep editing: only a press of "Discard" throws the changes away, and the page
// leaves; then `afterLeaving` runs.
QCoro::Task<> confirmDiscarding(QPointer<QWidget> page, std::function<void()> afterLeaving)
{
    const DialogLabel keep{dialogButtonText(QCoreApplication::translate("UnsavedFormQuestion", "Keep editing"))};
    const DialogLabel discard{dialogButtonText(QCoreApplication::translate("UnsavedFormQuestion", "Discard")),
                              DialogTone::destructive};
    auto question = showConfirmationDialog(
        page->window(), keep,
        QCoreApplication::translate("UnsavedFormQuestion", "Your changes have not been saved."), discard,
        QCoreApplication::translate("UnsavedFormQuestion", "Discard your changes?"));
    const bool discarding = co_await std::move(question);
    if (UnsavedFormGuard* guard = guardOf(page)) guard->asking = false;
    // A lock or a vault closing may have taken the page away meanwhile: then nothing is left to do.
    if (!discarding || !page) co_return;
    Navigator* navigator = Navigator::root();
    if (!navigator || navigator->top() != page) co_return;
    leave(page);
    if (afterLeaving) afterLeaving();
}

// Leaves `page` at once when nothing changed, else asks first; whether it left at once.
bool leaveOrAsk(QWidget* page, const std::function<void()>& afterLeaving)
{
    UnsavedFormGuard* guard = guardOf(page);
    if (guard && guard->asking) return false;
    if (!guard || !guard->hasChanges()) {
        leave(page);
        return true;
    }
    guard->asking = true;
    confirmDiscarding(page, afterLeaving);
    return false;
}

// Whether a page above the vault page (or above the vault list, when there is none) is on top.
bool aboveVaultPage(const Navigator* navigator)
{
    return navigator && navigator->depth() > 1 && navigator->top() &&
           navigator->top()->objectName() != QLatin1String("vaultPage");
}

// Pops the pages down to the vault page (to the vault list when there is none); a changed form on
// the way stops it with the question, and the popping goes on once its changes are discarded.
void popDownToVaultPage()
{
    Navigator* navigator = Navigator::root();
    while (aboveVaultPage(navigator)) {
        if (!leaveOrAsk(navigator->top(), [] { popDownToVaultPage(); })) return;
    }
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
    new UnsavedFormGuard(page, std::move(hasChanges));
    navigator->interceptBack(page, [guard = QPointer<QWidget>(page)] {
        if (guard) leaveOrAsk(guard, {});
    });
}

void finishToVaultPage()
{
    Navigator* navigator = Navigator::root();
    // The page on top finishes (saved, done): it leaves without a question; the pages under it
    // are left as the user's back action leaves them.
    if (!aboveVaultPage(navigator)) return;
    navigator->pop();
    popDownToVaultPage();
}

void backOnEscape(QWidget* page, std::function<void()> back)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, std::move(back));
}

}  // namespace tessaly
