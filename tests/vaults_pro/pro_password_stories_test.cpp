/*
 * Drives the two password stories in sequence on one enrolled vault, first proving the current
 * password and then defining a new one, and finally locks the vault to see which of the two
 * passwords opens it.
 */
#include <gtest/gtest.h>

#include "pro_access_fixture.h"
#include "state/vaults/current_vault.h"
#include "support/run_task.h"
#include "vaults/perso/master_password_stories.h"

namespace tessaly {
namespace {

using testing::runTask;

// The password settings' stories on the current professional vault, against the local
// organisation server.
class ProPasswordStories : public testing::ProAccessTest {};

TEST_F(ProPasswordStories, TheTypedPasswordIsCheckedThenANewOneOpensTheVaultNextTime)
{
    const std::int64_t index = enrol(newEmail("password"));
    ASSERT_TRUE(unlock(index, {}, kPassword));
    // The stories below take no vault index, so the vault they act on has to be made current
    // first.
    currentVault().setValue(CurrentVault{index, true});

    std::vector<CheckPasswordResult> checks;
    // Stands in for the user's prompt: each result is recorded, and the first success ends the
    // loop by returning that password.
    const AskCurrentPassword typesWrongThenRight = [&](CheckTypedPassword check) -> QCoro::Task<std::optional<std::string>> {
        for (const std::string typed : {"not it", kPassword}) {
            checks.push_back(co_await check(typed));
            if (std::holds_alternative<CheckPasswordSuccess>(checks.back())) co_return typed;
        }
        co_return std::nullopt;
    };
    EXPECT_TRUE(runTask(storyAuthenticateToUpdateMasterPassword(typesWrongThenRight)));
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CheckPasswordFailed>(checks[0]));

    // Starts empty so that a prompt that is never called fails the comparison with true below.
    std::optional<bool> specialCharactersRequired;
    int successes = 0;
    int errors = 0;
    runTask(storyDefineMasterPassword(
        [&](const TessalyException*) { ++errors; }, [&] { ++successes; },
        [&](bool required) -> QCoro::Task<std::optional<std::string>> {
            specialCharactersRequired = required;
            co_return std::string("Another horse 2!");
        },
        [] {}, [&](const TessalyException*) { ++errors; }, [&] { ++errors; }));
    EXPECT_EQ(specialCharactersRequired, true);
    EXPECT_EQ((std::pair{successes, errors}), (std::pair{1, 0}));
    EXPECT_TRUE(std::holds_alternative<CheckPasswordSuccess>(runTask(checkPassword("Another horse 2!"))));

    // Without this lock, the unlocks below would not start from a closed vault; the old password
    // goes first, while it is still closed.
    runTask(vault(index)->lock(nullptr));
    EXPECT_FALSE(unlock(index, {{kPassword}}));
    EXPECT_TRUE(unlock(index, {{"Another horse 2!"}}));
}

}  // namespace
}  // namespace tessaly
