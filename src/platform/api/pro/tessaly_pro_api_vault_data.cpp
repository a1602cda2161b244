// The vault data endpoints of TessalyProApi.

#include <exception>
#include <memory>
#include <string>
#include <variant>

#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "platform/api/pro/pro_api_replies.h"
#include "platform/api/pro/tessaly_pro_api.h"

namespace tessaly {

using namespace pro_api;

// Loads and saves the user's vault, uploads the first data of a new one and compares public keys.
// Loading, saving and comparing post with the current session and may re-authenticate on the way.
// The first upload goes out without that and proves itself with a signed device challenge; its
// reply supplies the m_deviceSession kept for later. Replies are checked for known errors before
// their data is read, so callers get either a complete value or an exception.
QCoro::Task<ProDataResponse> TessalyProApi::getVaultData()
{
    auto self = shared_from_this();
    TessalyApiResponse response = co_await _postWithReauth("get-vault-data", identityBody(true, true));
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) throwUnexpected(response);

    // An error text ends the call here, whatever else the reply holds. The two kinds of revocation
    // get their own exceptions, and other texts count as unexpected.
    if (const std::optional<std::string> error = errorOf(*reply)) {
        if (*error == "revoked") throw ProDeviceRevokedException();
        if (*error == "revoked_by_admin") throw RevokedByAdminException();
        throwUnexpected(response);
    }
    if (const auto newEmail = json::readOptional<json::Text>(*reply, "newEmailAddress")) {
        throw NewEmailAddressException(*newEmail);
    }
    // The presence of the key is enough; its value is not looked at. This stands before the
    // conversion because such a reply is not treated as vault data.
    if (reply->contains("authorizationStatus")) throw PendingAuthorizationException();
    try {
        // The body, read, takes the vault's text: a reply holds a whole vault.
        co_return ProDataResponse::fromMap(*reply, response.body);
    } catch (const std::exception&) {
        errorReporter().reportException(std::current_exception(),
                                        "TessalProApiAuthentication.getVaultData");
    }
    // Reached only after the catch above: the conversion error has been reported, and the caller
    // gets the general exception instead.
    throwUnexpected(response);
}

// Writes the JSON text by hand in three parts, head, vault text and tail, instead of building a
// JSON object. Returns the stamp from the reply.
QCoro::Task<std::string> TessalyProApi::updateVaultData(std::string newEncryptedData,
                                                        std::string lastUpdatedAt,
                                                        std::vector<ProPasswordBackup> backups,
                                                        VaultStats vaultStats)
{
    auto self = shared_from_this();
    // The vault's text, tens of megabytes after an import, is written into the body once; a
    // re-authentication rewrites the session only.
    json::TextWriter head;
    // Notes where the session stands in the head. The head goes into the body first and unchanged,
    // so the place also holds in the full text; putting anything before it would break the
    // rewriting.
    const SessionPlace session = writeIdentity(head);
    head += R"(,"newEncryptedData":)";
    json::TextWriter tail;
    tail += R"(,"lastUpdatedAt":)";
    tail.string(lastUpdatedAt);
    tail += R"(,"vaultStats":)";
    tail.value(vaultStats.toMap());
    tail += R"(,"backups":)";
    tail.value(json::toValue(backups));
    tail += '}';
    // A sealed text needs no escape: the body is written at its final size.
    json::TextWriter body(head.size() + newEncryptedData.size() + 2 + tail.size());
    body += head.text();
    // The quotes written here are the 2 in the size above: a head of 120, a vault text of 1000 and
    // a tail of 80 make 1202.
    body.string(newEncryptedData);
    body += tail.text();
    // Swapping with an empty string frees the buffer, which clear() need not do. Otherwise the
    // parameter would keep a second copy of the vault in the coroutine frame during the upload.
    std::string().swap(newEncryptedData);
    auto text = std::make_shared<const std::string>(std::move(body).take());
    auto posting = _postTextWithReauth("update-vault-data", std::move(text), rewriteSessionAt(session));
    const TessalyApiResponse response = co_await posting;

    const std::optional<boost::json::object> reply = objectOrNothing(response);
    if (!reply) {
        throwUnexpected(response, "when trying to update-vault-data for " +
                                      m_description.email() + " on device " +
                                      m_description.deviceId());
    }
    if (hasErrorText(*reply, "outdated")) throw OutdatedDataException();
    if (auto stamp = json::readOptional<json::Text>(*reply, "lastUpdatedAt")) {
        co_return std::move(*stamp);
    }
    throwUnexpected(response);
}

