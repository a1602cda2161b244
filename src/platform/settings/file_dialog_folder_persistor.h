#pragma once

#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// "LAST_FILE_DIALOG_FOLDER": the folder of the file the user last chose in the app's open or save
// dialog (an absolute path; nothing when absent). Kept in the app's own settings, readable by the
// user only, rather than in the toolkit's settings file.
class FileDialogFolderPersistor {
public:
    static QCoro::Task<std::optional<std::string>> get();
    static QCoro::Task<> set(std::string folder);
};

}  // namespace tessaly
