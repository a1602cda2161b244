/*
 * Keeps a vault's organisation configuration, server address and device description in step with
 * the organisation server. A refresh asks the current server first: an answer naming another
 * address starts a move, one that differs only in its configuration is stored as it is, and a
 * failed request leads to the redirection lookup. Both ways into a move meet in one function,
 * which resolves the final server, stores it and then switches the API client. Stored descriptions
 * change in the shared vault list and are then written to file.
 */
#include "vaults/pro/pro_vault_config_refresh.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "core/error_reporter_interface.h"
#include "core/exception_text.h"
#include "core/uri.h"
#include "model/exceptions/auth_exceptions.h"
#include "platform/api/personal/tessaly_api_registry.h"
#include "platform/app_version/app_version.h"
#include "platform/native/device_metadata_service.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/pro/pro_vault_list_entries.h"
#include "vaults/vault_app_hooks.h"

namespace tessaly {

namespace {

bool sameServerUrl(const std::string& a, const std::string& b)
{
    // Texts that parse to equal URIs count as the same server. If either one does not parse, only
    // identical text does.
    const std::optional<Uri> first = Uri::parse(a);
    const std::optional<Uri> second = Uri::parse(b);
    if (first && second) return *first == *second;
    return a == b;
}

// An absent or empty address, or the current one, is no move. A server that names its own address
// therefore ends the chain in resolveMove.
bool isMove(const std::optional<std::string>& newUrl, const std::string& current)
{
    return newUrl && !newUrl->empty() && !sameServerUrl(*newUrl, current);
}

// The configuration of the server a move ends at, following its "newUrl" as long as the servers
// keep naming one, and the URL of that server.
QCoro::Task<std::pair<ProConfigResponse, std::string>> resolveMove(std::string url, std::string bankName)
{
    // `hop` counts the servers asked, the first `url` included. With a limit of 3, a third server
    // that names no other is accepted, and one that names a fourth raises before the fourth is
    // contacted.
    for (int hop = 1;; ++hop) {
        // Tested on every turn and before the request, so a refused address is not contacted, even
        // when an accepted server named it.
        if (!isAcceptableProServerUrl(url)) {
            throw std::runtime_error("Refused server move: not an https address");
        }
        ProConfigResponse answer = co_await TessalyProApi::getProConfig(url);
        if (answer.bankName != bankName) {
            throw std::runtime_error("Refused server move: the new server belongs to another organisation");
        }
        if (!isMove(answer.newUrl, url)) co_return std::make_pair(std::move(answer), std::move(url));
        if (hop == kMaxServerRedirections) {
            throw std::runtime_error("Refused server move: too many redirections");
        }
        url = *answer.newUrl;
    }
}

}  // namespace

bool isAcceptableProServerUrl(const std::string& url)
{
    const std::optional<Uri> uri = Uri::parse(url);
    // The host must be present, and user information is refused: text before an "@" can look like
    // a host name while the request goes to the host after it.
    if (!uri || !uri->hasAuthority() || uri->host().empty() || !uri->userInfo().empty()) return false;
    // The host is compared as text and not resolved, so plain http to "localhost" is refused.
    return uri->scheme() == "https" || (uri->scheme() == "http" && uri->host() == "127.0.0.1");
}

QCoro::Task<> subStoryUpdateProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator)
{
    errorReporter().addLog("subStoryUpdateProVaultConfig");
    // A copy taken before the first wait: the comparisons below use it even if the orchestrator's
    // description is replaced meanwhile.
    const ProVaultPublicDescription description = orchestrator->description();
    std::optional<ProConfigResponse> answer;
    try {
        answer = co_await TessalyProApi::getProConfig(description.serverUrl());
    } catch (...) {
        // A failed request is only logged here. It leaves `answer` empty, which selects the
        // redirection lookup below.
        errorReporter().addLog("subStoryUpdateProVaultConfig: " + exceptionText(std::current_exception()));
    }
    std::exception_ptr failure;
    try {
        if (!answer) {
            co_await checkBankRedirection(orchestrator);
        } else if (isMove(answer->newUrl, description.serverUrl())) {
            // The configuration in this answer is not stored: the move fetches the one held by the
            // server it ends at.
            co_await _applyNewServerUrlInStateAndStorage(orchestrator, *answer->newUrl);
        } else if (!description.config().isEqual(*answer)) {
            co_await _updateNewProVaultConfigInList(orchestrator, answer->toProVaultConfig(), std::nullopt);
            vaultListOrchestrator().recomputeState();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) errorReporter().reportException(failure, "subStoryUpdateProVaultConfig");
    // Cleared so that the second report covers the preference refresh alone, which runs whether or
    // not the first part failed.
    failure = nullptr;
    try {
        co_await refreshProBrowserSetupPreference(description.index());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) errorReporter().reportException(failure, "subStoryUpdateProVaultConfig");
}

QCoro::Task<bool> checkBankRedirection(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator)
{
    errorReporter().addLog("subStoryUpdateProVaultConfig checking server migration");
    const std::optional<std::string> redirection =
        co_await tessalyApi()->getProServerRedirection(orchestrator->description().serverUrl());
    if (!redirection || redirection->empty()) co_return false;
    co_await _applyNewServerUrlInStateAndStorage(orchestrator, *redirection);
    co_return true;
}

QCoro::Task<> _applyNewServerUrlInStateAndStorage(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator,
                                                  std::string url)
{
    // Everything that can refuse the move happens in this call, before the first change. `target`
    // may differ from the address passed in, since further redirections are followed.
    auto [answer, target] = co_await resolveMove(std::move(url), orchestrator->description().config().bankName);
    co_await _updateNewProVaultConfigInList(orchestrator, answer.toProVaultConfig(), target);
    // The client switches once the new address is stored, so later requests go to the server the
    // vault list names.
    orchestrator->proApi()->setNewServerUrl(target);
    vaultListOrchestrator().recomputeState();
}

QCoro::Task<> _updateNewProVaultConfigInList(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator,
                                             ProVaultConfig config, std::optional<std::string> newServerUrl)
{
    if (newServerUrl && newServerUrl->empty()) newServerUrl.reset();
    const std::int64_t index = orchestrator->vaultIndex();
    // The list entry and the orchestrator's description are each changed from their own current
    // value. They can differ: new device metadata is stored in the list alone, and copying the
    // orchestrator's description over the entry would undo it.
    replaceStoredProDescription(index, [&](const ProVaultPublicDescription& stored) {
        return stored.copyWith(config, std::nullopt, std::nullopt, newServerUrl);
    });
    orchestrator->setDescription(orchestrator->description().copyWith(config, std::nullopt, std::nullopt, newServerUrl));
    co_await vaultListOrchestrator().persist();
}

QCoro::Task<> subStorySyncProVaultDeviceMetadata(std::shared_ptr<ProVaultOrchestratorInterface> orchestrator)
{
    errorReporter().addLog("subStorySyncProVaultDeviceMetadata");
    std::exception_ptr failure;
    bool revoked = false;
    try {
        const ProVaultDeviceMetadata stored = orchestrator->description().deviceMetadata();
        const DeviceMetadata current = co_await getDeviceMetadataWithCache();
        const ProVaultDeviceMetadata now =
            ProVaultDeviceMetadata::fromDeviceMetadata(current, appVersionCache().value_or(""));
        if (stored != now) {
            co_await orchestrator->proApi()->updateDeviceMetadata(current.deviceName, current.deviceType,
                                                                 current.installType, current.osNameAndVersion);
            // Stored after the server took the update. If the request fails, the old description
            // stays and the next run finds the difference again.
            co_await _updateDeviceMetadataInVaultList(orchestrator->vaultIndex(), now.appVersion, now.deviceName,
                                                      now.osNameAndVersion, now.installType);
        }
    } catch (const ProDeviceRevokedException&) {
        // Only noted here, because the deletion has to be awaited and C++ forbids co_await inside
        // a catch handler.
        revoked = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (revoked) {
        errorReporter().addLog("Device revoked, deleting");
        try {
            co_await subStoryDeleteProVaultFromVaultListAndLocalData(orchestrator->vaultIndex());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) errorReporter().reportException(failure, "subStorySyncProVaultDeviceMetadata");
}

QCoro::Task<> _updateDeviceMetadataInVaultList(std::int64_t index, std::string appVersion, std::string deviceName,
                                               std::string osNameAndVersion, InstallType installType)
{
    const ProVaultDeviceMetadata metadata{std::move(deviceName), std::move(osNameAndVersion), std::move(appVersion),
                                          installType};
    replaceStoredProDescription(index, [&](const ProVaultPublicDescription& stored) {
        // Everything but the metadata comes from the entry as it is now, so a configuration or
        // server address stored in the meantime is kept.
        return ProVaultPublicDescription(stored.index(), stored.deviceId(), stored.email(), stored.config(),
                                         stored.serverUrl(), metadata);
    });
    co_await vaultListOrchestrator().persist();
    vaultListOrchestrator().recomputeState();
}

}  // namespace tessaly