// Uploads the first vault data, signing again when the server calls the challenge expired. The
// body is built once, and only its challenge response changes between attempts.
QCoro::Task<AddProVaultDataResult> TessalyProApi::addProVaultData(
    std::string deviceChallengeResponse, std::string newEncryptedData,
    std::vector<ProPasswordBackup> backups, std::string sharingPublicKey,
    std::string signingPublicKey)
{
    auto self = shared_from_this();
    boost::json::object body;
    body["newEncryptedData"] = newEncryptedData;
    body["sharingPublicKey"] = sharingPublicKey;
    body["signingPublicKey"] = signingPublicKey;
    body["deviceChallengeResponse"] = deviceChallengeResponse;
    body["deviceId"] = m_description.deviceId();
    body["userEmail"] = m_description.email();
    body["backups"] = json::toValue(backups);

    // Has no end condition: each round returns, throws or continues with a fresh signature. With a
    // limit of 3, rounds 1 and 2 may sign again and an expiry in round 3 throws.
    for (int attempt = 1;; ++attempt) {
        // The body is passed without a move, because a later round sends it again.
        const TessalyApiResponse response = co_await _post("add-new-data", body);
        throwIfNotFound(response, false);
        const std::optional<boost::json::object> reply = objectOrNothing(response);
        if (!reply) throwUnexpected(response);

        if (hasErrorText(*reply, "expired")) {
            // The signed challenge is too old: sign a fresh one.
            if (attempt == kMaxSignedAttempts) {
                throwUnexpected(response, attemptsExhaustedDetail("add-new-data"));
            }
            const AuthenticationChallenges challenges = co_await getAuthenticationChallenges();
            const auto* challenge = std::get_if<DeviceChallenge>(&challenges);
            // Any other kind of challenge leaves nothing to sign for this request, so the upload
            // ends.
            if (challenge == nullptr) {
                throwUnexpected(response, "add-new-data expired for a vault that has data");
            }
            body["deviceChallengeResponse"] = co_await signDeviceChallenge(challenge->deviceChallenge);
            continue;
        }
        const auto session = json::readOptional<json::Text>(*reply, "deviceSession");
        if (!reply->contains("lastUpdatedAt") || !session) throwUnexpected(response);
        // The value is dropped; the read only requires the field to be a boolean.
        json::read<json::Boolean>(*reply, "allowedToExport");
        AddProVaultDataResult result = AddProVaultDataResult::fromMap(*reply);
        // The kept session is replaced only after the checks and the conversion, so a reply that
        // fails them leaves the old one in place.
        forgetSecret(m_deviceSession);
        m_deviceSession = *session;
        co_return result;
    }
}

QCoro::Task<ProPublicKeysResponse> TessalyProApi::checkMyPublicKeys(std::string sharingPublicKey,
                                                                    std::string signingPublicKey)
{
    auto self = shared_from_this();
    boost::json::object body = identityBody(true, true);
    body["sharingPublicKey"] = sharingPublicKey;
    body["signingPublicKey"] = signingPublicKey;
    const TessalyApiResponse response =
        co_await _postWithReauth("check-user-public-keys", std::move(body));
    throwIfNotFound(response, true);
    const std::optional<boost::json::object> reply = objectOrNothing(response);
    // Both answers must be present: a reply about just one key is unexpected, not half a result.
    if (!reply || !reply->contains("matchesSharingPublicKey") ||
        !reply->contains("matchesSigningPublicKey")) {
        throwUnexpected(response);
    }
    co_return ProPublicKeysResponse::fromMap(*reply);
}

}  // namespace tessaly
