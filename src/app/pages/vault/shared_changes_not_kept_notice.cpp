/*
 * Tells the user which unsent changes to shared vaults were lost, and why. A teller object owned
 * by the window listens to the shared list of losses, takes what it holds and shows it in a
 * dialog, then looks again until the list is empty. The message functions turn each loss into one
 * paragraph made of a reason and a consequence.
 */
#include "app/pages/vault/shared_changes_not_kept_notice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "state/engine/listenable.h"
#include "ui/widgets/dialogs/shared_dialogs.h"

namespace tessaly {

namespace {

// QT_TRANSLATE_NOOP needs its context as a literal, so the same word is repeated in each use
// below. It must match this constant, or the lookup finds no translation.
constexpr const char* kContext = "SharedChangesNotKept";

QString translated(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

QString why(const SharedChangesNotKept& notice)
{
    // Any reason other than a removed access is worded as a changed one.
    const bool removed = notice.reason == SharedChangesNotKeptReason::accessRemoved;
    // A shared vault of one element has no name of its own ("-"): the element names it.
    if (notice.singleElement && !notice.elementNames.empty()) {
        const QString element = QString::fromStdString(notice.elementNames.front());
        return removed ? translated(QT_TRANSLATE_NOOP("SharedChangesNotKept",
                                                      "You no longer have access to the shared element \"%1\"."))
                             .arg(element)
                       : translated(QT_TRANSLATE_NOOP("SharedChangesNotKept",
                                                      "Your access to the shared element \"%1\" changed."))
                             .arg(element);
    }
    const QString folder = QString::fromStdString(notice.sharedVaultName);
    return removed ? translated(QT_TRANSLATE_NOOP("SharedChangesNotKept",
                                                  "You no longer have access to the shared folder \"%1\"."))
                         .arg(folder)
                   : translated(
                         QT_TRANSLATE_NOOP("SharedChangesNotKept", "Your access to the shared folder \"%1\" changed."))
                         .arg(folder);
}

// A single element is not named again, since the reason before it already did so. For a folder
// with the elements A and B the sentence reads: Your unsent changes to "A", "B" were not kept.
QString what(const SharedChangesNotKept& notice)
{
    if (notice.singleElement || notice.elementNames.empty()) {
        return translated(QT_TRANSLATE_NOOP("SharedChangesNotKept", "Your unsent changes were not kept."));
    }
    QStringList names;
    for (const std::string& name : notice.elementNames)
        names << QLatin1Char('"') + QString::fromStdString(name) + QLatin1Char('"');
    return translated(QT_TRANSLATE_NOOP("SharedChangesNotKept", "Your unsent changes to %1 were not kept."))
        .arg(names.join(QStringLiteral(", ")));
}

// Tells what the list holds, then what arrived meanwhile, one dialog at a time.
class SharedChangesNotKeptTeller final : public QObject {
public:
    explicit SharedChangesNotKeptTeller(QWidget* window)
        : QObject(window),
          m_window(window),
          m_subscription(sharedChangesNotKept().subscribe([this] { tellSoon(); }))
    {
        // The subscription reports only later changes; this call covers losses already in the list
        // when the window is set up.
        tellSoon();
    }

private:
    // Never from inside the synchronisation that found them: once it has gone on.
    void tellSoon()
    {
        // While a dialog is open, new losses start no second run, as the loop in tellAll finds
        // them once the dialog closes.
        if (m_telling || sharedChangesNotKept().value().empty()) return;
        m_telling = true;
        // A delay of 0 runs the lambda from the event loop, after the current call has returned.
        // With this object as context, it is dropped if the teller is deleted first.
        QTimer::singleShot(0, this, [this] { tellAll(QPointer<SharedChangesNotKeptTeller>(this)); });
    }

    // Static and given a guarded pointer, because the window can be destroyed while the coroutine
    // waits for its dialog. Every round checks the pointers again before using a member.
    static QCoro::Task<> tellAll(QPointer<SharedChangesNotKeptTeller> self)
    {
        while (self && self->m_window && !sharedChangesNotKept().value().empty()) {
            // Everything found so far goes into one dialog. The loop relies on the take to empty
            // the list, otherwise the same message would come back without end.
            const QString message = sharedChangesNotKeptMessage(takeSharedChangesNotKept());
            auto telling = showInformationDialog(self->m_window, message, sharedChangesNotKeptTitle());
            co_await std::move(telling);
        }
        // Nothing is awaited between the last look at the list and this line, so no loss can slip
        // in between unnoticed.
        if (self) self->m_telling = false;
    }

    QPointer<QWidget> m_window;
    Subscription m_subscription;
    bool m_telling = false;
};

}  // namespace

QString sharedChangesNotKeptMessage(const std::vector<SharedChangesNotKept>& notices)
{
    QStringList paragraphs;
    for (const SharedChangesNotKept& notice : notices) paragraphs << why(notice) + QLatin1Char(' ') + what(notice);
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString sharedChangesNotKeptTitle()
{
    return translated(QT_TRANSLATE_NOOP("SharedChangesNotKept", "Changes not kept"));
}

void installSharedChangesNotKeptNotice(QWidget* window)
{
    // The window is the parent of the teller and deletes it, so no pointer is kept.
    new SharedChangesNotKeptTeller(window);
}

}  // namespace tessaly
