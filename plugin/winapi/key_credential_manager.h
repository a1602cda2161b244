#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "plugin/winapi/cryptography.h"
#include "plugin/winapi/replaceable.h"

typedef struct evp_pkey_st EVP_PKEY;

// Stands in for Windows Hello: KeyCredentialManager, KeyCredential and UserConsentVerifier. A key
// credential is a software RSA-2048 key in a file readable by the user only; it signs with
// PKCS#1 v1.5 and SHA-256, so one challenge always gives the same signature. The user's side of
// each prompt comes from the HelloDevice. The asynchronous operations are the waited-for forms:
// they block the calling thread until the user answered.
namespace tessaly::winapi {

enum class KeyCredentialStatus {
    Success = 0,
    UnknownError = 1,
    NotFound = 2,
    UserCanceled = 3,
    UserPrefersPassword = 4,
    CredentialAlreadyExists = 5,
    SecurityDeviceLocked = 6,
};

enum class KeyCredentialCreationOption { ReplaceExisting = 0, FailIfExists = 1 };

enum class UserConsentVerifierAvailability {
    Available = 0,
    DeviceNotPresent = 1,
    NotConfiguredForUser = 2,
    DisabledByPolicy = 3,
    DeviceBusy = 4,
};

enum class HelloPrompt { CreateKey, Sign };

// The device and the user behind Windows Hello. Tests script it.
class HelloDevice {
public:
    virtual ~HelloDevice() = default;
    // What the availability check reports; may raise HResultError.
    virtual UserConsentVerifierAvailability Availability() = 0;
    // The user's answer to one prompt (creating the key, or signing): Success lets it go on.
    virtual KeyCredentialStatus Confirm(HelloPrompt prompt) = 0;
    // Where the key credentials are kept.
    virtual std::filesystem::path KeyFolder() = 0;
};

// The software stand-in. A software key protects nothing from someone who can read the user's
// files, so it is off unless asked for: enabled, it reports Windows Hello available and approves
// every prompt; disabled, no device is present and every prompt fails.
class SoftwareHelloDevice : public HelloDevice {
public:
    SoftwareHelloDevice(bool enabled, std::filesystem::path keyFolder);

    UserConsentVerifierAvailability Availability() override;
    KeyCredentialStatus Confirm(HelloPrompt prompt) override;
    std::filesystem::path KeyFolder() override;

private:
    bool m_enabled;
    std::filesystem::path m_keyFolder;
};

// Whether the environment asks for the software stand-in: TESSALY_SOFTWARE_BIOMETRY=1.
bool SoftwareBiometryRequested();

// The device in use: a SoftwareHelloDevice (enabled by the environment variable, keys under
// PlatformKeyFolder()/"hello") unless a test installed another.
Replaceable<HelloDevice>& HelloDevices();
using ScopedHelloDevice = ScopedReplacement<HelloDevice, &HelloDevices>;

struct KeyCredentialOperationResult {
    KeyCredentialStatus Status = KeyCredentialStatus::UnknownError;
    Bytes Result;
};

class KeyCredential {
public:
    KeyCredential(std::shared_ptr<HelloDevice> device, std::string name, std::shared_ptr<EVP_PKEY> key);

    const std::string& Name() const { return m_name; }
    // Prompts the user, then signs the data.
    KeyCredentialOperationResult RequestSignAsync(ByteSpan data) const;

private:
    std::shared_ptr<HelloDevice> m_device;
    std::string m_name;
    std::shared_ptr<EVP_PKEY> m_key;
};

struct KeyCredentialRetrievalResult {
    KeyCredentialStatus Status = KeyCredentialStatus::UnknownError;
    std::optional<KeyCredential> Credential;
};

class KeyCredentialManager {
public:
    // No prompt; NotFound when the credential does not exist.
    static KeyCredentialRetrievalResult OpenAsync(std::string_view name);
    // Prompts the user, then creates the credential. With FailIfExists an existing credential
    // gives CredentialAlreadyExists (also to the loser of two creations at once).
    static KeyCredentialRetrievalResult RequestCreateAsync(std::string_view name, KeyCredentialCreationOption option);
    // Raises HResultError: HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when there is no such credential.
    static void DeleteAsync(std::string_view name);
};

class UserConsentVerifier {
public:
    // Raises what the device raises.
    static UserConsentVerifierAvailability CheckAvailability();
};

}  // namespace tessaly::winapi
