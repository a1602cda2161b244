#include "app/services/file_dialog_folder.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "core/error_reporter_interface.h"
#include "platform/settings/file_dialog_folder_persistor.h"

namespace tessaly {

QCoro::Task<QString> fileDialogStartFolder()
{
    std::optional<std::string> folder;
    try {
        auto reading = FileDialogFolderPersistor::get();
        folder = co_await std::move(reading);
    } catch (const std::exception&) {
        // A setting of another type: the home folder will do.
    }
    if (folder && !folder->empty()) {
        const QString last = QString::fromStdString(*folder);
        if (QFileInfo(last).isDir()) co_return last;
    }
    co_return QDir::homePath();
}

QCoro::Task<> rememberFileDialogChoice(QString chosenFile)
{
    if (chosenFile.isEmpty()) co_return;
    try {
        auto writing = FileDialogFolderPersistor::set(QFileInfo(chosenFile).absolutePath().toStdString());
        co_await std::move(writing);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "rememberFileDialogChoice");
    }
}

QCoro::Task<QString> saveDialogStartPath(QString fileName)
{
    auto finding = fileDialogStartFolder();
    const QString folder = co_await std::move(finding);
    co_return QDir(folder).filePath(fileName);
}

void keepToolkitSettingsOffDisk()
{
    // A folder that can never be created: Qt finds the file unwritable, writes nothing (not even
    // its lock file) and reads nothing. The app keeps no setting of its own in QSettings.
    static const bool kept = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        }
        return true;
    }();
    (void)kept;
}

}  // namespace tessaly
