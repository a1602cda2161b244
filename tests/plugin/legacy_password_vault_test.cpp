/*
 * Calls the plug-in's two methods for the old password vault through the method channel and
 * compares the whole reply maps. The fixture puts a TestVaultStore in place of the current store,
 * so a test can add credentials directly and then see what the channel answers. Errors set on that
 * store are thrown from inside the plug-in's call, which shows which failures become a reply map
 * and which reach the dispatcher.
 */
#include <gtest/gtest.h>

#include "plugin/winapi/hresult.h"
#include "plugin/winapi/password_vault.h"
#include "plugin_test_support.h"

namespace tessaly::plugin {
namespace {

using namespace winapi;
using testing::failedHandler;
using testing::PluginChannel;

// The in-process store, with failures on demand.
class TestVaultStore final : public InProcessPasswordVaultStore {
public:
    // Throws a copy of the configured error, as Find and Remove do, so the failure repeats on each
    // call until the test resets the field.
    void Open() override
    {
        if (openFailure) throw *openFailure;
    }
    std::optional<std::string> Find(std::string_view resource, std::string_view userName) override
    {
        if (findFailure) throw *findFailure;
        return InProcessPasswordVaultStore::Find(resource, userName);
    }
    bool Remove(std::string_view resource, std::string_view userName) override
    {
        if (removeFailure) throw *removeFailure;
        return InProcessPasswordVaultStore::Remove(resource, userName);
    }

    std::optional<HResultError> openFailure;
    std::optional<HResultError> findFailure;
    std::optional<HResultError> removeFailure;
};

class LegacyPasswordVault : public ::testing::Test {
protected:
    ChannelMap read(ChannelValue itemKey = "TESSALY_BIOMETRIC_APP_KEY")
    {
        return plugin.map("getDeprecatedValueFromPasswordVault", ChannelMap{{"itemKey", std::move(itemKey)}});
    }
    ChannelMap remove(ChannelValue itemKey = "TESSALY_BIOMETRIC_APP_KEY")
    {
        return plugin.map("deleteDeprecatedPasswordVaultItem", ChannelMap{{"itemKey", std::move(itemKey)}});
    }

    static ChannelMap found(ChannelValue value)
    {
        return ChannelMap{{"error", ChannelValue()}, {"success", true}, {"itemValue", std::move(value)}};
    }
    static ChannelMap readFailure(std::string error)
    {
        return ChannelMap{{"error", std::move(error)}, {"success", false}, {"itemValue", ChannelValue()}};
    }
    static ChannelMap removed() { return ChannelMap{{"error", ChannelValue()}, {"success", true}}; }

    std::shared_ptr<TestVaultStore> store = std::make_shared<TestVaultStore>();
    // Declared after store, which it is built from, and before plugin; members are destroyed in
    // reverse, so the plug-in goes while the test store is still installed.
    ScopedPasswordVaultStore useStore{store};
    PluginChannel plugin;
};

TEST_F(LegacyPasswordVault, IsEmptyOnThisPlatform)
{
    // Takes over from the fixture's store for this test, so both calls meet a plain, empty store.
    const ScopedPasswordVaultStore defaultStore(std::make_shared<InProcessPasswordVaultStore>());
    EXPECT_EQ(read(), found(ChannelValue()));
    EXPECT_EQ(remove(), removed());
}

TEST_F(LegacyPasswordVault, ReadsTheCredentialOfTheAppsResource)
{
    store->Add("Tessaly", "TESSALY_BIOMETRIC_APP_KEY", "a2V5IMOp");
    store->Add("Other", "OTHER_KEY", "elsewhere");
    store->Add("Tessaly", "EMPTY", "");
    store->Add("Tessaly", "", "for no name");
    EXPECT_EQ(read(), found("a2V5IMOp"));
    // OTHER_KEY exists only under the resource "Other". Finding nothing counts as success with a
    // null itemValue, not as an error.
    EXPECT_EQ(read("OTHER_KEY"), found(ChannelValue()));
    // A stored empty password reads the same as a missing one: null, not "".
    EXPECT_EQ(read("EMPTY"), found(ChannelValue()));
    EXPECT_EQ(read(""), found("for no name"));
    EXPECT_EQ(plugin.map("getDeprecatedValueFromPasswordVault"), found("for no name"));  // no itemKey: empty name
    store->Add("Tessaly", "unicode", "clé 🔑");
    EXPECT_EQ(read("unicode"), found("clé 🔑"));
}

TEST_F(LegacyPasswordVault, RemovesOnlyItsOwnCredentialAndTwiceIsFine)
{
    store->Add("Tessaly", "TESSALY_BIOMETRIC_APP_KEY", "key");
    store->Add("Other", "TESSALY_BIOMETRIC_APP_KEY", "other key");
    EXPECT_EQ(remove(), removed());
    EXPECT_EQ(remove(), removed());
    EXPECT_EQ(read(), found(ChannelValue()));
    // Asks the store directly, because the channel method takes no resource.
    EXPECT_EQ(store->Find("Other", "TESSALY_BIOMETRIC_APP_KEY"), "other key");
}

TEST_F(LegacyPasswordVault, FailuresAreAnsweredWithTheirMessages)
{
    store->Add("Tessaly", "TESSALY_BIOMETRIC_APP_KEY", "key");
    // This one failure has to show up in both replies: removal looks the credential up before it
    // removes it.
    store->findFailure = PlatformError(E_ACCESSDENIED);
    EXPECT_EQ(read(), readFailure("Access is denied."));
    EXPECT_EQ(remove(), (ChannelMap{{"error", "Access is denied."}, {"success", false}}));

    // Without this reset the lookup would throw first and removeFailure would not be reached.
    store->findFailure.reset();
    store->removeFailure = HResultError(E_FAIL, "The vault is busy.");
    EXPECT_EQ(remove(), (ChannelMap{{"error", "The vault is busy."}, {"success", false}}));

    // Reading answers a vault that cannot be opened; removing leaves it to the dispatcher.
    store->openFailure = PlatformError(E_ACCESSDENIED);
    EXPECT_EQ(read(), readFailure("Access is denied."));
    // Uses call() because map() would fail the test on an error reply.
    EXPECT_EQ(plugin.call("deleteDeprecatedPasswordVaultItem", ChannelMap{{"itemKey", "x"}}),
              failedHandler("cpp_unknown_exception"));
}

TEST_F(LegacyPasswordVault, WronglyTypedItemKeyFailsTheHandler)
{
    // The number and the bool below are not converted to text; each ends as an error reply instead
    // of a lookup.
    EXPECT_EQ(plugin.call("getDeprecatedValueFromPasswordVault", ChannelMap{{"itemKey", 1}}), failedHandler("bad variant access"));
    EXPECT_EQ(plugin.call("deleteDeprecatedPasswordVaultItem", ChannelMap{{"itemKey", false}}), failedHandler("bad variant access"));
}

}  // namespace
}  // namespace tessaly::plugin
