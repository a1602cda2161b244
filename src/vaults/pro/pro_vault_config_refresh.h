#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <qcorotask.h>

#include "model/vault_list/install_type.h"
#include "model/vault_list/pro_vault_config.h"
#include "state/vaults/pro_vault_orchestrator_interface.h"

namespace tessaly {

// How many redirections one move of an organisation server may follow.
inline constexpr int kMaxServerRedirections = 3;

// Refreshes the organisation's configuration of one vault and follows an explicit move of its
// server; never fails (every error is reported with the context "subStoryUpdateProVaultConfig").
QCoro::Task<> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator);

// Asks the product's server whether the vault's organisation server moved, and moves the vault
// when it names a new address. No answer leaves the vault where it is: a server that cannot be
// reached is never a reason to send the vault's requests elsewhere. True when a move was applied;
// errors (a refused move included) reach the caller.
QCoro::Task<bool> checkBankRedirection(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator);

// Moves the vault to `url` once the server there, and every further server its "newUrl" names
// (at most kMaxServerRedirections in all), is an https server (http only on 127.0.0.1) of the
// same organisation. A refusal or a failed fetch raises and changes nothing.
QCoro::Task<> _applyNewServerUrlInStateAndStorage(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator,
                                                  std::string url);

// Stores a configuration and, when given and not empty, a new server URL, in the vault list
// (file written) and in the orchestrator's description.
QCoro::Task<> _updateNewProVaultConfigInList(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator,
                                             ProVaultConfig config, std::optional<std::string> newServerUrl);

// Tells the organisation server this device's description when it differs from the stored one,
// then stores it; never fails. A revoked device deletes the vault from this device.
QCoro::Task<> subStorySyncProVaultDeviceMetadata(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator);

// Stores a device description in the vault list (file written); the orchestrator keeps its own
// description until the next start.
QCoro::Task<> _updateDeviceMetadataInVaultList(std::int64_t index, std::string appVersion, std::string deviceName,
                                               std::string osNameAndVersion, InstallType installType);

// Whether a vault may be moved to this address: https, or http on 127.0.0.1 (the local test
// servers).
bool isAcceptableProServerUrl(const std::string& url);

}  // namespace tessaly
