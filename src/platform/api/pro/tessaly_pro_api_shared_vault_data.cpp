// The shared vault data endpoints of TessalyProApi.

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/server/body_excerpt.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

// Sends the shared vault requests and turns each reply into a typed value or an exception. The
// methods share one course: build a body from identityBody, add their own fields, post it through
// _postWithReauth, then judge the reply. Reading, updating and creating look into the reply
// object, while deleting and renaming leave the verdict to throwIfRefused. An update answers with
// the stamp found in the reply.
QCoro::Task<ProSharedVaultRemoteData> TessalyProApi::getSharedVaultData(std::int64_t sharedVaultId)
{
    // Holds a reference to this object in the coroutine frame, so it outlives each suspension even
    // if the caller drops its own. The object must therefore already be owned by a shared_ptr.
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    const TessalyApiResponse response =
        co_await _postWithReauth("get-shared-vault-data", std::move(body));
    // Still refused after a fresh session: the user no longer has access.
    if (response.statusCode == 401) throw SharedVaultAccessRevokedException();
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply || !reply->contains("sharedVault")) throwUnexpected(response);
    co_return json::read<json::Record<ProSharedVaultRemoteData>>(*reply, "sharedVault");
}

// Sends the new content with the caller's stamp and answers with the stamp from the reply. Error
// texts are tested before the stamp, so a reply with both "outdated" and a stamp still throws.
QCoro::Task<std::string> TessalyProApi::updateSharedVaultData(
    SharedVaultContentDetails contentDetails, std::string lastUpdatedAt,
    std::string newEncryptedData, std::int64_t sharedVaultId, VaultStats vaultStats)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    body["newEncryptedData"] = newEncryptedData;
    body["lastUpdatedAt"] = lastUpdatedAt;
    body["vaultStats"] = vaultStats.toMap();
    body["contentDetails"] = contentDetails.toMap();
    const TessalyApiResponse response =
        co_await _postWithReauth("update-shared-vault-data", std::move(body));
    // Logged before the checks below, so a reply that makes them throw has left its excerpt in the
    // log.
    errorReporter().addLog("updateSharedVaultData response: " + bodyExcerpt(response.body));

    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    if (hasErrorText(*reply, "outdated")) throw OutdatedDataException();
    if (hasErrorText(*reply, "insufficient_rights")) throw SharedVaultInsufficientRightsException();
    if (auto stamp = json::readOptional<json::Text>(*reply, "lastUpdatedAt")) {
        co_return std::move(*stamp);
    }
    // Reached by an object with neither a known error text nor a stamp.
    throwUnexpected(response);
}

// Creates the vault from data and a key that are named as encrypted and are sent as given. No
// error text is looked for here: once the reply is an object, both fields go straight to
// json::read.
QCoro::Task<CreatedProSharedVault> TessalyProApi::createProSharedVault(
    std::string encryptedData, std::string encryptedSharedVaultKey, std::string sharedVaultName)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["encryptedData"] = encryptedData;
    body["sharedVaultName"] = sharedVaultName;
    body["encryptedSharedVaultKey"] = encryptedSharedVaultKey;
    const TessalyApiResponse response =
        co_await _postWithReauth("create-shared-vault", std::move(body));
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    co_return CreatedProSharedVault{json::read<json::Integer>(*reply, "sharedVaultId"),
                                    json::read<json::Text>(*reply, "lastUpdatedAt")};
}

QCoro::Task<> TessalyProApi::deleteSharedVaultData(std::int64_t sharedVaultId)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    // The reply's content is not used; returning without an exception is the only sign of success.
    throwIfRefused(co_await _postWithReauth("delete-shared-vault", std::move(body)));
}

QCoro::Task<> TessalyProApi::renameSharedVaultData(std::int64_t sharedVaultId,
                                                   std::string newName)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    body["newName"] = newName;
    throwIfRefused(co_await _postWithReauth("rename-shared-vault", std::move(body)));
}

}  // namespace tessaly
