/*
 * Checks the state that depends on which vault is current: its description and name, the per-vault
 * values, the biometry flag, and the screens that rebuild when it changes. Tests register fake
 * personal or professional vaults, choose one by index and kind, and then read the derived values.
 * Setting a field on a fake prepares its next answer, while unlock() or a switch of vault makes
 * the derived values follow. Asynchronous operations are run to their end with runTask before
 * their effects are checked.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/app/loading_state.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "state/vaults/initial_pro_vault.h"
#include "state/vaults/vault_lookups.h"
#include "state_fixture.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using CurrentVaultTest = BusinessStateTest;

TEST_F(CurrentVaultTest, CounterRunsUpTo101ThenBackToZero)
{
    auto& counter = vaultStateUpdateCounter();
    int notifications = 0;
    auto subscription = counter.subscribe([&] { ++notifications; });
    const std::vector<std::pair<std::int64_t, std::int64_t>> steps = {
        {0, 1}, {99, 100}, {100, 101}, {101, 0}};
    for (const auto& [from, to] : steps) {
        counter.setValue(from);
        // Setting the starting value may itself notify, so the count restarts here and covers just
        // the update under test.
        notifications = 0;
        vaultStateDidUpdate();
        EXPECT_EQ(counter.value(), to) << from;
        EXPECT_EQ(notifications, 1) << from;
    }
}

TEST_F(CurrentVaultTest, SettingAnEqualCurrentVaultChangesNothing)
{
    addPerso(1, "Perso")->unlock();
    setCurrentVault(1, false);
    int notifications = 0;
    auto subscription = currentVault().subscribe([&] { ++notifications; });
    // The same index and kind again is no change. Below, the index stays 1 but the kind differs,
    // which is enough for one notification.
    setCurrentVault(1, false);
    EXPECT_EQ(notifications, 0);
    setCurrentVault(1, true);
    EXPECT_EQ(notifications, 1);
}

TEST_F(CurrentVaultTest, CurrentVaultDescriptionAndNameFollowTheVaultAndItsKind)
{
    addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    struct Case {
        // An empty descriptionIndex means that no description is expected, and the name is then
        // the empty string. A professional vault's name also carries its e-mail address.
        std::optional<CurrentVault> vault;
        std::optional<std::int64_t> descriptionIndex;
        std::string name;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, ""},
        {CurrentVault{1, false}, 1, "Perso"},
        {CurrentVault{2, true}, 2, "Acme - me@acme.test"},
        // The index of a vault of the other kind names no description.
        {CurrentVault{1, true}, std::nullopt, ""},
        {CurrentVault{7, false}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        currentVault().setValue(c.vault);
        const auto& description = currentVaultDescriptionState().value();
        EXPECT_EQ(description ? std::optional(vaultIndex(*description)) : std::nullopt,
                  c.descriptionIndex);
        EXPECT_EQ(currentVaultNameState().value(), c.name);
    }

    setCurrentVault(1, false);
    auto& list = vaultListOrchestrator();
    // The current vault is not set again here. The new name has to arrive through the recomputed
    // vault list alone.
    list.setRawVaultList(list.rawVaultList().copyWith(
        std::nullopt, std::vector<PersoVaultPublicDescription>{{1, "Renamed"}}));
    list.recomputeState();
    EXPECT_EQ(currentVaultNameState().value(), "Renamed");
}

TEST_F(CurrentVaultTest, PerVaultValuesFollowAnyNewStateOfTheCurrentVault)
{
    auto perso = addPerso(1, "Perso");
    auto pro = addPro(2, "Acme", "me@acme.test");
    perso->differentPasswordDevices = {"Laptop"};
    perso->unlock();
    setCurrentVault(1, false);
    EXPECT_THAT(devicesWithDifferentMasterPasswordState().value(), ElementsAre("Laptop"));
    EXPECT_EQ(defaultEmailForSupportForm().value(), std::nullopt);

    perso->differentPasswordDevices = {"Laptop", "Phone"};
    // The vault is already unlocked, but unlocking it again publishes a new state, and the longer
    // device list is picked up with it.
    perso->unlock();
    EXPECT_THAT(devicesWithDifferentMasterPasswordState().value(), ElementsAre("Laptop", "Phone"));

    setCurrentVault(2, true);
    // The professional vault does not inherit the device list of the personal one. In return it
    // supplies an e-mail address, which the personal vault did not.
    EXPECT_THAT(devicesWithDifferentMasterPasswordState().value(), IsEmpty());
    EXPECT_EQ(defaultEmailForSupportForm().value(), "me@acme.test");

    currentVault().setValue(std::nullopt);
    EXPECT_EQ(defaultEmailForSupportForm().value(), std::nullopt);
}

TEST_F(CurrentVaultTest, BiometryFlagIsFalseUntilTheKeyStoreWasAsked)
{
    auto perso = addPerso(1, "Perso");
    auto other = addPerso(3, "Other");
    perso->biometrySetup = true;
    setCurrentVault(1, false);
    // The fake already has biometry set up, yet the flag is false because the answer for vault 1
    // has not been recorded. The query below records it.
    EXPECT_FALSE(biometryEnabledForCurrentVaultState().value());

    EXPECT_TRUE(runTask(isBiometryEnabledForVault(CurrentVault{1, false})));
    EXPECT_TRUE(biometryEnabledForCurrentVaultState().value());
    EXPECT_EQ(biometryEnabledByVault().value(), (std::map<std::int64_t, bool>{{1, true}}));

    // The recorded answer belongs to vault 1, so switching to vault 3 must not carry it over.
    setCurrentVault(3, false);
    EXPECT_FALSE(biometryEnabledForCurrentVaultState().value());

    other->failure = std::make_exception_ptr(std::runtime_error("key store down"));
    EXPECT_THROW(runTask(isBiometryEnabledForVault(CurrentVault{3, false})), std::runtime_error);
    // The failed query leaves no entry for vault 3, not even false, so "unknown" stays distinct
    // from "disabled" in the map.
    EXPECT_EQ(biometryEnabledByVault().value(), (std::map<std::int64_t, bool>{{1, true}}));
}

TEST_F(CurrentVaultTest, EnablingAndDisablingBiometryRecordTheOutcomeUnderTheLoader)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    setCurrentVault(2, true);
    std::vector<bool> loaderStates;
    // Collects each loader change in order. One operation shows and then hides the loader, so
    // enabling and disabling together give true, false, true, false.
    auto subscription = loadingStateNotifier().subscribe(
        [&] { loaderStates.push_back(loadingStateNotifier().value().isLoading); });
    std::vector<std::string> outcomes;
    auto onError = [&] { outcomes.push_back("error"); };
    auto onSuccess = [&] { outcomes.push_back("success"); };

    runTask(enableBiometryForCurrentVault(onError, onSuccess));
    EXPECT_TRUE(pro->biometrySetup);
    EXPECT_TRUE(biometryEnabledForCurrentVaultState().value());

    runTask(disableBiometryForCurrentVault(onError, onSuccess));
    EXPECT_FALSE(pro->biometrySetup);
    EXPECT_FALSE(biometryEnabledForCurrentVaultState().value());
    EXPECT_THAT(outcomes, ElementsAre("success", "success"));
    EXPECT_THAT(loaderStates, ElementsAre(true, false, true, false));
    EXPECT_THAT(reporter->reports, IsEmpty());
}

TEST_F(CurrentVaultTest, FailedBiometryChangeReportsHidesTheLoaderAndRecordsNothing)
{
    auto pro = addPro(2, "Acme", "me@acme.test");
    std::vector<std::string> outcomes;
    auto onError = [&] { outcomes.push_back("error"); };
    auto onSuccess = [&] { outcomes.push_back("success"); };

    // No current vault.
    runTask(enableBiometryForCurrentVault(onError, onSuccess));

    setCurrentVault(2, true);
    pro->failure = std::make_exception_ptr(std::runtime_error("cancelled"));
    runTask(disableBiometryForCurrentVault(onError, onSuccess));

    // The first error comes from having no current vault, the second from the fake's failure. Both
    // end in the error callback and a report instead of an exception for the caller.
    EXPECT_THAT(outcomes, ElementsAre("error", "error"));
    EXPECT_THAT(reportContexts(*reporter),
                ElementsAre("enableBiometryForVault", "disableBiometryForVault"));
    EXPECT_EQ(reporter->reports[1].message, "cancelled");
    EXPECT_FALSE(loadingStateNotifier().value().isLoading);
    // The failed disable must not be recorded as false, since the key store did not confirm it.
    EXPECT_THAT(biometryEnabledByVault().value(), IsEmpty());
}

TEST_F(CurrentVaultTest, OnlyPersonalVaultsCanBeWithoutPassword)
{
    auto perso = addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    EXPECT_FALSE(hasPassword(CurrentVault{1, false}));
    // The personal vault's answer follows this flag. The professional vault is expected to have a
    // password without any such preparation.
    perso->withPassword = true;
    EXPECT_TRUE(hasPassword(CurrentVault{1, false}));
    EXPECT_TRUE(hasPassword(CurrentVault{2, true}));
}

TEST_F(CurrentVaultTest, PersonalStateScreensFollowTheCurrentVaultAndItsOrchestrator)
{
    auto perso = addPerso(1, "Perso");
    addPro(2, "Acme", "me@acme.test");
    int rebuilds = 0;
    Subscriber screen([&] { ++rebuilds; });
    // Although there is no state to return yet, this call subscribes the screen to the current
    // vault. Without it the later switch would cause no rebuild.
    EXPECT_EQ(usePersoVaultState(&screen), nullptr);

    perso->unlock();
    setCurrentVault(1, false);
    // Unlocking the vault while it was not current and then making it current add up to one
    // rebuild.
    EXPECT_EQ(rebuilds, 1);
    // Using the state again with vault 1 current also ties the screen to that vault, so the next
    // unlock rebuilds it.
    const auto state = usePersoVaultState(&screen);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isUnlocked());

    perso->unlock();
    EXPECT_EQ(rebuilds, 2);
    setCurrentVault(2, true);
    // A null subscriber reads the state without subscribing anything. A professional vault has no
    // personal state to return.
    EXPECT_EQ(usePersoVaultState(nullptr), nullptr);
}

TEST_F(CurrentVaultTest, EachInitialProVaultRequestOpensTheVaultOnce)
{
    addPro(2, "Acme", "me@acme.test");
    std::vector<std::int64_t> opened;
    InitialProVault view;
    Subscriber screen([] {});
    const auto callback = [&](const ProVaultPublicDescription& d) { opened.push_back(d.index()); };

    view.use(callback, screen);
    EXPECT_THAT(opened, IsEmpty());

    setInitialProVaultIndex(2);
    view.use(callback, screen);
    view.use(callback, screen);
    // Asking for index 2 again is a new request even though the number is the same. The first of
    // the earlier two calls opened the vault, the second did nothing, and the call below opens it
    // again, giving 2, 2.
    setInitialProVaultIndex(2);
    view.use(callback, screen);
    EXPECT_THAT(opened, ElementsAre(2, 2));

    // Neither an index without a vault nor a cleared request may call the callback.
    setInitialProVaultIndex(9);
    view.use(callback, screen);
    setInitialProVaultIndex(std::nullopt);
    view.use(callback, screen);
    EXPECT_THAT(opened, ElementsAre(2, 2));

    // A view shown later still opens the requested vault once.
    setInitialProVaultIndex(2);
    InitialProVault laterView;
    laterView.use(callback, screen);
    EXPECT_THAT(opened, ElementsAre(2, 2, 2));
}

}  // namespace
}  // namespace tessaly::testing
