// The shared vault recipient endpoints of TessalyProApi.

#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

// Sends the requests about who may use a shared vault: listing, searching, adding and removing
// recipients, fetching a public key and changing rights. Calls that need no answer hand the
// response to throwIfRefused, and the others read typed values from the reply. The address search
// is the one that carries state from call to call, through m_searchSession. The other methods
// depend only on their arguments and the identity body.
QCoro::Task<std::vector<ProSharedVaultRecipientWithEmail>>
TessalyProApi::getRecipientsForSharedVaults(std::int64_t sharedVaultId)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    const TessalyApiResponse response =
        co_await _postWithReauth("get-recipients-for-shared-vault", std::move(body));
    // Must come before the parsing, so that a refusal raises its own exception instead of failing
    // as a reply without recipients.
    throwIfRefused(response);
    const boost::json::object reply = json::parseObject(response.body);
    co_return json::read<
        json::ListOf<json::Using<&ProSharedVaultRecipientWithEmail::fromMap>>>(reply,
                                                                              "recipients");
}

QCoro::Task<> TessalyProApi::removeRecipientsFromSharedVault(
    std::int64_t sharedVaultId, std::vector<std::int64_t> recipientIds)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    body["recipientIds"] = json::toValue(recipientIds);
    throwIfRefused(co_await _postWithReauth("remove-recipients-from-shared-vault", std::move(body)));
}

// Searches addresses within a session that the server hands out. The first search sends null; if
// its reply brings session "A", the next search sends "A", and a reply without a session leaves
// "A" in place for the one after.
QCoro::Task<std::vector<std::string>> TessalyProApi::getMatchingEmailAddressesForSharing(
    std::string emailAddressSearch)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["emailAddressSearch"] = emailAddressSearch;
    body["searchSession"] =
        m_searchSession ? boost::json::value(*m_searchSession) : boost::json::value(nullptr);
    const TessalyApiResponse response =
        co_await _postWithReauth("get-matching-email-addresses-for-sharing", std::move(body));
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    if (auto session = json::readOptional<json::Text>(*reply, "searchSession")) {
        // The old session goes to forgetSecret first, because the assignment below overwrites it.
        forgetSecret(m_searchSession);
        m_searchSession = std::move(session);
    }
    // Read after the session is stored, so a bad address list still leaves the new session for the
    // next search.
    co_return json::read<json::ListOf<json::Text>>(*reply, "emails");
}

QCoro::Task<> TessalyProApi::addRecipientToSharedVault(std::int64_t sharedVaultId,
                                                       std::int64_t recipientId,
                                                       std::string encryptedSharedVaultKey,
                                                       AccessLevel accessLevel)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharedVaultId"] = sharedVaultId;
    body["recipientId"] = recipientId;
    body["encryptedSharedVaultKey"] = encryptedSharedVaultKey;
    body["accessLevel"] = accessLevel.toString();
    throwIfRefused(co_await _postWithReauth("add-recipient-to-shared-vault", std::move(body)));
}

// Looks up the key needed before a vault can be shared with an address. The reply object is
// converted directly, and a failed conversion is what reveals a refusal.
QCoro::Task<ProSharedVaultRecipientWithPublicKey> TessalyProApi::getRecipientPublicKey(
    std::string emailAddress)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["emailAddress"] = emailAddress;
    const TessalyApiResponse response =
        co_await _postWithReauth("get-recipient-public-key", std::move(body));
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);
    // A refusal such as an unknown address is the server's answer, not a broken reply: it fails
    // that one invitation as the app's own error.
    try {
        co_return ProSharedVaultRecipientWithPublicKey::fromMap(*reply);
    } catch (const JsonReadError&) {
        // Passes on the reply's own error text as the detail. Only JsonReadError is translated
        // here; other exceptions leave unchanged.
        throwUnexpected(response, errorOf(*reply));
    }
}

// Gives all listed recipients the same access level in one request.
QCoro::Task<> TessalyProApi::updateRecipientsRightsOnSharedVault(
    std::vector<std::int64_t> recipientIds, std::int64_t sharedVaultId,
    AccessLevel updatedAccessLevel)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["recipientIds"] = json::toValue(recipientIds);
    body["sharedVaultId"] = sharedVaultId;
    body["updatedAccessLevel"] = updatedAccessLevel.toString();
    const TessalyApiResponse response =
        co_await _postWithReauth("update-recipients-rights-on-shared-vault", std::move(body));
    // Success is settled by the status alone, so a 204 with an empty body passes, while 199 or 300
    // goes on to the checks below.
    if (response.statusCode >= 200 && response.statusCode <= 299) co_return;
    const std::optional<boost::json::object> reply = objectIfDecodable(response);
    // Tested before throwIfRefused, which would otherwise answer first and hide the last owner
    // case. A body that cannot be decoded skips this test.
    if (reply && hasErrorText(*reply, "last_owner_error")) throw LastOwnerException();
    throwIfRefused(response);
}

}  // namespace tessaly
