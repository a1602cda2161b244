#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <qcorotask.h>
#include <boost/json/object.hpp>

#include "core/uri.h"
#include "model/connectors/button_field_declaration.h"
#include "model/connectors/shared_field_structure.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/views/connector_account_state.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

// The user's operations on connector accounts: accounts at partner sites whose password the
// vault generates and with which the user signs in through a one-time connection token. The
// stories never throw: every outcome goes to a callback or a slot.
class ConnectorStories {
public:
    ConnectorStories() = delete;

    // The screens a connector link talks to, filled by the deep-link hub at start-up.
    // The vault linked to the connection (or receiving the import), chosen and unlocked: its
    // index (none when cancelled) and whether it is professional.
    static inline std::function<QCoro::Task<std::pair<std::optional<std::int64_t>, bool>>()> onRequestChooseVault;
    static inline std::function<void()> onNotAPartnerError;
    // The title of an imported account, offered the partner's host; none when cancelled.
    static inline std::function<QCoro::Task<std::optional<std::string>>(std::optional<std::string> host)>
        onRequestAccountNameForAutoImport;
    static inline std::function<void(const std::string& error)> onImportDataError;
    static inline std::function<void(const std::string& error)> onAccountCreationError;
    // An imported account the vault could not store, though the partner already took its new
    // password: shows the partner's user identifier and that password, the only copy left, and
    // answers whether to try storing the account again.
    static inline std::function<QCoro::Task<bool>(std::string userId, std::shared_ptr<const SecretText> password)>
        onImportedPasswordNotStored;
    static inline std::function<void(const std::string& title)> onAccountCreationSuccess;
    static inline std::function<void(const std::string& url, const std::string& buttonId,
                                     const std::vector<ButtonFieldDeclaration>& fields)>
        onGoToCreateConnectorAccount;
    static inline std::function<void(const std::string& error)> onConnectError;
    // The app's exception, or null for any other failure.
    static inline std::function<void(const TessalyException* error)> onLinkStoryError;

    // Host "protocol" with both "url" and "buttonId", whatever the scheme.
    static bool isConnectorProcotolLink(const Uri& link);

    // Follows a connector link in the vault the user chooses: signs in with the connector
    // account of that partner (and user) when the vault has one, else imports the partner's
    // account when the link carries a connection token, else opens the creation screen. The
    // title of an import is asked before the partner is told the new password, so that a
    // cancelled prompt changes nothing at the partner; once told, the password is kept until the
    // vault stores the account, or handed to the user.
    static QCoro::Task<> handleConnectorLink(Uri link);

    // The creation screen's submit: an account at the partner with the values typed for the
    // declared fields (in the same order), stored in the current vault, then signed in.
    struct CreateRequest {
        std::string title;
        std::string buttonId;
        std::vector<std::string> values;
        std::vector<ButtonFieldDeclaration> fields;
        std::function<void()> onError;
        std::function<void()> onSuccess;
        std::string partnerUrl;
    };
    static QCoro::Task<> onCreateConnectorAccount(CreateRequest request);

    // The edition screen's submit: new addresses for the account's e-mail fields (same order),
    // a new title and a new note. Changed addresses go to the partner first; the account's other
    // shared fields stay as they are.
    struct EditRequest {
        std::vector<SharedFieldStructure> emailFields;
        std::string newTitle;
        std::string newNote;
        std::vector<std::string> newAddresses;
        std::shared_ptr<const ConnectorAccountState> account;
        std::function<void()> onError;
        std::function<void()> onNoChange;
        std::function<void()> onSuccess;
        std::function<void(const TessalyException& error)> onPartnerError;
    };
    static QCoro::Task<> onEditConnectorAccount(EditRequest request);

    // A tile's sign-in: a connection token from the partner, opened in the browser.
    static QCoro::Task<> connect(std::string userId, std::function<void(const std::string& error)> onError,
                                 std::string password, std::string partnerUrl);
};

// The non-empty addresses the accounts share with partners, each once, in order of first
// appearance; an entry of an unknown kind raises as reading a shared field does.
std::vector<std::string> extractEmails(const std::vector<std::shared_ptr<const ConnectorAccountState>>& accounts);

// The value of an e-mail field: {"address": address}.
boost::json::object generateEmailValue(const std::string& address);

}  // namespace tessaly
