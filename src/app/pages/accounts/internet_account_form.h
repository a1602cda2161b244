/*
 * Declares the account form and the plain struct of values it hands out. A page builds the form
 * from Settings and a callback, switches submitting off and on around a save, and can read
 * values() without submitting, for example to compare two moments. The child widgets are plain
 * pointers owned by Qt's parent tree, while the password flag and the estimator belong to the form
 * itself.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "model/elements/totp_url_descriptor.h"
#include "model/views/internet_account_state.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly {

class FolderPickerFormField;
class FreezeSafeTextFormField;
class LoginSuggestionRow;
class TessalyZxcvbn;
class WebsiteSuggestions;
template <class T>
class ValueNotifier;

// What the form hands to its page, as typed.
struct InternetAccountFormValues {
    std::string name;
    std::string login;
    std::string password;
    std::vector<std::string> urls;
    std::optional<std::string> note;
    std::string parentID;
    std::optional<TotpUrlDescriptor> totp;

    // Compares member by member, so the order of the addresses counts. The pages use it to find
    // unsaved changes.
    friend bool operator==(const InternetAccountFormValues&, const InternetAccountFormValues&) = default;
};

// The form of an internet account: title, login, password with its generator and strength
// feedback, one-time-password key, web addresses, folder and note. It validates on submit only
// and calls onSubmit; the page runs the story.
class InternetAccountForm : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        // Without a value the form opens blank.
        std::optional<InternetAccountState> initialAccount;
        bool isCreation = false;
        bool showWebsiteSuggestions = false;
        bool showFolderField = false;
    };

    InternetAccountForm(Settings settings, std::function<void(InternetAccountFormValues)> onSubmit,
                        QWidget* parent = nullptr);
    // Defined in the .cpp because the unique_ptr members hold types that are only declared here
    // and must be complete to be deleted.
    ~InternetAccountForm() override;

    void setCanSubmit(bool canSubmit);
    void setShowFolderField(bool show);
    void submit();

    // The form's current values, as the submit would hand them.
    InternetAccountFormValues values() const;
    // Counts empty rows too, and is at least 1 once the form is built.
    int urlFieldCount() const { return static_cast<int>(m_urls.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct UrlField {
        // The row holds the field and, from the second one on, its remove button. Its pointer is
        // what removeUrlField() searches for.
        QWidget* row;
        FreezeSafeTextFormField* field;
    };

    void addUrlField(const QString& text);
    void removeUrlField(QWidget* row);
    void relabelUrlFields();
    void rebuildAddMenu();
    void rebuildTotpField();
    void estimateStrength();
    void showFeedback(const std::string& warning, std::vector<std::string> suggestions);
    bool validate();
    void pickGeneratedPassword();
    void addTotpKey();
    void deleteTotpKey();
    FreezeSafeTextFormField* singleLineField(const char* name, const QString& label, const QString& hint,
                                             std::function<std::optional<QString>(const QString&)> validator = {},
                                             bool capitaliseSentences = false);

    Settings m_settings;
    std::function<void(InternetAccountFormValues)> m_onSubmit;
    bool m_canSubmit = true;
    std::optional<TotpUrlDescriptor> m_totp;
    std::string m_folderId;
    std::unique_ptr<ValueNotifier<bool>> m_obscurePassword;
    std::unique_ptr<TessalyZxcvbn> m_estimator;
    // The latest suggestions, so that a change of focus needs no new estimate.
    std::vector<std::string> m_suggestions;
    bool m_passwordFocused = false;

    QVBoxLayout* m_column = nullptr;
    // Stays null unless showWebsiteSuggestions is set, so test it before use.
    WebsiteSuggestions* m_websites = nullptr;
    FreezeSafeTextFormField* m_title;
    FreezeSafeTextFormField* m_login;
    LoginSuggestionRow* m_loginSuggestions;
    FreezeSafeTextFormField* m_password;
    QWidget* m_warningRow;
    QLabel* m_warning;
    QLabel* m_suggestionBlock;
    QWidget* m_totpRow;
    // Null while m_totp is empty.
    FreezeSafeTextFormField* m_totpField = nullptr;
    QVBoxLayout* m_urlColumn;
    std::vector<UrlField> m_urls;
    FolderPickerFormField* m_folder = nullptr;
    QWidget* m_noteBox;
    QPlainTextEdit* m_note;
    QMenu* m_addMenu;
    QPushButton* m_save;
};

}  // namespace tessaly
