#pragma once

#include <QPointer>
#include <qcorotask.h>

#include "model/exceptions/auth_exceptions.h"
#include "model/vault_list/vault_public_description.h"

class QWidget;

namespace tessaly {

class MainWindow;

enum class LeavingWithUnsentChanges { lock, quit };

// Asks, in the offline-mode notice's words, whether to lock the vault or quit the app although
// changes that no offline copy may keep could not be sent: "CANCEL" or "LOCK" / "QUIT". True to
// go on.
QCoro::Task<bool> confirmLosingUnsentChanges(QPointer<QWidget> context, LeavingWithUnsentChanges leaving);

// Tells that a lock nobody was asked about dropped such changes of that vault.
QCoro::Task<> tellLostUnsentChanges(QPointer<QWidget> context, ProVaultPublicDescription vault);

// Tells what changes a deactivation of the device dropped, as the synchronisation that found it
// says it.
QCoro::Task<> tellChangesLostAtDeactivation(QPointer<QWidget> context, RevokedByAdminException deactivated);

// The window asks before "Quit" ends the app with such changes, and tells at once about those a
// lock or a deactivation dropped before this start.
void installUnsentChangesQuestions(MainWindow* window);

}  // namespace tessaly
