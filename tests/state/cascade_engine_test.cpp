/*
 * Checks the engine that recomputes derived values when a value they depend on changes. Each value
 * registers with a CascadeStateNotifier, which gives it an index and a level. Setting a root to a
 * new value recomputes its direct and indirect dependents level by level, then calls the root's
 * other listeners. Some tests run on AppCascade, a model built from a table of the app's values
 * that logs each computation; the others wire up a few values by hand to isolate one rule. Values
 * must be built after those they depend on, because dependencies are given as indices.
 */
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/engine/cascade_value_notifier.h"
#include "support/recording_error_reporter.h"

namespace tessaly {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The app's cascade values with their dependencies, in order of first use: each derived value
// is the sum of its dependencies plus an offset the test can change, and records its
// computations.
struct Entry {
    std::string name;
    // Names of entries that stand earlier in the table. An empty list marks a root, which is set
    // from outside and never computed.
    std::vector<std::string> dependencies;
};

// The order matters twice: an entry may only name entries above it, and its position becomes its
// cascade index, which the tests rely on. The table also happens to run level by level, with the
// roots first.
const std::vector<Entry>& appTable()
{
    static const std::vector<Entry> table = {
        {"currentVault", {}},
        {"vaultStateUpdateCounter", {}},
        {"vaultListOrchestrator", {}},
        {"biometryEnabledByVault", {}},
        {"persoDeviceStatusesState", {}},
        {"searchState", {}},
        {"paymentSearchQueryState", {}},
        {"folderSearchState", {}},
        {"persistCredentialFiltersOnDeviceState", {}},
        {"credentialFilterState", {}},
        {"currentVaultDescriptionState", {"currentVault", "vaultListOrchestrator"}},
        {"biometryEnabledForCurrentVaultState", {"currentVault", "biometryEnabledByVault"}},
        {"devicesWithDifferentMasterPasswordState", {"currentVault", "vaultStateUpdateCounter"}},
        {"defaultEmailForSupportForm", {"currentVault", "vaultStateUpdateCounter"}},
        {"persoDeviceListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"creditCardListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"ibanListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"trustedContactListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"connectorAccountListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"secureCodeListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"internetAccountListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"folderListState", {"currentVault", "vaultStateUpdateCounter"}},
        {"filteredTrash", {"currentVault", "vaultStateUpdateCounter", "searchState"}},
        {"currentVaultNameState", {"currentVaultDescriptionState", "vaultListOrchestrator"}},
        {"filteredPaymentListState",
         {"creditCardListState", "ibanListState", "paymentSearchQueryState"}},
        {"warningBadgeState",
         {"currentVault", "trustedContactListState", "vaultStateUpdateCounter"}},
        {"rootFolderTreeState",
         {"currentVault", "folderListState", "internetAccountListState", "secureCodeListState",
          "connectorAccountListState", "credentialFilterState"}},
        {"filteredCredentials",
         {"currentVault", "folderListState", "internetAccountListState", "secureCodeListState",
          "connectorAccountListState", "credentialFilterState", "searchState"}},
        {"loginSuggestionsState", {"internetAccountListState", "connectorAccountListState"}},
        {"flatFolderListState", {"currentVault", "rootFolderTreeState"}},
        {"flatFilteredFolderListState", {"currentVault", "rootFolderTreeState", "folderSearchState"}},
    };
    return table;
}

// Builds one notifier per table entry in a registry of its own, so each instance starts with its
// roots at 0 and shares nothing with another test. The computations keep a pointer to this object,
// so it must stay where it was constructed.
class AppCascade {
public:
    AppCascade()
    {
        for (const Entry& entry : appTable()) {
            std::vector<int> dependencies;
            for (const std::string& name : entry.dependencies) {
                // Turns names into indices. A name that has not been built yet makes at() throw,
                // so a wrongly ordered table fails at once.
                dependencies.push_back(values.at(name)->cascadeIdx());
            }
            // Stays empty for a root.
            CascadeValueNotifier<int>::Compute compute;
            if (!entry.dependencies.empty()) {
                compute = [this, entry] {
                    // Logged before the possible throw, so a failing computation still appears, as
                    // the last entry of its cascade.
                    computed.push_back(entry.name);
                    if (entry.name == failing) throw std::runtime_error(entry.name + " failed");
                    // The index operator inserts 0 for a name without an offset, so by default a
                    // derived value is the plain sum of its dependencies.
                    int sum = offsets[entry.name];
                    for (const std::string& name : entry.dependencies) sum += value(name);
                    return sum;
                };
            }
            // Derived values get -1000 as a starting value that no sum in these tests gives. Their
            // construction computes them at once, and with all roots at 0 they become 0.
            values[entry.name] = std::make_unique<CascadeValueNotifier<int>>(
                compute, dependencies, entry.dependencies.empty() ? 0 : -1000, registry);
        }
        // Construction has computed every derived value once. Clearing the log leaves only what
        // later changes recompute.
        computed.clear();
    }

    int value(const std::string& name) const { return values.at(name)->value(); }
    int level(const std::string& name) const { return registry.level(values.at(name)->cascadeIdx()); }
    void set(const std::string& name, int value) { values.at(name)->setValue(value); }

    // Declared first: the values' listeners point into it.
    CascadeStateNotifier registry;
    std::map<std::string, std::unique_ptr<CascadeValueNotifier<int>>> values;
    std::map<std::string, int> offsets;
    std::vector<std::string> computed;
    // Name of the entry whose computation throws. Empty means none, since no entry has an empty
    // name.
    std::string failing;
};

// A root has level 0, a derived value one more than its highest dependency.
// flatFilteredFolderListState names two roots and rootFolderTreeState; the latter is at level 2
// through folderListState at level 1, so the result is 3.
TEST(CascadeEngine, IndicesAndLevelsFollowTheDependencies)
{
    AppCascade app;
    const std::map<std::string, int> expected = {
        {"currentVault", 0},
        {"credentialFilterState", 0},
        {"currentVaultDescriptionState", 1},
        {"filteredTrash", 1},
        {"currentVaultNameState", 2},
        {"warningBadgeState", 2},
        {"loginSuggestionsState", 2},
        {"flatFolderListState", 3},
        {"flatFilteredFolderListState", 3},
    };
    for (const auto& [name, level] : expected) EXPECT_EQ(app.level(name), level) << name;
    EXPECT_EQ(app.registry.maxLevel(), 3);
    EXPECT_EQ(app.registry.size(), 31);
    // Indices are handed out in order of construction, starting at 0.
    for (std::size_t i = 0; i < appTable().size(); ++i) {
        EXPECT_EQ(app.values.at(appTable()[i].name)->cascadeIdx(), static_cast<int>(i));
    }
}

// The -1 given to both derived values must already be replaced when their constructors return: 2 +
// 3 gives 5, and twice that gives 10.
TEST(CascadeEngine, DerivedValueIsComputedDuringItsConstruction)
{
    CascadeStateNotifier registry;
    CascadeValueNotifier<int> a(2, registry);
    CascadeValueNotifier<int> b(3, registry);
    CascadeValueNotifier<int> sum([&] { return a.value() + b.value(); },
                                  {a.cascadeIdx(), b.cascadeIdx()}, -1, registry);
    // Depends on values at levels 1 and 0, and the higher one decides, so it lands on level 2 and
    // is recomputed after the sum it reads.
    CascadeValueNotifier<int> twice([&] { return 2 * sum.value(); },
                                    {sum.cascadeIdx(), a.cascadeIdx()}, -1, registry);
    EXPECT_EQ(sum.value(), 5);
    EXPECT_EQ(twice.value(), 10);
    EXPECT_EQ(registry.level(sum.cascadeIdx()), 1);
    EXPECT_EQ(registry.level(twice.cascadeIdx()), 2);

    // One change passes through both levels: 4 + 3 is 7, then 14. Computing the second value first
    // would have doubled the old 5.
    a.setValue(4);
    EXPECT_EQ(sum.value(), 7);
    EXPECT_EQ(twice.value(), 14);
}

TEST(CascadeEngine, EqualRootValueRecomputesNothing)
{
    AppCascade app;
    // The roots already hold 0, so these calls store an equal value and start no cascade.
    app.set("currentVault", 0);
    app.set("credentialFilterState", 0);
    EXPECT_THAT(app.computed, IsEmpty());
}

// Each list holds the direct and indirect dependents of one root in table order. A value reached
// by several paths appears once: a counter change reaches rootFolderTreeState through four lists,
// yet it is computed a single time, after all of them. filteredPaymentListState does not name
// currentVault but follows it through creditCardListState and ibanListState.
TEST(CascadeEngine, EachRootRecomputesItsDependentsLevelByLevel)
{
    struct Case {
        std::string root;
        std::vector<std::string> recomputed;
    };
    const std::vector<Case> cases = {
        {"vaultStateUpdateCounter",
         {"devicesWithDifferentMasterPasswordState", "defaultEmailForSupportForm",
          "persoDeviceListState", "creditCardListState", "ibanListState",
          "trustedContactListState", "connectorAccountListState", "secureCodeListState",
          "internetAccountListState", "folderListState", "filteredTrash",
          "filteredPaymentListState", "warningBadgeState", "rootFolderTreeState",
          "filteredCredentials", "loginSuggestionsState", "flatFolderListState",
          "flatFilteredFolderListState"}},
        {"currentVault",
         {"currentVaultDescriptionState", "biometryEnabledForCurrentVaultState",
          "devicesWithDifferentMasterPasswordState", "defaultEmailForSupportForm",
          "persoDeviceListState", "creditCardListState", "ibanListState",
          "trustedContactListState", "connectorAccountListState", "secureCodeListState",
          "internetAccountListState", "folderListState", "filteredTrash",
          "currentVaultNameState", "filteredPaymentListState", "warningBadgeState",
          "rootFolderTreeState", "filteredCredentials", "loginSuggestionsState",
          "flatFolderListState", "flatFilteredFolderListState"}},
        {"credentialFilterState",
         {"rootFolderTreeState", "filteredCredentials", "flatFolderListState",
          "flatFilteredFolderListState"}},
        {"folderSearchState", {"flatFilteredFolderListState"}},
        {"vaultListOrchestrator", {"currentVaultDescriptionState", "currentVaultNameState"}},
        {"biometryEnabledByVault", {"biometryEnabledForCurrentVaultState"}},
        {"searchState", {"filteredTrash", "filteredCredentials"}},
        {"persoDeviceStatusesState", {}},
    };
    for (const Case& c : cases) {
        // A new model for each case, so the log starts empty and 7 differs from the root's 0.
        AppCascade app;
        app.set(c.root, 7);
        EXPECT_THAT(app.computed, ElementsAreArray(c.recomputed)) << c.root;
    }
}

// A listener on a root may read any derived value and find it current. The 5 passes through
// rootFolderTreeState and flatFolderListState's sibling, which is three levels below the root,
// before the listener reads it.
TEST(CascadeEngine, DerivedValuesAreUpToDateBeforeTheRootsOtherListenersRun)
{
    AppCascade app;
    int seenByRootListener = 0;
    app.values.at("credentialFilterState")->addListener([&] {
        seenByRootListener = app.value("flatFilteredFolderListState");
    });
    app.set("credentialFilterState", 5);
    EXPECT_EQ(seenByRootListener, 5);
    EXPECT_EQ(app.value("flatFilteredFolderListState"), 5);
}

// The middle value gives 1 on every computation, so its own listeners hear nothing. The value
// behind it must still be recomputed, because it also reads the root without naming it as a
// dependency: 1 + 3 gives 4.
TEST(CascadeEngine, UnchangedResultIsSilentButItsDependentsAreRecomputed)
{
    CascadeStateNotifier registry;
    CascadeValueNotifier<int> root(1, registry);
    int parity = 1;
    CascadeValueNotifier<int> odd([&] { return parity; }, {root.cascadeIdx()}, -1, registry);
    int dependentComputations = 0;
    CascadeValueNotifier<int> dependent(
        [&] {
            ++dependentComputations;
            return odd.value() + root.value();
        },
        {odd.cascadeIdx()}, -1, registry);
    int oddNotifications = 0;
    odd.addListener([&] { ++oddNotifications; });

    root.setValue(3);
    EXPECT_EQ(oddNotifications, 0);
    // One computation during construction and one in the cascade.
    EXPECT_EQ(dependentComputations, 2);
    EXPECT_EQ(dependent.value(), 4);
}

// The counter's change updates level 1, then rootFolderTreeState throws at level 2. Values
// computed before it keep their new results, those after it keep the old ones, and the root's
// listener still runs. The setter does not throw; the error goes to the reporter.
TEST(CascadeEngine, ThrowingComputationStopsItsCascadeAndIsReported)
{
    testing::ScopedRecordingReporter reporter;
    AppCascade app;
    const int flatBefore = app.value("flatFolderListState");
    const int trashBefore = app.value("filteredTrash");
    app.failing = "rootFolderTreeState";
    bool rootListenerCalled = false;
    app.values.at("vaultStateUpdateCounter")->addListener([&] { rootListenerCalled = true; });

    app.set("vaultStateUpdateCounter", 1);

    // Nothing was computed after the failure: filteredCredentials, next on the same level, is
    // missing, and so is all of level 3.
    EXPECT_EQ(app.computed.back(), "rootFolderTreeState");
    EXPECT_NE(app.value("filteredTrash"), trashBefore);
    EXPECT_EQ(app.value("flatFolderListState"), flatBefore);
    EXPECT_TRUE(rootListenerCalled);
    // ASSERT ends the test here if nothing was reported, before the first element is read.
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].message, "rootFolderTreeState failed");

