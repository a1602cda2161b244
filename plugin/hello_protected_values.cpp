/*
 * Seals and opens texts with a key that is never stored: a random challenge is signed by the Hello
 * key credential, and the hash of the signature becomes the AES key. Sealing opens or creates the
 * credential, derives the key and writes the challenge beside the envelope; opening reads the
 * challenge back and derives the key again. Failures leave as HRESULTs, whether they came as a
 * credential status or as a platform exception.
 */
#include "plugin/hello_protected_values.h"

#include "plugin/aes_envelope.h"
#include "plugin/hello_dialog_focus.h"
#include "plugin/hresult_names.h"
#include "plugin/winapi/cryptography.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;

// Part of the stored format: with another prefix, texts sealed earlier would be refused as
// NTE_BAD_DATA.
constexpr std::string_view kPrefix = "ZEZ-BIO:";
constexpr std::size_t kChallengeSize = 32;

}  // namespace

// Callers see these codes by name, so the choice decides what the app is told.
// SecurityDeviceLocked, for example, becomes NTE_DEVICE_NOT_READY, which HelloDecryptionStatus
// reports as "lockout". A status without a case of its own ends as NTE_FAIL.
HRESULT HelloStatusToHresult(KeyCredentialStatus status)
{
    switch (status) {
    case KeyCredentialStatus::Success: return S_OK;
    case KeyCredentialStatus::NotFound: return NTE_BAD_KEYSET;
    case KeyCredentialStatus::UserCanceled:
    case KeyCredentialStatus::UserPrefersPassword: return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    case KeyCredentialStatus::CredentialAlreadyExists: return NTE_EXISTS;
    case KeyCredentialStatus::SecurityDeviceLocked: return NTE_DEVICE_NOT_READY;
    case KeyCredentialStatus::UnknownError: break;
    }
    return NTE_FAIL;
}

HRESULT HelloErrorToHresult(HRESULT code, HRESULT defaultCode)
{
    // The facility is the part of the code above its low 16 bits, without the severity bits:
    // 0x80090016 gives 0x8009, then 9. Codes of facilities 7, 9 and 16 pass unchanged because
    // ErrorNameOf has its names in those families (0x8007, 0x8009, 0x8010).
    const std::uint32_t facility = (static_cast<std::uint32_t>(code) >> 16) & 0x1FFF;
    if (facility == 7 || facility == 9 || facility == 16) return code;
    if (code == E_BOUNDS) return NTE_BAD_LEN;
    if (code == E_NOTIMPL || code == E_NOINTERFACE) return NTE_NOT_SUPPORTED;
    if (code == E_POINTER) return NTE_INVALID_PARAMETER;
    return defaultCode;
}

// The credential is set only when S_OK is returned, so callers must check the status before they
// dereference it. Creation runs with the dialog focus thread, opening without it.
HRESULT OpenOrCreateHelloKey(std::string_view name, std::optional<KeyCredential>& credential)
{
    KeyCredentialRetrievalResult opened = KeyCredentialManager::OpenAsync(name);
    if (opened.Status == KeyCredentialStatus::NotFound) {
        // FailIfExists matters: replacing an existing credential would make each text sealed under
        // it impossible to open.
        KeyCredentialRetrievalResult created = WithHelloDialogFocus(
            [&] { return KeyCredentialManager::RequestCreateAsync(name, KeyCredentialCreationOption::FailIfExists); });
        // Another request created it meanwhile: use that one.
        opened = created.Status == KeyCredentialStatus::CredentialAlreadyExists ? KeyCredentialManager::OpenAsync(name)
                                                                                : std::move(created);
    }
    if (opened.Status != KeyCredentialStatus::Success) return HelloStatusToHresult(opened.Status);
    credential = std::move(opened.Credential);
    return S_OK;
}

HRESULT DeriveHelloContentKey(const KeyCredential& credential, ByteSpan challenge, SecureBytes& contentKey)
{
    const KeyCredentialOperationResult signature = WithHelloDialogFocus([&] { return credential.RequestSignAsync(challenge); });
    if (signature.Status != KeyCredentialStatus::Success) return HelloStatusToHresult(signature.Status);
    // SHA-256 turns a signature of whatever length into a 32-byte key. The result is repeatable
    // only if the credential signs the same challenge with the same bytes.
    contentKey = Sha256({ByteSpan(signature.Result)});
    return S_OK;
}

