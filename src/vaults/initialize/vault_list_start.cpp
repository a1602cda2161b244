/*
 * Turns the stored vault list into registered orchestrators at start-up and keeps the professional
 * vaults' configuration fresh afterwards. Work on professional vaults runs in tasks nobody awaits,
 * so each goes through attempt and holds its own shared pointer to the vault. The daily timer and
 * its tick walk the orchestrators registered by the start-up.
 */
#include "vaults/initialize/vault_list_start.h"

#include <chrono>
#include <utility>

#include <QTimer>

#include "platform/async/attempt.h"
#include "platform/files/raw_vault_list_persistor.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/pro/pro_vault_offline_cache.h"
#include "vaults/pro/pro_vault_orchestration.h"

namespace tessaly {

namespace {

// 24 × 3600 s; as timer milliseconds this is 86,400,000, which still fits an int.
constexpr std::chrono::seconds kPeriodicTasksInterval{86400};

QTimer*& periodicTimer()
{
    static QTimer* timer = nullptr;
    return timer;
}

QCoro::Task<> updateProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    co_await proVaultOrchestration().subStoryUpdateProVaultConfig(std::move(proVault));
}

// Runs unobserved; its steps report their own failures.
QCoro::Task<> refreshProVaultConfig(std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    co_await attempt(updateProVaultConfig(std::move(proVault)), "subStoryUpdateProVaultConfig");
}

// In sequence: a step that throws skips those after it, and the attempt in _initProVault catches
// it.
QCoro::Task<> initProVaultSteps(std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    ProVaultOrchestration& orchestration = proVaultOrchestration();
    co_await orchestration.subStoryUpdateProVaultConfig(proVault);
    co_await orchestration.subStorySyncProVaultDeviceMetadata(proVault);
    co_await orchestration.restartShamirRecoveryStatusPeriodicFetch(proVault);
}

}  // namespace

QCoro::Task<> _initVaultList()
{
    VaultListOrchestrator& vaultList = vaultListOrchestrator();
    vaultList.setRawVaultList(co_await RawVaultListPersistor::read());
    vaultList.recomputeState();
    // A copy, so registering vaults cannot change the list being walked.
    const PersistableVaultList list = vaultList.rawVaultList();
    for (const PersoVaultPublicDescription& description : list.persoVaultList) {
        vaultList.registerPersoVault(std::make_shared<PersoVaultOrchestrator>(description));
    }
    for (const ProVaultPublicDescription& description : list.proVaultList) {
        auto proVault = proVaultOrchestration().createProVaultOrchestrator(description);
        // The task starts at once and runs to its first suspension before the vault is registered;
        // the pointer is copied because the next line moves it.
        _initProVault(proVault);
        vaultList.registerProVault(std::move(proVault));
    }
}

QCoro::Task<> _initProVault(std::shared_ptr<ProVaultOrchestratorInterface> proVault)
{
    co_await attempt(initProVaultSteps(std::move(proVault)), "_initProVault");
}

void _startPeriodicTasks()
{
    // Checked before the connectivity listener is added, so a second call does not add another.
    if (periodicTimer()) return;
    listenToConnectivityRestoredForProVaults();
    periodicTimer() = new QTimer;  // lives as long as the app
    QObject::connect(periodicTimer(), &QTimer::timeout, [] { runDailyProVaultRefresh(); });
    periodicTimer()->start(kPeriodicTasksInterval);
}

void runDailyProVaultRefresh()
{
    const auto proVaults = vaultListOrchestrator().proVaults().values();
    for (const auto& proVault : proVaults) refreshProVaultConfig(proVault);
}

}  // namespace tessaly