    // The next change of a root brings everything up to date again.
    app.failing.clear();
    // The value must differ from the 1 set above, or nothing would be recomputed. Four lists
    // become 2 each, so rootFolderTreeState and flatFolderListState both become 8.
    app.set("vaultStateUpdateCounter", 2);
    EXPECT_NE(app.value("flatFolderListState"), flatBefore);
}

// A computation may itself construct a value, here while its owner is still being constructed. The
// registry must give the two different indices and include the newcomer in later cascades.
TEST(CascadeEngine, ValueCreatedByAComputationJoinsTheRegistry)
{
    CascadeStateNotifier registry;
    CascadeValueNotifier<int> root(1, registry);
    // Declared before its creator, whose constructor already runs the computation that fills it.
    std::unique_ptr<CascadeValueNotifier<int>> late;
    CascadeValueNotifier<int> creator(
        [&] {
            // Creates the value on the first computation only; later ones find it in place.
            if (!late) {
                late = std::make_unique<CascadeValueNotifier<int>>(
                    [&] { return root.value() * 10; }, std::vector<int>{root.cascadeIdx()}, 0,
                    registry);
            }
            return root.value();
        },
        {root.cascadeIdx()}, 0, registry);
    ASSERT_TRUE(late);
    EXPECT_NE(late->cascadeIdx(), creator.cascadeIdx());
    // Both values hang on the root directly, so this one change must give 2 * 10 for the late one
    // and 2 for its creator.
    root.setValue(2);
    EXPECT_EQ(late->value(), 20);
    EXPECT_EQ(creator.value(), 2);
}

}  // namespace
}  // namespace tessaly
