// The contact-protocol links: their text, their reading back, and which texts count as one.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/uri.h"
#include "stories/contacts/contact_protocol_links.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/setup/protocol_link.h"

namespace tessaly::testing {
namespace {

TEST(ContactProtocolLinks, ANameWithSpecialCharactersReadsBackAsItWas)
{
    // Each name holds something a link gives a meaning to: '#' opens the fragment, '&' the next
    // parameter, '%' an escape, and '+' is read as a space by form decoding. "a&code=forged" would
    // bring in a second code if it were not encoded, and the empty name must come back empty, not
    // missing.
    const std::vector<std::string> names = {"# & + % ", "Ann#1", "a&code=forged", "50% + tax", "Zoé", ""};
    const std::string code = "abcd1234-ABCDEFGH-12345678";
    for (const std::string& name : names) {
        const std::string text = storyBuildContactProtocolUrlForQRDisplay(code, name);
        const std::optional<Uri> link = Uri::parse(text);
        ASSERT_TRUE(link) << text;
        // The name stands before the code in the link, so a raw '#' in it would turn the code into
        // a part of the fragment.
        EXPECT_EQ(link->fragment(), std::nullopt) << text;
        EXPECT_EQ(linkQueryParameter(*link, "name"), name) << text;
        EXPECT_EQ(linkQueryParameter(*link, "code"), code) << text;
        EXPECT_TRUE(storyContactProtocolQRValidator(text)) << text;
        EXPECT_TRUE(isContactProcotol(*link)) << text;
    }
    // Character by character: '#' gives %23, each space %20 and not '+', '&' %26, '+' %2B and '%'
    // %25. The code's dashes stay as they are.
    EXPECT_EQ(storyBuildContactProtocolUrlForQRDisplay(code, "# & + % "),
              "tessaly://contact-protocol?name=%23%20%26%20%2B%20%25%20&code=abcd1234-ABCDEFGH-12345678");
}

TEST(ContactProtocolLinks, BackupLinksCarryTheirCode)
{
    EXPECT_EQ(buildDataBackupProtocolLink("id-ABCDEFGH-12345678"),
              "tessaly://backup-protocol?code=id-ABCDEFGH-12345678");
    EXPECT_EQ(buildPasswordBackupProtocolLink("id-ABCDEFGH-12345678"),
              "tessaly://password-backup-protocol?code=id-ABCDEFGH-12345678");
    // Unencoded, this code would read back as "a", with "b" taken for another parameter and "c"
    // for the fragment.
    EXPECT_EQ(buildDataBackupProtocolLink("a&b#c"), "tessaly://backup-protocol?code=a%26b%23c");
}

TEST(ContactProtocolLinks, TheScannedTextMustBeAnAppSchemeContactLinkWithACode)
{
    // What counts is that the code parameter is there, not what it holds: "code=" passes, a link
    // with a name alone does not. Scheme and host are compared without regard to case, and nothing
    // scanned is refused like an empty text.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"tessaly://contact-protocol?code=x", true},
        {"tessaly://contact-protocol?name=Ann&code=", true},
        {"TESSALY://Contact-Protocol?code=x", true},
        {"tessaly://backup-protocol?code=x", false},
        {"https://contact-protocol?code=x", false},
        {"tessaly://contact-protocol?name=Ann", false},
        {"tessaly://contact-protocol", false},
        {"not a link", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(storyContactProtocolQRValidator(text), expected) << text.value_or("(nothing)");
    }
}

TEST(ContactProtocolLinks, TheWebFormNeedsTheWebHostAndExactlyOneSegment)
{
    const std::string web = "https://" + productWebHost();
    // In the app form the word is the host, in the web form it is the path, which must be that one
    // segment: a segment before or after it is refused, and so is plain http. Both forms need the
    // code parameter.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"tessaly://contact-protocol?code=x", true},
        {web + "/contact-protocol?code=x", true},
        {web + "/contact-protocol/more?code=x", false},
        {web + "/other/contact-protocol?code=x", false},
        {web + "/contact-protocol?name=x", false},
        {"https://elsewhere.example/contact-protocol?code=x", false},
        {"http://" + productWebHost() + "/contact-protocol?code=x", false},
        {"tessaly://device-protocol?code=x", false},
    };
    for (const auto& [text, expected] : cases) {
        // The parsed link is used without a check, so a row added here must be a text that
        // Uri::parse accepts.
        EXPECT_EQ(isContactProcotol(*Uri::parse(text)), expected) << text;
    }
}

TEST(ContactProtocolLinks, AnInvitationCodeIsThreePartsOfEightCharacters)
{
    // Each part is tried with seven and with nine characters, so a check of the total alone is not
    // enough. "abcd1234--ABCDEFGH12345678" shows it best: it has 26 characters and two dashes like
    // the good code, but its middle part is empty and its last has sixteen.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"abcd1234-ABCDEFGH-12345678", true},
        {"abcd1234-ABCDEFGH", false},
        {"abcd1234-ABCDEFGH-12345678-abcdefgh", false},
        {"abcd123-ABCDEFGH-12345678", false},
        {"abcd12345-ABCDEFGH-12345678", false},
        {"abcd1234-ABCDEFG-12345678", false},
        {"abcd1234-ABCDEFGHI-12345678", false},
        {"abcd1234-ABCDEFGH-1234567", false},
        {"abcd1234-ABCDEFGH-123456789", false},
        {"abcd1234--ABCDEFGH12345678", false},
        {"", false},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(isWellFormedInvitationCode(code), expected) << code;
    }
}

}  // namespace
}  // namespace tessaly::testing
