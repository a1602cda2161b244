#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>
#include <qcorotask.h>

#include "model/connectors/button_field_declaration.h"
#include "model/views/connector_account_state.h"
#include "state/vaults/current_vault.h"

class QCheckBox;
class QPlainTextEdit;

namespace tessaly {

class FreezeSafeTextFormField;
class LoginSuggestionRow;
class RebuildSubscriber;

// "Import a connected account": the title of an account imported from a partner. Only its
// buttons close it; none when cancelled.
QCoro::Task<std::optional<std::string>> showRequestConnectorAccountTitlePage(QWidget* context,
                                                                           std::optional<std::string> initialTitle);

// Opens a new account at a partner with the fields its button asks for, in the current vault.
class CreateConnectorAccountScreen : public QWidget {
    Q_OBJECT
public:
    CreateConnectorAccountScreen(std::string url, std::string buttonId, std::vector<ButtonFieldDeclaration> fields,
                                 QWidget* parent = nullptr);

private:
    // One requested field: a text field (with login suggestions for an e-mail) or the
    // newsletter check box.
    struct Entry {
        FreezeSafeTextFormField* text = nullptr;
        LoginSuggestionRow* suggestions = nullptr;
        QCheckBox* consent = nullptr;
    };

    void buildEntries();
    void onCreateAccountPressed();

    std::string m_url;
    std::string m_buttonId;
    std::vector<ButtonFieldDeclaration> m_fields;
    FreezeSafeTextFormField* m_title;
    QWidget* m_entriesBox;
    std::vector<Entry> m_entries;
    bool m_sending = false;
    std::optional<CurrentVault> m_shownVault;
    RebuildSubscriber* m_subscriber = nullptr;
};

// "Account edition": the title, the e-mail fields shared with the partner and the note.
class EditConnectorAccountScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditConnectorAccountScreen(std::shared_ptr<const ConnectorAccountState> account, QWidget* parent = nullptr);

private:
    void onSavePressed();
    void close();

    std::shared_ptr<const ConnectorAccountState> m_account;
    FreezeSafeTextFormField* m_title;
    std::vector<FreezeSafeTextFormField*> m_emails;
    QPlainTextEdit* m_note;
    bool m_saving = false;
};

// An opened connector account in the credential list: its address, and a tap signs in at the
// partner.
class ConnectorAccountTile : public QWidget {
    Q_OBJECT
public:
    explicit ConnectorAccountTile(std::shared_ptr<const ConnectorAccountState> account, QWidget* parent = nullptr);
};

void openConnectorAccountCreation(std::string url, std::string buttonId, std::vector<ButtonFieldDeclaration> fields);
void openConnectorAccountEdition(std::shared_ptr<const ConnectorAccountState> account);

}  // namespace tessaly
