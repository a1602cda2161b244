#pragma once

#include <QString>

namespace tessaly {

// The folder the open and save dialogs start in: the one the user last chose a file in during
// this run, else the user's home folder; never the process's working folder.
QString fileDialogStartFolder();
// Remembers the folder of a file the user chose in a dialog; an empty path changes nothing.
void rememberFileDialogChoice(const QString& chosenFile);
// Where the save dialog starts: the proposed file name in the start folder.
QString saveDialogStartPath(const QString& fileName);

}  // namespace tessaly
