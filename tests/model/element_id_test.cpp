/*
 * Pins how an element identifier splits into a shared vault, an inner element and a vault root,
 * and how such identifiers are built. One table drives four parsing functions, so each row fixes
 * their answers together; a second test builds identifiers and parses one back.
 */
#include "model/elements/element_id.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(ElementIDX, TakesIdentifiersApart)
{
    struct Case {
        std::string id;
        bool shared;
        // The text before the first "/" less its first "sv", so "5_sv1/9" gives "5_1". Rows
        // without a slash expect the whole identifier.
        std::string parentSharedVault;
        std::string inner;
        std::string root;
    };
    const Case cases[] = {
        {"sv12/3", true, "12", "3", "sv12/0_0"},
        {"2_15/2_16", true, "2_15", "2_16", "2_15/0_0"},
        {"sv12/0_0", true, "12", "0_0", "sv12/0_0"},
        {"4", false, "4", "4", "0_0"},
        {"0_0", false, "0_0", "0_0", "0_0"},
        // Only the first "sv" of the prefix goes; the inner part is after the last "/".
        {"svsv7/a/b", true, "sv7", "b", "svsv7/0_0"},
        {"5_sv1/9", true, "5_1", "9", "5_sv1/0_0"},
        {"/x", true, "", "x", "/0_0"},
        {"", false, "", "", "0_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ElementIDX::isShared(c.id), c.shared);
        EXPECT_EQ(ElementIDX::parentSharedVaultID(c.id), c.parentSharedVault);
        EXPECT_EQ(ElementIDX::elementIDInSharedVault(c.id), c.inner);
        EXPECT_EQ(ElementIDX::vaultRoot(c.id), c.root);
    }
}

TEST(ElementIDX, BuildsProfessionalSharedVaultIdentifiers)
{
    EXPECT_EQ(ElementIDX::stateID(12, "0_0"), "sv12/0_0");
    EXPECT_EQ(ElementIDX::stateID(7, "42"), "sv7/42");
    EXPECT_EQ(ElementIDX::parentSharedVaultID(ElementIDX::stateID(31, "5")), "31");
}

}  // namespace
}  // namespace tessaly
