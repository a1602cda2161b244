#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/strength/password_strength_estimator.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "stories/strength/password_strength.h"
#include "tests/vaults/vaults_fixture.h"

namespace tessaly::testing {

// Which callbacks a story called, in order.
struct Calls {
    std::vector<std::string> names;

    std::function<void()> record(std::string name)
    {
        return [this, name] { names.push_back(name); };
    }
};

// A personal vault of the local server, current, reached by the stories through their default
// look-ups; account look-ups rate passwords with the real estimator.
class CurrentPersoVaultTest : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        vault = createVault(0, "Personal");
        vaultListOrchestrator().registerPersoVault(vault);
        setCurrentVault(0, false);
        setPasswordStrengthEstimator(std::make_shared<ZxcvbnPasswordStrengthEstimator>());
    }

    void TearDown() override
    {
        setPasswordStrengthEstimator(nullptr);
        PersoVaultTest::TearDown();
    }

    // The tags of what reached the server since `from`, in order.
    std::vector<std::string> sentSince(std::size_t from)
    {
        std::vector<std::string> sent;
        const auto log = serverLog(*vault);
        for (std::size_t i = from; i < log.size(); ++i) sent.emplace_back(log[i].second ? log[i].second->tag() : "?");
        return sent;
    }

    std::shared_ptr<PersoVaultOrchestrator> vault;
};

}  // namespace tessaly::testing
