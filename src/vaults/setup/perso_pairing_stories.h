#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "core/uri.h"
#include "model/exceptions/tessaly_exception.h"
#include "model/perso/device_pairing_data_to_transfer.h"
#include "model/vault_list/vault_public_description.h"
#include "vaults/perso/master_password_stories.h"

namespace tessaly {

class PairingCodeStateNotifier;

// The vault a pairing created on this device.
struct JoinedPersoVault {
    PersoVaultPublicDescription description;
    // The sending vault has no password of its own: its data travelled under the built-in
    // password and the transfer code only, and the joined vault has no password either. Screens
    // warn about it.
    bool withoutPassword = false;
};

// What the new device's pairing screen gives checkCode.
struct PairingCheckCodeRequest {
    // "<id>-<P1>-<P2>", as typed, scanned or read from a pairing link.
    std::string code;
    // The second part of the code does not open the transfer: the code can be typed again without
    // a second fetch.
    std::function<void()> onBadCode;
    std::function<void()> onError;
    std::function<void(const JoinedPersoVault& joined)> onSuccess;
    std::function<void(const TessalyException& exception)> onUserException;
    std::function<void(const std::string& name)> onNameTaken;
    // Shows the password dialog with the check; the check answers CheckPasswordFailed for an
    // empty password.
    AskCurrentPassword askPassword;
    std::string vaultName;
};

// What the sending device's new-device screen gives onQuitPairingFromInviter when it is left.
struct QuitPairingRequest {
    std::function<void()> onLeave;
    std::function<void(const TessalyException& exception)> onCancelError;
    std::function<void()> onCancelled;
    std::function<void()> onError;
    // Asked while nobody fetched the transfer: true withdraws it and leaves.
    std::function<QCoro::Task<bool>()> confirmQuit;
    std::function<void(const TessalyException& exception)> onStatusError;
    // The screen's pairing-code state: the code it published, if any.
    std::shared_ptr<PairingCodeStateNotifier> state;
};

// Device pairing of a personal vault: joining on the new device, leaving the sending device's
// screen, and the pairing link.
class PersoPairingStories {
public:
    PersoPairingStories() = delete;

    // Opens the pairing screen with a code; set by the app's link handling when it starts.
    static std::function<void(const std::string& code)> goToPairing;

    // The new device joins the vault of the code. A taken name calls only onNameTaken. Under the
    // loader the transfer is fetched and opened; a vault without password joins at once, else the
    // password dialog is asked until the master password opens the data, and cancelling it ends
    // the story. The joined vault becomes current and onSuccess tells whether it has a password.
    // Failures are reported under "PersoPairingStories.checkCode", then onUserException with one
    // of the app's exceptions (the transfer refusals among them), else onError.
    static QCoro::Task<> checkCode(PairingCheckCodeRequest request);
    // Creates, adds and makes current the joined vault, then onSuccess. Never throws: a failure is
    // reported under "PersoPairingStories._attemptDecryptingVaultData", then onUserException or
    // onError.
    static QCoro::Task<> _finishVaultCreationFromPairingData(
        DevicePairingDataToTransfer data, std::optional<std::string> password, std::function<void()> onError,
        std::function<void(const JoinedPersoVault& joined)> onSuccess,
        std::function<void(const TessalyException& exception)> onUserException, std::string vaultName);
    // Without a published code: onLeave. Else by the transfer's status: pending asks confirmQuit
    // and withdraws the transfer (onCancelled) or stays; complete runs a full synchronisation of
    // the current personal vault to bring the new device's events, then onLeave; expired leaves.
    // Failures are reported under "PersoPairingStories.onQuitPairingFromInviter".
    static QCoro::Task<> onQuitPairingFromInviter(QuitPairingRequest request);

    // "tessaly://device-protocol?code=" followed by the code.
    static std::string buildPairingLink(const std::string& code);
    // Host "device-protocol" with a "code" parameter, whatever the scheme.
    static bool isDevicePairingLink(const Uri& link);
    // goToPairing with the link's code, which must be there.
    static void handlePersoDevicePairingLink(const Uri& link);
    // A link "tessaly://device-protocol?code=...".
    static bool validateScannedCode(const std::string& text);
    // The "code" of the scanned link, or "".
    static std::string getCodeFromScannedUri(const std::string& text);
};

}  // namespace tessaly
