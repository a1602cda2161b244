#pragma once

#include <QString>
#include <qcorotask.h>

namespace tessaly {

// The folder the open and save dialogs start in: the one the user last chose a file in, kept in
// the app's settings, else the user's home folder; never the process's working folder.
QCoro::Task<QString> fileDialogStartFolder();
// Remembers the folder of a file the user chose in a dialog; an empty path changes nothing. A
// setting that cannot be written is reported, never a failure of the dialog's caller.
QCoro::Task<> rememberFileDialogChoice(QString chosenFile);
// Where the save dialog starts: the proposed file name in the start folder.
QCoro::Task<QString> saveDialogStartPath(QString fileName);

// Qt's file dialog writes its history and last folder to the toolkit's own settings file (in the
// user's configuration folder, readable by all, outside the app's folder) when it closes: from
// this call on, that file is never written nor read. Called before a dialog opens; once is enough.
void keepToolkitSettingsOffDisk();

}  // namespace tessaly
