#include "app/services/file_dialog_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tessaly {

namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

}  // namespace

QString fileDialogStartFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    return QDir::homePath();
}

void rememberFileDialogChoice(const QString& chosenFile)
{
    if (chosenFile.isEmpty()) return;
    lastFolder() = QFileInfo(chosenFile).absolutePath();
}

QString saveDialogStartPath(const QString& fileName)
{
    return QDir(fileDialogStartFolder()).filePath(fileName);
}

}  // namespace tessaly
