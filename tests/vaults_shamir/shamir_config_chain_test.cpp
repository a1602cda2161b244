/*
 * Checks how far trust travels along a chain of Shamir configurations, and when the chain is
 * refused. The helpers build each configuration as JSON, with a change text that embeds the
 * footprint of the previous configuration and its own, sign that text as chosen holders, and parse
 * the result through fromJson. verifyShamirConfigChain then starts at the seed and returns the
 * last configuration reached through sufficient approvals, or throws with a reason. The remaining
 * tests pin what this rests on: creation order, the exact text that is signed, the form of signing
 * times and the hourly recheck limit.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "core/base64_key_pair.h"
#include "model/exceptions/shamir_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/shamir/shamir_config_chain.h"

namespace tessaly {
namespace {

// Giving only id and share count draws a fresh key pair. Copying a holder copies its keys, which
// is how the same person appears in two configurations.
struct ChainHolder {
    std::int64_t id;
    std::int64_t nbShares;
    Base64KeyPair signing = TessalyCryptographyV2::generateSigningKeyPair();
};

// The signer is borrowed, so the holder must outlive this value.
struct ChainSignature {
    const ChainHolder* signer;
    bool approved = true;
    // Signed with another key than the signer's.
    bool forged = false;
    std::string signedAt = "2026-03-01T10:00:00.000";
};

// The description of a configuration that goes into the change text. The id becomes the day of the
// creation date, so it must be from 1 to 9 and higher ids are newer. Its values must agree with
// those chainConfig writes beside it, or the configuration does not match itself.
boost::json::object footprintOf(std::int64_t id, std::int64_t minShares, const std::vector<ChainHolder>& holders)
{
    boost::json::array shareholders;
    for (const ChainHolder& h : holders) {
        shareholders.push_back({{"vaultId", h.id}, {"vaultBankPublicId", "bank"},
                                {"vaultSigningPubKey", h.signing.publicKey}, {"nbShares", h.nbShares}});
    }
    return {{"configId", id},         {"configName", "config " + std::to_string(id)},
            {"bankPublicId", "bank"}, {"createdAt", "2026-01-0" + std::to_string(id) + "T10:00:00.000Z"},
            {"minShares", minShares}, {"supportEmail", "support@example.com"},
            {"creatorEmail", "admin@example.com"}, {"shareholders", shareholders}};
}

ShamirConfigForEndUser chainConfig(std::int64_t id, std::int64_t minShares, const std::vector<ChainHolder>& holders,
                                   std::optional<boost::json::object> previous,
                                   const std::vector<ChainSignature>& signatures = {})
{
    const boost::json::object self = footprintOf(id, minShares, holders);
    // A null previous configuration marks the seed of a chain.
    boost::json::object change{{"previousShamirConfig", previous ? boost::json::value(*previous) : nullptr},
                               {"thisShamirConfig", self}};
    // Serialised once: the signatures cover this exact text and the configuration carries the same
    // string, so the two cannot drift apart.
    const std::string rawChange = boost::json::serialize(change);
    boost::json::array signed_;
    for (const ChainSignature& s : signatures) {
        // The statement includes the signing time and the approval flag, so changing either
        // afterwards breaks the signature.
        const std::string statement = shamirApprovalStatement(rawChange, id, s.signedAt, s.approved);
        // A forged entry signs the right statement with a newly drawn key while still naming the
        // real holder, so only the key check can catch it.
        const std::string key = s.forged ? TessalyCryptographyV2::generateSigningKeyPair().privateKey
                                         : s.signer->signing.privateKey;
        signed_.push_back({{"holderVaultId", s.signer->id}, {"signedAt", s.signedAt}, {"approved", s.approved},
                           {"signature", TessalyCryptographyV2::signStringWithPrivateKey(statement, key)}});
    }
    boost::json::array holderList;
    for (const ChainHolder& h : holders) {
        holderList.push_back({{"id", h.id}, {"sharingPublicKey", "unused"}, {"signingPublicKey", h.signing.publicKey},
                              {"nbShares", h.nbShares}});
    }
    const boost::json::object config{{"id", id},
                                     {"name", self.at("configName")},
                                     {"minShares", minShares},
                                     {"supportEmail", "support@example.com"},
                                     {"bankPublicId", "bank"},
                                     {"createdAt", self.at("createdAt")},
                                     {"change", rawChange},
                                     {"changeSignatures", signed_},
                                     {"holders", holderList},
                                     {"needsUpdate", false}};
    return ShamirConfigForEndUser::fromJson(config);
}

class ShamirConfigChain : public ::testing::Test {
protected:
    // The fixture's members generate keys as they are constructed, so the library must be
    // initialised before the first fixture object exists.
    static void SetUpTestSuite() { TessalyCryptographyV2::init(); }

    // The seed: alice 1 share, bob 2, threshold 2. The next configuration adds carol.
    std::vector<ChainHolder> seedHolders{{11, 1}, {12, 2}};
    // Alice and bob are copied with their keys, so their signatures fit both configurations.
    // Members are initialised in the order declared, so this must stay below seedHolders and above
    // the references, and the vectors must not grow while those references are in use.
    std::vector<ChainHolder> nextHolders{seedHolders[0], seedHolders[1], {13, 1}};
    const ChainHolder& alice = seedHolders[0];
    const ChainHolder& bob = seedHolders[1];
    const ChainHolder& carol = nextHolders[2];

    ShamirConfigForEndUser seed() const { return chainConfig(1, 2, seedHolders, std::nullopt); }
    ShamirConfigForEndUser next(const std::vector<ChainSignature>& signatures) const
    {
        // The previous footprint is built with the same values as the one inside seed(), which is
        // what links the two.
        return chainConfig(2, 2, nextHolders, footprintOf(1, 2, seedHolders), signatures);
    }
};

// Gives an empty string when the chain is accepted. Any other exception type passes through and
// fails the test.
std::string failureReason(const std::vector<ShamirConfigForEndUser>& chain, const std::optional<std::string>& anchor)
{
    try {
        verifyShamirConfigChain(chain, anchor);
    } catch (const IncorrectShamirConfigChainException& e) {
        return e.reason();
    }
    return "";
}

TEST_F(ShamirConfigChain, TrustWalksAsFarAsTheApprovalsReach)
{
    struct Case {
        const char* name;
        std::vector<ChainSignature> signatures;
        std::int64_t trustedId;
    };
    // Approvals count by shares, not by people, against a threshold of 2. Alice alone brings 1,
    // bob alone 2. Alice with a refusing bob leaves 1, so trust stays at the seed. Too few
    // approvals are not an error: the walk just stops early.
    const std::vector<Case> cases = {
        {"no signature", {}, 1},
        {"bob's two shares make the threshold", {{&bob}}, 2},
        {"alice's one share is one short", {{&alice}}, 1},
        {"alice and bob", {{&alice}, {&bob}}, 2},
        {"a verified refusal counts nothing", {{&alice}, {&bob, false}}, 1},
        {"the last signature of a holder counts", {{&bob, false}, {&bob, true}}, 2},
        {"a microsecond signing time", {{&bob, true, false, "2026-03-01T10:00:00.000250"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifyShamirConfigChain({seed(), next(c.signatures)}, std::nullopt).id, c.trustedId);
    }
}

TEST_F(ShamirConfigChain, BrokenChainsAreRefusedWithTheirReason)
{
    ShamirConfigForEndUser notSelfMatching = seed();
    // Changed after parsing, so the holder list says 5 shares while the change text still says 1.
    notSelfMatching.holders[0].nbShares = 5;
    // The previous footprint names configuration 9 instead of 1. Bob's approval would be enough,
    // so the broken link is the only thing wrong.
    const ShamirConfigForEndUser unlinked = chainConfig(2, 2, nextHolders, footprintOf(9, 2, seedHolders), {{&bob}});
    const ShamirConfigForEndUser withPrevious = chainConfig(1, 2, seedHolders, footprintOf(9, 2, seedHolders));
    // Properly linked to configuration 2 but unsigned. It serves as an anchor that is in the chain
    // yet beyond the point trust reaches.
    const ShamirConfigForEndUser third = chainConfig(3, 2, nextHolders, footprintOf(2, 2, nextHolders));

    struct Case {
        const char* name;
        std::vector<ShamirConfigForEndUser> chain;
        std::optional<std::string> anchor;
        std::string reason;
    };
    // A bad signature rejects the whole chain even where it would not change the count: a forged
    // refusal adds no shares, and carol's approval is refused although bob already meets the
    // threshold. In the first anchor row alice's single share stops the walk at configuration 1,
    // so the third configuration's text is not on the trusted part.
    const std::vector<Case> cases = {
        {"not self matching", {notSelfMatching}, std::nullopt, "The config 1 is not self matching."},
        {"no seed", {withPrevious}, std::nullopt, "Missing a seed config"},
        {"broken link", {seed(), unlinked}, std::nullopt, "Change chain is broken at config 2"},
        {"forged signature", {seed(), next({{&bob, true, true}})}, std::nullopt,
         "A signature could not be verified for config 2. Something has been tampered with."},
        {"forged refusal", {seed(), next({{&bob, false, true}})}, std::nullopt,
         "A signature could not be verified for config 2. Something has been tampered with."},
        {"signer only in the new configuration", {seed(), next({{&bob}, {&carol}})}, std::nullopt,
         "A signature of someone who was not entitled to sign was found for config 2."},
        {"anchor beyond the walk", {seed(), next({{&alice}}), third}, third.rawChange,
         "The trusted config stored in the vault was not found in the config chain, hence the config chain "
         "cannot be trusted."},
        {"anchor of another chain", {seed()}, std::string("{}"),
         "The trusted config stored in the vault was not found in the config chain, hence the config chain "
         "cannot be trusted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureReason(c.chain, c.anchor), c.reason);
    }
}

TEST_F(ShamirConfigChain, TheStoredAnchorMustLieOnTheTrustedPart)
{
    const ShamirConfigForEndUser second = next({{&bob}});
    // The anchor only has to be passed on the way. Trust still moves on to configuration 2 when
    // the anchor is the seed. Calling seed() again yields the same text because the holders' keys
    // are fixed for the fixture.
    EXPECT_EQ(verifyShamirConfigChain({seed(), second}, seed().rawChange).id, 2);
    EXPECT_EQ(verifyShamirConfigChain({seed(), second}, second.rawChange).id, 2);
}

TEST_F(ShamirConfigChain, SortsByCreationDate)
{
    // Given newest first; the creation dates are 1 and 2 January, so the seed must move to the
    // front.
    const std::vector<ShamirConfigForEndUser> sorted = sortedShamirConfigs({next({{&bob}}), seed()});
    EXPECT_EQ(sorted[0].id, 1);
    EXPECT_EQ(verifyShamirConfigChain(sorted, std::nullopt).id, 2);
}

TEST(ShamirApprovalStatement, EscapesTheChangeTextAndKeepsTheKeyOrder)
{
    const std::string raw = "{\"a\":\"x\\y\"}\n\t\x01é";
    // Signatures are made over this text, so one different character would invalidate them.
    // Quotes, backslashes and control characters are escaped, while é stays as it is.
    EXPECT_EQ(shamirApprovalStatement(raw, 42, "2026-03-01T10:00:00.000", true),
              "{\"configChange\":\"{\\\"a\\\":\\\"x\\\\y\\\"}\\n\\t\\u0001é\",\"shamirConfigId\":42,"
              "\"signedAt\":\"2026-03-01T10:00:00.000\",\"approved\":true}");
    // The signing time is copied as given, without being parsed: "t" comes out unchanged.
    EXPECT_EQ(shamirApprovalStatement("", 7, "t", false),
              "{\"configChange\":\"\",\"shamirConfigId\":7,\"signedAt\":\"t\",\"approved\":false}");
}

TEST(ShamirApprovalStatement, SigningTimesOf23And26CharactersSurviveTheServerRoundTrip)
{
    struct Case {
        DateTime signedAt;
        std::string text;
    };
    // Zero microseconds are left out, giving 23 characters, and 45 is padded to 045, giving 26.
    // Parsing and printing must restore the same form, since the time is part of the signed
    // statement.
    const std::vector<Case> cases = {
        {DateTime::local(2026, 3, 1, 10, 5, 7, 120, 0), "2026-03-01T10:05:07.120"},
        {DateTime::local(2026, 3, 1, 10, 5, 7, 120, 45), "2026-03-01T10:05:07.120045"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.signedAt.toIso8601String(), c.text);
        EXPECT_EQ(DateTime::parse(c.text).toIso8601String(), c.text);
    }
}

TEST(ShamirConfigThrottle, ChecksAtMostOnceAnHourUnlessForced)
{
    const DateTime start = DateTime::utc(2026, 5, 1, 12);
    std::optional<DateTime> last;
    // With no earlier check the call runs at once and stores the current time in last.
    EXPECT_TRUE(shouldRecheckShamirConfigs(last, false, start));
    EXPECT_EQ(last, start);

    struct Case {
        std::chrono::microseconds after;
        bool forced;
        bool runs;
    };
    // The hour must be exceeded: exactly 3600 seconds is still too soon, one microsecond more is
    // enough. Forcing skips the wait.
    const std::vector<Case> cases = {
        {std::chrono::minutes(59), false, false},
        {std::chrono::seconds(3600), false, false},
        {std::chrono::seconds(3600) + std::chrono::microseconds(1), false, true},
        {std::chrono::seconds(1), true, true},
    };
    for (const Case& c : cases) {
        std::optional<DateTime> held = start;
        EXPECT_EQ(shouldRecheckShamirConfigs(held, c.forced, start + c.after), c.runs) << c.after.count();
        // A check that runs moves the stored time, even when forced. A skipped one leaves it
        // alone, so frequent calls cannot keep pushing the next check back.
        EXPECT_EQ(held, c.runs ? start + c.after : start);
    }
}

}  // namespace
}  // namespace tessaly
