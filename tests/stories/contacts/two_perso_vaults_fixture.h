#pragma once

#include <memory>

#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "support/run_task.h"
#include "tests/vaults/vaults_fixture.h"

namespace tessaly::testing {

// Two users' personal vaults on one local personal server, both in the vault list: Alice's
// (index 0, current) and Bob's (index 1).
class TwoPersoVaultsTest : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        alice = createVault(0, "Alice's vault");
        bob = createVault(1, "Bob's vault");
        runTask(vaultListOrchestrator().addPersoVault(alice));
        runTask(vaultListOrchestrator().addPersoVault(bob));
        setCurrentVault(0, false);
    }

    std::shared_ptr<PersoVaultOrchestrator> alice;
    std::shared_ptr<PersoVaultOrchestrator> bob;
};

}  // namespace tessaly::testing
