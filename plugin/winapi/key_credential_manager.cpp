/*
 * Keeps each credential as an RSA private key in DER form, in one file named after it inside the
 * device's key folder. Each manager call takes the current device from HelloDevices(), and a
 * credential holds on to the device it was made with, so its later signing prompts go there.
 * Creating and signing ask the device first and pass any refusal on as the status; opening and
 * deleting do not ask. Opening and creating report file trouble as a status, while deletion raises
 * HResultError.
 */
#include "plugin/winapi/key_credential_manager.h"

#include <cstdlib>

#include "plugin/winapi/hresult.h"
#include "plugin/winapi/key_files.h"
#include "plugin/winapi/openssl_keys.h"

namespace tessaly::winapi {
namespace {

constexpr unsigned kKeyBits = 2048;

// No path means that there is no key folder or that the name is unfit. IsValidKeyName refuses
// slashes and a leading dot, so the file stays directly inside the folder: "user-1" becomes
// "user-1.key".
std::optional<std::filesystem::path> credentialFile(const std::shared_ptr<HelloDevice>& device, std::string_view name)
{
    const std::filesystem::path folder = device->KeyFolder();
    if (folder.empty() || !IsValidKeyName(name)) return std::nullopt;
    return folder / (std::string(name) + ".key");
}

// Moves the key from its single owner to a counted one, since copies of a KeyCredential share the
// same key. It is freed with the last of them.
std::shared_ptr<EVP_PKEY> shared(openssl::Pkey key)
{
    return std::shared_ptr<EVP_PKEY>(key.release(), openssl::PkeyFree());
}

}  // namespace

SoftwareHelloDevice::SoftwareHelloDevice(bool enabled, std::filesystem::path keyFolder)
    : m_enabled(enabled), m_keyFolder(std::move(keyFolder))
{
}

UserConsentVerifierAvailability SoftwareHelloDevice::Availability()
{
    return m_enabled ? UserConsentVerifierAvailability::Available : UserConsentVerifierAvailability::DeviceNotPresent;
}

// The kind of prompt makes no difference here; creating and signing get the same answer.
KeyCredentialStatus SoftwareHelloDevice::Confirm(HelloPrompt)
{
    return m_enabled ? KeyCredentialStatus::Success : KeyCredentialStatus::UnknownError;
}

std::filesystem::path SoftwareHelloDevice::KeyFolder()
{
    return m_keyFolder;
}

bool SoftwareBiometryRequested()
{
    const char* value = std::getenv("TESSALY_SOFTWARE_BIOMETRY");
    // Only the exact text "1" turns it on; "true" or "01" leaves it off, as does an unset
    // variable.
    return value && std::string_view(value) == "1";
}

Replaceable<HelloDevice>& HelloDevices()
{
    // Made on each use: whether it is on, and where keys go, come from the environment.
    static Replaceable<HelloDevice> devices([]() -> std::shared_ptr<HelloDevice> {
        const std::filesystem::path folder = PlatformKeyFolder();
        // An empty folder must stay empty: appending "hello" would give a relative path, which
        // credentialFile would accept, and keys would land in the working directory.
        return std::make_shared<SoftwareHelloDevice>(SoftwareBiometryRequested(),
                                                     folder.empty() ? folder : folder / "hello");
    });
    return devices;
}

KeyCredential::KeyCredential(std::shared_ptr<HelloDevice> device, std::string name, std::shared_ptr<EVP_PKEY> key)
    : m_device(std::move(device)), m_name(std::move(name)), m_key(std::move(key))
{
}

KeyCredentialOperationResult KeyCredential::RequestSignAsync(ByteSpan data) const
{
    const KeyCredentialStatus answer = m_device->Confirm(HelloPrompt::Sign);
    // Without consent the key is not used, and the device's own answer reaches the caller with an
    // empty signature.
    if (answer != KeyCredentialStatus::Success) return {answer, {}};
    std::optional<Bytes> signature = openssl::RsaPkcs1Sha256Sign(m_key.get(), data);
    if (!signature) return {KeyCredentialStatus::UnknownError, {}};
    return {KeyCredentialStatus::Success, std::move(*signature)};
}

KeyCredentialRetrievalResult KeyCredentialManager::OpenAsync(std::string_view name)
{
    std::shared_ptr<HelloDevice> device = HelloDevices().Get();
    const std::optional<std::filesystem::path> file = credentialFile(device, name);
    if (!file) return {KeyCredentialStatus::UnknownError, std::nullopt};
    std::optional<SecureBytes> stored;
    try {
        // An absent file comes back as an empty optional and ends as NotFound; one that exists but
        // cannot be read throws and ends as UnknownError.
        stored = ReadKeyFile(*file);
    } catch (const std::filesystem::filesystem_error&) {
        return {KeyCredentialStatus::UnknownError, std::nullopt};
    }
    if (!stored) return {KeyCredentialStatus::NotFound, std::nullopt};
    openssl::Pkey key = openssl::PrivateKeyFromDer(*stored);
    if (!openssl::IsRsa(key.get())) return {KeyCredentialStatus::UnknownError, std::nullopt};
    return {KeyCredentialStatus::Success, KeyCredential(std::move(device), std::string(name), shared(std::move(key)))};
}

KeyCredentialRetrievalResult KeyCredentialManager::RequestCreateAsync(std::string_view name,
                                                                      KeyCredentialCreationOption option)
{
    std::shared_ptr<HelloDevice> device = HelloDevices().Get();
    const std::optional<std::filesystem::path> file = credentialFile(device, name);
    if (!file) return {KeyCredentialStatus::UnknownError, std::nullopt};
    try {
        // Checking first spares the user a prompt that could not succeed. It does not settle the
        // matter, because the name can still be taken while the prompt is open; WriteKeyFile
        // decides that.
        if (option == KeyCredentialCreationOption::FailIfExists && ReadKeyFile(*file))
            return {KeyCredentialStatus::CredentialAlreadyExists, std::nullopt};
    } catch (const std::filesystem::filesystem_error&) {
        return {KeyCredentialStatus::UnknownError, std::nullopt};
    }

    // Asked before anything is generated or removed, so a refusal leaves an existing credential as
    // it was.
    const KeyCredentialStatus answer = device->Confirm(HelloPrompt::CreateKey);
    if (answer != KeyCredentialStatus::Success) return {answer, std::nullopt};

    openssl::Pkey key = openssl::GenerateRsa(kKeyBits);
    const std::optional<SecureBytes> der = key ? openssl::PrivateKeyDer(key.get()) : std::nullopt;
    if (!der) return {KeyCredentialStatus::UnknownError, std::nullopt};
    // WriteKeyFile does not overwrite, so the old file has to go first. This waits until the new
    // key is ready in DER form, so a failed generation costs nothing. Removing a file that is not
    // there counts as success, so ReplaceExisting also works for a new name.
    if (option == KeyCredentialCreationOption::ReplaceExisting && !RemoveKeyFile(*file))
        return {KeyCredentialStatus::UnknownError, std::nullopt};
    switch (WriteKeyFile(*file, *der)) {
    case KeyFileWrite::Written: break;
    // Another creation took the name after the check or the removal above; its key stays and this
    // one is discarded.
    case KeyFileWrite::AlreadyExists: return {KeyCredentialStatus::CredentialAlreadyExists, std::nullopt};
    case KeyFileWrite::Failed: return {KeyCredentialStatus::UnknownError, std::nullopt};
    }
    return {KeyCredentialStatus::Success, KeyCredential(std::move(device), std::string(name), shared(std::move(key)))};
}

void KeyCredentialManager::DeleteAsync(std::string_view name)
{
    std::shared_ptr<HelloDevice> device = HelloDevices().Get();
    const std::optional<std::filesystem::path> file = credentialFile(device, name);
    if (!file) throw PlatformError(E_INVALIDARG);
    std::error_code error;
    // RemoveKeyFile reports success for a missing file, so absence has to be found here. With an
    // error set, the lookup itself failed and nothing is known about the file; without one, the
    // credential does not exist, and 1168 (0x490) is raised as 0x80070490.
    if (!std::filesystem::exists(*file, error)) {
        if (error) throw PlatformError(E_ACCESSDENIED);
        throw PlatformError(HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    }
    if (!RemoveKeyFile(*file)) throw PlatformError(E_ACCESSDENIED);
}

UserConsentVerifierAvailability UserConsentVerifier::CheckAvailability()
{
    return HelloDevices().Get()->Availability();
}

}  // namespace tessaly::winapi
