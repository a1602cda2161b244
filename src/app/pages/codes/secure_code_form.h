/*
 * Declares the form that collects a secure code's values and hands them to a callback, without
 * saving anything itself.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "model/views/secure_code_state.h"

class QPlainTextEdit;
class QPushButton;

namespace tessaly {

class FolderPickerFormField;
class FreezeSafeTextFormField;

struct SecureCodeFormValues {
    std::string name;
    std::string code;
    // Empty when there is no note; the pages turn that into an absent one.
    std::string note;
    std::string parentID;
};

// The form of a secure code: title and code (both required), folder, note.
class SecureCodeForm : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        // When unset, the form starts blank. The creation page sets it merely to carry the
        // starting folder.
        std::optional<SecureCodeState> initialCode;
        bool isCreation = false;
        bool showFolderField = false;
    };

    SecureCodeForm(Settings settings, std::function<void(SecureCodeFormValues)> onSubmit, QWidget* parent = nullptr);

    void setCanSubmit(bool canSubmit);
    void setShowFolderField(bool show);
    void submit();

private:
    Settings m_settings;
    std::function<void(SecureCodeFormValues)> m_onSubmit;
    bool m_canSubmit = true;
    // Follows the picker, and keeps the initial folder when the picker is hidden.
    std::string m_folderId;
    FreezeSafeTextFormField* m_title;
    FreezeSafeTextFormField* m_code;
    FolderPickerFormField* m_folder;
    QWidget* m_noteBox;
    QPlainTextEdit* m_note;
    QWidget* m_addField;
    QPushButton* m_save;
};

}  // namespace tessaly