NativeResult HelloEncrypt(std::string_view plaintext)
{
    try {
        std::optional<KeyCredential> credential;
        if (const HRESULT status = OpenOrCreateHelloKey(kHelloKeyName, credential); FAILED(status))
            return NativeResult::failure(status);
        // A new challenge for each call gives each sealed text a content key of its own, at the
        // price of one signature request per text.
        const SecureBytes challenge = CryptographicBuffer::GenerateRandom(kChallengeSize);
        SecureBytes contentKey;
        if (const HRESULT status = DeriveHelloContentKey(*credential, challenge, contentKey); FAILED(status))
            return NativeResult::failure(status);
        const NativeResult envelope = AesEnvelopeEncrypt(contentKey, plaintext);
        if (envelope.failed()) return envelope;
        // The 32 challenge bytes take 44 Base64 characters, so with the 8-character prefix and the
        // bar the envelope starts at offset 53.
        return NativeResult::success(std::string(kPrefix) + CryptographicBuffer::EncodeToBase64String(challenge) + "|" +
                                     envelope.text);
    } catch (const HResultError& error) {
        return NativeResult::failure(HelloErrorToHresult(error.code(), NTE_ENCRYPTION_FAILURE));
    }
}

NativeResult HelloDecrypt(std::string_view sealedText)
{
    // The format is checked before the credential is opened, so a text without the prefix, with
    // nothing after it or without a bar fails with no prompt to the user.
    if (sealedText.size() <= kPrefix.size() || !sealedText.starts_with(kPrefix)) return NativeResult::failure(NTE_BAD_DATA);
    const std::string_view rest = sealedText.substr(kPrefix.size());
    // Base64 has no bar in its alphabet, so the first one ends the challenge.
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return NativeResult::failure(NTE_BAD_DATA);
    try {
        // Opening never creates a credential: a new one would sign differently and could not yield
        // the old content key.
        KeyCredentialRetrievalResult opened = KeyCredentialManager::OpenAsync(kHelloKeyName);
        if (opened.Status != KeyCredentialStatus::Success) return NativeResult::failure(HelloStatusToHresult(opened.Status));
        const SecureBytes challenge = CryptographicBuffer::DecodeFromBase64String(rest.substr(0, bar));
        SecureBytes contentKey;
        if (const HRESULT status = DeriveHelloContentKey(*opened.Credential, challenge, contentKey); FAILED(status))
            return NativeResult::failure(status);
        // The envelope is looked at only now: a damaged one still asked for the user first.
        return AesEnvelopeDecrypt(contentKey, rest.substr(bar + 1));
    } catch (const HResultError& error) {
        return NativeResult::failure(HelloErrorToHresult(error.code(), NTE_DECRYPTION_FAILURE));
    }
}

HRESULT HelloDeleteKey()
{
    try {
        KeyCredentialManager::DeleteAsync(kHelloKeyName);
        return S_OK;
    } catch (const HResultError& error) {
        const HRESULT code = error.code();
        // A credential that was already gone counts as deleted, so repeating the call succeeds.
        // Other errors go back unchanged, without HelloErrorToHresult.
        const bool gone = code == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || code == HRESULT_FROM_WIN32(ERROR_NOT_FOUND) ||
                          code == NTE_NO_KEY || code == NTE_NOT_FOUND || code == NTE_BAD_KEYSET;
        return gone ? S_OK : code;
    }
}

std::string HelloDecryptionStatus(HRESULT status)
{
    // The match is on the names from ErrorNameOf, so renaming an entry there silently turns its
    // status into "unknown".
    const std::string name = ErrorNameOf(static_cast<std::uint32_t>(status));
    if (name == "SUCCESS") return "ok";
    if (name == "ERROR_CANCELLED" || name == "NTE_USER_CANCELLED") return "user_cancelled";
    if (name == "NTE_INCORRECT_PASSWORD") return "auth_failed";
    if (name == "NTE_DEVICE_NOT_FOUND") return "device_not_present";
    if (name == "NTE_DEVICE_NOT_READY") return "lockout";
    if (name == "NTE_AUTHENTICATION_IGNORED") return "disabled_by_policy";
    return "unknown";
}

}  // namespace tessaly::plugin
