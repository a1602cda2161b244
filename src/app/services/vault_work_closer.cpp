/*
 * Closes whatever was opened in a vault once that vault is no longer the current one. A
 * subscription to currentVault drives it: followCurrentVault compares the new value with the
 * stored one, closes the open work if a vault was left, then records the dialogs still open as not
 * belonging to the next vault. Two process-wide flags tie the notice to the runs before and after.
 */
#include "app/services/vault_work_closer.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>

#include "app/shell/main_window.h"
#include "app/shell/navigator.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

bool closedThisRun = false;
bool closedByThePreviousRun = false;

std::vector<QDialog*> openDialogs()
{
    std::vector<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()) dialogs.push_back(dialog);
    }
    return dialogs;
}

}  // namespace

VaultWorkCloser::VaultWorkCloser(MainWindow* window)
    : QObject(window), m_window(window), m_subscriber([this] { followCurrentVault(); })
{
    m_subscriber.listen(currentVault());
    m_current = currentVault().value();
    if (m_current) {
        for (QDialog* dialog : openDialogs()) m_dialogsBefore.emplace_back(dialog);
    }
    if (closedByThePreviousRun) {
        // Cleared as it is used, so that a closer built later in the run does not repeat the
        // notice.
        closedByThePreviousRun = false;
        TessalyNotifications::warning(noticeText());
    }
}

QString VaultWorkCloser::noticeText()
{
    return tr("The vault locked. What was open in it was closed without being saved.");
}

bool VaultWorkCloser::closedOpenWorkThisRun()
{
    return closedThisRun;
}

void VaultWorkCloser::noteClosedByThePreviousRun()
{
    closedByThePreviousRun = true;
}

void VaultWorkCloser::followCurrentVault()
{
    const std::optional<CurrentVault> now = currentVault().value();
    if (now == m_current) return;
    const bool left = m_current.has_value();
    // Stored before anything closes: ending a dialog can run other code, and a repeated
    // notification then returns at the comparison above.
    m_current = now;
    const bool closed = left && closeOpenWork();
    m_dialogsBefore.clear();
    if (m_current) {
        for (QDialog* dialog : openDialogs()) m_dialogsBefore.emplace_back(dialog);
    }
    if (!closed) return;
    closedThisRun = true;
    TessalyNotifications::warning(noticeText());
}

bool VaultWorkCloser::closeOpenWork()
{
    bool closed = false;
    for (QDialog* dialog : openDialogs()) {
        // A QPointer turns null when its dialog is destroyed, so a new dialog at the same address
        // is not mistaken for an old one.
        const bool before = std::any_of(m_dialogsBefore.begin(), m_dialogsBefore.end(),
                                        [dialog](const QPointer<QDialog>& known) { return known == dialog; });
        if (before) continue;
        // Dismissed, as its window's death would end it: whoever waits on it saves nothing.
        dialog->done(QDialog::Rejected);
        closed = true;
    }
    Navigator* navigator = Navigator::root();
    if (navigator && navigator->depth() > 1) {
        // The vault page alone holds nothing typed; a page above it may.
        const QWidget* top = navigator->top();
        // Read before popToRoot takes the page away. At depth 2 with the vault page on top, closed
        // stays as it was; another page on top sets it.
        if (top && top->objectName() != QLatin1String("vaultPage")) closed = true;
        navigator->popToRoot();
    }
    return closed;
}

}  // namespace tessaly
