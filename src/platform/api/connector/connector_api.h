#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/connectors/button_config.h"
#include "model/connectors/deletion_status.h"
#include "model/connectors/imported_account_data.h"
#include "model/connectors/shared_field_structure.h"

// The client side of the connector protocol: JSON exchanges with a partner's server, whose base
// URL comes from a connector link. Requests go to the partner URL (trimmed, without one trailing
// "/"), "/" and the route, through ProxiedRequest; no "appVersion" frame and no authentication
// header: the partner authenticates the user by the identifiers and password in each body.
// Only deleteAccountAndData catches; the others raise every failure to the caller.

namespace tessaly::connector_api {

// The partner's answer to "connect".
struct ConnectorConnectResult {
    std::string connectionToken;
    std::string redirectionUri;

    friend bool operator==(const ConnectorConnectResult&, const ConnectorConnectResult&) = default;
};

// POST "connect" {"userId", "password", "buttonId"} (null without button: a tile's sign-in): a
// status above 400 raises ConnectorAccountConnectionRefusedException with it; otherwise the
// body's "connectionToken" and "redirectionUri".
QCoro::Task<ConnectorConnectResult> connect(std::string partnerUrl, std::string userId, std::string password,
                                            std::optional<std::string> buttonId);

// POST "export-account" {"connectionToken", "newPassword"}: 401 raises
// ConnectorAccountConnectionRefusedException (401); 200 with a body gives the account read from
// it; anything else raises UnexpectedApiResult with the detail "Empty response body".
QCoro::Task<ImportedAccountData> exportAccountWithToken(std::string partnerUrl, std::string connectionToken,
                                                        std::string newPassword);

// POST "create-account" {"password", "data"}: the body is decoded first; 403 raises
// ConnectorForbiddenException with its "message"; otherwise the new "userId".
QCoro::Task<std::string> createAccount(std::string partnerUrl, std::string password,
                                       std::vector<SharedFieldStructure> fields);

// POST "update-data" {"userId", "password", "data"}: a non-empty body with a "message" raises
// ConnectorForbiddenException with it; anything else is success, whatever the status.
QCoro::Task<> updateData(std::string partnerUrl, std::string userId, std::string password,
                         std::vector<SharedFieldStructure> fields);

// POST "delete-account-and-data" {"userId", "password"}; never raises. 401 (the partner did not
// recognise the user, so the account may still exist there) and 404 give `error`; otherwise the
// body's "deletionStatus" ("PENDING", "DONE", ...). Any failure is reported with the context
// "connector_api.deleteAccountAndData" and gives `error`.
QCoro::Task<DeletionStatus> deleteAccountAndData(std::string partnerUrl, std::string userId, std::string password);

// GET "button-config?buttonId=" + the button id percent-encoded: the body read whatever the
// status.
QCoro::Task<ButtonConfig> getConnectorButtonConfig(std::string partnerUrl, std::string buttonId);

}  // namespace tessaly::connector_api
