/*
 * Checks the SSS secret splitter from both directions: create and its chunking against values
 * stored in a JSON fixture, and combine against shares taken from that fixture or freshly split.
 * With a seeded generator a split is repeatable, so whole share texts can be compared; the other
 * tests let SSS draw its own numbers and check lengths, layout and round trips. Refusals are
 * checked by their exact message, which also pins which rule is applied first. The helpers at the
 * top load the fixture, list index subsets and turn a thrown combine into a plain string.
 */
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "support/source_dir.h"
#include "vaults/shamir/secret_sharing.h"

namespace tessaly {
namespace {

// The generator the fixture script uses, so both sides draw the same pieces.
SSS::RandomPiece linearCongruential(std::uint64_t seed)
{
    // The state lives inside the lambda, hence mutable: each call advances it and hands out bits 8
    // to 23. Seed 1 gives state 1103527590, which shifted by 8 is 4310654, and its low 16 bits are
    // 50814.
    return [state = seed]() mutable {
        state = (state * 1103515245 + 12345) % (1ULL << 31);
        return static_cast<std::uint32_t>((state >> 8) & 0xFFFF);
    };
}

boost::json::array fixture()
{
    // A missing file leaves the text empty, and parsing that throws, so the calling test fails
    // instead of looping over nothing.
    std::ifstream in(testing::sourceDir() / "tests" / "vaults_shamir" / "secret_sharing_fixture.json");
    std::stringstream text;
    text << in.rdbuf();
    return boost::json::parse(text.str()).as_array();
}

std::vector<std::string> stringsOf(const boost::json::value& value)
{
    std::vector<std::string> out;
    for (const auto& item : value.as_array()) out.emplace_back(item.as_string());
    return out;
}

// Every subset of `size` of the indices 0 .. n-1.
std::vector<std::vector<std::size_t>> subsets(std::size_t n, std::size_t size)
{
    std::vector<std::vector<std::size_t>> out;
    std::vector<bool> pick(n, false);
    // Starting with the true flags in front is the highest ordering, so prev_permutation visits
    // each choice once before it returns false. For n = 3 and size = 2 the flags run 110, 101,
    // 011, giving {0,1}, {0,2}, {1,2}. The size must not exceed n, or the fill would run past the
    // end.
    std::fill(pick.begin(), pick.begin() + static_cast<std::ptrdiff_t>(size), true);
    do {
        std::vector<std::size_t> chosen;
        for (std::size_t i = 0; i < n; ++i) if (pick[i]) chosen.push_back(i);
        out.push_back(chosen);
    } while (std::prev_permutation(pick.begin(), pick.end()));
    return out;
}

// Too few shares may make combine throw or return a wrong text. Mapping a throw to a marker lets
// callers compare with the secret in both cases.
std::string combined(const std::vector<std::string>& shares, const std::vector<std::size_t>& chosen)
{
    std::vector<std::string> picked;
    for (const std::size_t i : chosen) picked.push_back(shares[i]);
    try {
        return SSS().combine(picked);
    } catch (const std::exception&) {
        return "<failed>";
    }
}

TEST(SecretSharing, SplitsMatchAnIndependentBigIntegerComputation)
{
    for (const auto& item : fixture()) {
        const auto& entry = item.as_object();
        const std::string secret(entry.at("secret").as_string());
        SCOPED_TRACE(secret);
        const std::vector<std::string> chunks = stringsOf(entry.at("chunks"));
        std::vector<mpz_class> expectedChunks;
        // The fixture holds chunks as decimal text because they are up to 256 bits wide, too large
        // for a JSON integer.
        for (const std::string& chunk : chunks) expectedChunks.emplace_back(chunk, 10);
        EXPECT_EQ(SSS::splitSecretToBigInt(secret), expectedChunks);

        // Share texts depend on the numbers drawn and on their order, so a change in how create
        // consumes the generator fails here even if its shares still recombine.
        SSS sss(linearCongruential(static_cast<std::uint64_t>(entry.at("seed").as_int64())));
        const std::vector<std::string> shares =
            sss.create(entry.at("minimum").as_int64(), entry.at("shares").as_int64(), secret);
        EXPECT_EQ(shares, stringsOf(entry.at("texts")));
    }
}

// The shares come from the fixture, not from create, so an error that create and combine have in
// common cannot cancel itself out.
TEST(SecretSharing, AnyThresholdSubsetRecombinesAndOneShortDoesNot)
{
    for (const auto& item : fixture()) {
        const auto& entry = item.as_object();
        const std::string secret(entry.at("secret").as_string());
        const auto minimum = static_cast<std::size_t>(entry.at("minimum").as_int64());
        const std::vector<std::string> shares = stringsOf(entry.at("texts"));
        SCOPED_TRACE(secret);
        for (std::size_t size = minimum; size <= shares.size(); ++size) {
            for (const auto& chosen : subsets(shares.size(), size)) EXPECT_EQ(combined(shares, chosen), secret);
        }
        // With a minimum of 1, one short would be the empty selection, which says nothing about
        // the threshold.
        if (minimum > 1) {
            for (const auto& chosen : subsets(shares.size(), minimum - 1)) EXPECT_NE(combined(shares, chosen), secret);
        }
    }
}

TEST(SecretSharing, ChunksFollowUtf8BytesNotCharacters)
{
    struct Case {
        std::string secret;
        std::size_t shareLength;
    };
    // A chunk covers 32 bytes and adds 88 characters to a share: 44 for x and 44 for y. So 32
    // bytes give 88 and 33 bytes give two chunks, 176.
    const std::vector<Case> cases = {
        {"a", 88},
        {std::string(32, 'x'), 88},
        {std::string(33, 'x'), 176},
        // Sixteen two-byte characters are 32 bytes; one more makes 34.
        {[] { std::string s; for (int i = 0; i < 16; ++i) s += "é"; return s; }(), 88},
        {[] { std::string s; for (int i = 0; i < 17; ++i) s += "é"; return s; }(), 176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secret);
        const std::vector<std::string> shares = SSS().create(2, 3, c.secret);
        ASSERT_EQ(shares.size(), 3u);
        for (const std::string& share : shares) {
            EXPECT_EQ(share.size(), c.shareLength);
            EXPECT_TRUE(SSS::isValidShareBase64(share));
        }
        // Two shares out of three, the later one first: neither their order nor a gap between them
        // may matter.
        EXPECT_EQ(SSS().combine({shares[2], shares[0]}), c.secret);
    }
}

TEST(SecretSharing, OneCharacterSecretHasPaddedHalves)
{
    const std::vector<std::string> shares = SSS().create(2, 3, "a");
    for (const std::string& share : shares) {
        ASSERT_EQ(share.size(), 88u);
        // Characters 0 to 43 are x and 44 to 87 are y. Each half encodes 32 bytes, which takes 43
        // characters and one padding sign, even for a one-byte secret.
        EXPECT_EQ(share[43], '=');
        EXPECT_EQ(share[87], '=');
    }
    EXPECT_EQ(SSS().combine(shares), "a");
}

TEST(SecretSharing, MinimumOneGivesTheChunkInEveryShare)
{
    const std::vector<std::string> shares = SSS().create(1, 3, "solo");
    const auto decoded = SSS::decodeShareBase64(shares);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // With a minimum of 1 the polynomial is just its constant term, so y equals the secret's
        // chunk whatever x is.
        EXPECT_EQ(decoded[i][0].second, SSS::splitSecretToBigInt("solo")[0]);
        EXPECT_EQ(SSS().combine({shares[i]}), "solo");
    }
}

TEST(SecretSharing, TrailingNulsAreDropped)
{
    // The explicit length keeps the NULs, since a plain literal would end at the first one. A
    // secret ending in NULs does not come back whole, and one made only of NULs comes back as a
    // single NUL.
    EXPECT_EQ(SSS().combine(SSS().create(2, 2, std::string("ab\0\0", 4))), "ab");
    EXPECT_EQ(SSS().combine(SSS().create(2, 2, std::string(3, '\0'))), std::string(1, '\0'));
    // Zeros are removed in pairs, one byte at a time, and the first pair stays even when it is
    // zero. In "6100a0" the last pair is a0, so the 00 before it is kept.
    EXPECT_EQ(SSS::trimRightDoubledZero("0000"), "00");
    EXPECT_EQ(SSS::trimRightDoubledZero("610000"), "61");
    EXPECT_EQ(SSS::trimRightDoubledZero("6100a0"), "6100a0");
}

TEST(SecretSharing, RefusalsInOrder)
{
    struct Case {
        std::int64_t minimum;
        std::int64_t shares;
        std::string secret;
        std::string error;
    };
    // The secret is empty in each row, so the rows break several rules at once and the message
    // shows which check comes first. For {2, 0} the minimum also exceeds the share count, yet the
    // range error is reported.
    const std::vector<Case> cases = {
        {0, 3, "", "minimum or shares is invalid"},
        {2, 0, "", "minimum or shares is invalid"},
        {3, 2, "", "cannot require more shares then existing"},
        {2, 3, "", "secret is NULL or empty"},
    };
    for (const Case& c : cases) {
        try {
            SSS().create(c.minimum, c.shares, c.secret);
            ADD_FAILURE() << c.error;
        } catch (const SecretSharingError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    try {
        SSS().combine({});
        ADD_FAILURE();
    } catch (const SecretSharingError& e) {
        EXPECT_EQ(std::string(e.what()), "shares is NULL or empty");
    }
}

TEST(SecretSharing, MalformedSharesAreInvalid)
{
    const std::string good = SSS().create(2, 2, "secret")[0];
    const std::string zero = std::string(43, 'A') + "=";
    // p itself, 2^256 - 189, as 32 big-endian bytes.
    const std::string prime = "_________________________________________0M=";
    // In order: empty, one character short, one too long, x zero, y zero, and x equal to the
    // prime, which is outside the field's range of 0 to p - 1.
    const std::vector<std::string> bad = {
        "", good.substr(0, 87), good + "A", zero + good.substr(44), good.substr(0, 44) + zero,
        prime + good.substr(44),
    };
    for (const std::string& share : bad) {
        SCOPED_TRACE(share);
        EXPECT_FALSE(SSS::isValidShareBase64(share));
        try {
            SSS().combine({good, share});
            ADD_FAILURE();
        } catch (const SecretSharingError& e) {
            EXPECT_EQ(std::string(e.what()), "one of the shares is invalid");
        }
    }
    EXPECT_TRUE(SSS::isValidShareBase64(good));
    // The length is still 88, so only the character outside the Base64 alphabet is at fault; that
    // throws rather than returning false.
    EXPECT_ANY_THROW(SSS::isValidShareBase64("*" + good.substr(1)));
}

// The first share fixes the chunk count: a longer share lends only that many chunks, a shorter
// one is refused as the other malformed shares are.
TEST(SecretSharing, SharesOfAnotherLengthThanTheFirst)
{
    const std::vector<std::string> longShares = SSS().create(2, 3, std::string(40, 'L'));
    const std::vector<std::string> shortShares = SSS().create(2, 3, "short");
    ASSERT_EQ(longShares[0].size(), 176u);
    ASSERT_EQ(shortShares[0].size(), 88u);
    // The first share is cut to one chunk, so only the first 32 of the 40 letters are rebuilt.
    EXPECT_EQ(SSS().combine({longShares[0].substr(0, 88), longShares[1]}), std::string(32, 'L'));
    const std::vector<std::vector<std::string>> refused = {
        {longShares[0], shortShares[1]},
        {longShares[0], longShares[1], longShares[2].substr(0, 88)},
    };
    for (const std::vector<std::string>& shares : refused) {
        try {
            SSS().combine(shares);
            ADD_FAILURE();
        } catch (const SecretSharingError& e) {
            EXPECT_EQ(std::string(e.what()), "one of the shares is invalid");
        }
    }
}

TEST(SecretSharing, SameShareTwiceFails)
{
    const std::vector<std::string> shares = SSS().create(2, 3, "twice");
    // Interpolation divides by the difference of two x values, which is zero for a repeated share.
    EXPECT_THROW(SSS().combine({shares[0], shares[0]}), SecretSharingError);
}

TEST(SecretSharing, SplitsDifferAndXNeverRepeats)
{
    const std::string secret(70, 'k');
    const std::vector<std::string> first = SSS().create(3, 10, secret);
    EXPECT_NE(first, SSS().create(3, 10, secret));
    std::vector<mpz_class> xs;
    // Seventy bytes make three chunks, so ten shares carry 30 x values. They must differ across
    // chunks as well as across shares; sorting puts equal ones side by side.
    for (const auto& share : SSS::decodeShareBase64(first)) for (const auto& [x, y] : share) xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(std::adjacent_find(xs.begin(), xs.end()), xs.end());
}

TEST(SecretSharing, HexHelpers)
{
    // An odd number of digits is read as if a zero stood in front, so "abc" becomes 0a bc.
    EXPECT_EQ(SSS::hexToU8("abc"), (std::vector<std::uint8_t>{0x0a, 0xbc}));
    EXPECT_EQ(SSS::u8ToHex({0x00, 0x0f, 0xff}), "000fff");
    EXPECT_EQ(SSS::hexToBytes("00ff10"), (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
}

}  // namespace
}  // namespace tessaly
