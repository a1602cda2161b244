// The rules behind the settings and set-up screens, without a window.
#include <gtest/gtest.h>

#include "app/pages/settings/settings_rules.h"
#include "model/views/trusted_contact_state.h"
#include "ui/l10n/language.h"

namespace tessaly {
namespace {

using namespace std::chrono_literals;

TEST(SettingsRules, TheCaptureAllowancesRunFromFiveMinutesToADayInBothLanguages)
{
    // Ordered from the shortest to the longest choice; the checks below read it by position, so
    // the order is part of what the screen relies on.
    const std::vector<std::chrono::seconds> options = screenCaptureDurationOptions();
    // The count fits two choices below an hour plus one for each hour of a day: 2 + 24 = 26. Only
    // the first three and the last are pinned by value.
    ASSERT_EQ(options.size(), 26u);
    EXPECT_EQ(options.front(), 300s);
    EXPECT_EQ(options[1], 1800s);
    EXPECT_EQ(options[2], 3600s);
    EXPECT_EQ(options.back(), 86400s);
    // The default is one hour and has to be an entry of the list. Inserting a shorter choice would
    // shift the index and fail here.
    EXPECT_EQ(kDefaultScreenCaptureAllowance, options[2]);

    struct Case {
        std::chrono::seconds duration;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {300s, "5 minutes", "5 minutes"}, {1800s, "30 minutes", "30 minutes"}, {3600s, "1 hour", "1 heure"},
        {7200s, "2 hours", "2 heures"},   {86400s, "24 hours", "24 heures"},
    };
    for (const Case& test : cases) {
        // The label function takes only the duration, so its wording follows the language
        // installed at the time of the call.
        Language::install(QStringLiteral("en"));
        EXPECT_EQ(screenCaptureDurationLabel(test.duration), QString::fromUtf8(test.english));
        Language::install(QStringLiteral("fr"));
        EXPECT_EQ(screenCaptureDurationLabel(test.duration), QString::fromUtf8(test.french));
    }
    // The installed language outlives the test. English is put back because later tests compare
    // English texts, such as the port line.
    Language::install(QStringLiteral("en"));
}

TEST(SettingsRules, ASetUpCodeShowsTwoBlanksAfterItsThirdCharacter)
{
    EXPECT_EQ(formatSetupCode(QStringLiteral("123456")), QStringLiteral("123  456"));
    // The code is handled as text, so a leading zero survives.
    EXPECT_EQ(formatSetupCode(QStringLiteral("012345")), QStringLiteral("012  345"));
    // With nothing after the third character no gap is added, hence no trailing blanks.
    EXPECT_EQ(formatSetupCode(QStringLiteral("123")), QStringLiteral("123"));
}

TEST(SettingsRules, AutolockChoicesStopAtTheLongestDelayAllowed)
{
    // The limit itself is still allowed: the bound is inclusive.
    EXPECT_TRUE(isAutolockChoiceEnabled(3600, 3600));
    EXPECT_FALSE(isAutolockChoiceEnabled(10800, 3600));
    EXPECT_TRUE(isAutolockChoiceEnabled(0, 0));
    // A limit of 0 does not mean "no limit": only the choice 0 passes it.
    EXPECT_FALSE(isAutolockChoiceEnabled(30, 0));
}

TEST(SettingsRules, ThePortLineTellsWhetherTheServerKnowsThePort)
{
    EXPECT_EQ(socketPortLine(49231, true), QStringLiteral("(Port 49231 notified)"));
    EXPECT_EQ(socketPortLine(49231, false), QStringLiteral("(Port 49231 not notified)"));
    // An unknown port is written as two dashes and keeps the rest of the line.
    EXPECT_EQ(socketPortLine(std::nullopt, false), QStringLiteral("(Port -- not notified)"));
}

TEST(SettingsRules, TheSupportTitleIsSplitAroundTheCompanyName)
{
    const CompanyNameSplit english = splitCompanyName(QStringLiteral("Contact your Tessaly by Quorvel support team"));
    // The blanks next to the name stay with the outer parts, so joining before, name and after
    // gives the title back unchanged.
    EXPECT_EQ(english.before, QStringLiteral("Contact your "));
    EXPECT_EQ(english.name, QStringLiteral("Tessaly by Quorvel"));
    EXPECT_EQ(english.after, QStringLiteral(" support team"));
    const CompanyNameSplit french = splitCompanyName(QStringLiteral("Écrivez à votre équipe support Tessaly by Quorvel"));
    EXPECT_EQ(french.name, QStringLiteral("Tessaly by Quorvel"));
    EXPECT_EQ(french.after, QString());
    const CompanyNameSplit none = splitCompanyName(QStringLiteral("Support"));
    // Without the name in the title, the whole text lands in the first part.
    EXPECT_EQ(none.before, QStringLiteral("Support"));
    EXPECT_TRUE(none.name.isEmpty());
}

TEST(SettingsRules, PendingContactsCountForNothingAndHoldersAreNeverCandidates)
{
    auto contact = [](const char* id, bool pending, bool holds) {
        TrustedContactState::Fields fields;
        fields.id = id;
        fields.name = id;
        fields.invitationPending = pending;
        fields.hasMyMasterPasswordBackup = holds;
        return TrustedContactState(fields);
    };
    // The groups hold pointers to contacts, so they are reduced to ids that can be compared by
    // value and in order.
    auto ids = [](const std::vector<const TrustedContactState*>& group) {
        std::vector<std::string> found;
        for (const TrustedContactState* member : group) found.push_back(member->id());
        return found;
    };
    struct Case {
        std::vector<TrustedContactState> contacts;
        std::vector<std::string> accepted;
        std::vector<std::string> holders;
        std::vector<std::string> candidates;
    };
    // In the third row h and c are accepted, h holds a backup and leaves c as candidate, while p
    // is dropped because it is pending, even though its backup flag is set. In each row the
    // holders and candidates together make up the accepted contacts.
    const std::vector<Case> cases{
        {{contact("p1", true, false), contact("p2", true, true)}, {}, {}, {}},
        {{contact("a", false, false), contact("p", true, false)}, {"a"}, {}, {"a"}},
        {{contact("h", false, true), contact("c", false, false), contact("p", true, true)}, {"h", "c"}, {"h"}, {"c"}},
        {{contact("h1", false, true), contact("h2", false, true)}, {"h1", "h2"}, {"h1", "h2"}, {}},
    };
    for (const Case& test : cases) {
        const ForgottenPasswordContactGroups groups = groupForgottenPasswordContacts(test.contacts);
        EXPECT_EQ(ids(groups.accepted), test.accepted);
        EXPECT_EQ(ids(groups.holders), test.holders);
        EXPECT_EQ(ids(groups.candidates), test.candidates);
    }
}

}  // namespace
}  // namespace tessaly
