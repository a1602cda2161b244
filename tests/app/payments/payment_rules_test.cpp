// The payment pages' rules without a window: the expiry date's century and the hidden texts.
#include <gtest/gtest.h>

#include "app/pages/payments/payment_rules.h"

namespace tessaly {
namespace {

TEST(PaymentRules, AnExpiryDateTakesTheCenturyThatKeepsItAtMostTwentyYearsAhead)
{
    struct Case {
        const char* text;
        DateTime today;
        std::optional<DateTime> expected;
    };
    const DateTime mid2025 = DateTime::local(2025, 6, 15, 10);
    // With today in June 2025 the latest accepted month is June 2045: "06/45" gives 2045, while
    // "07/45" would be one month too far and falls back to 1945. The 2095 case shows that the
    // century follows today: "01/05" becomes 2105, less than ten years ahead. A month outside 01
    // to 12, a one-digit month, another separator and an empty text give no date.
    const std::vector<Case> cases{
        {"12/25", mid2025, DateTime::local(2025, 12, 1)},
        {"12/60", mid2025, DateTime::local(1960, 12, 1)},
        {"06/45", mid2025, DateTime::local(2045, 6, 1)},
        {"07/45", mid2025, DateTime::local(1945, 7, 1)},
        {"01/05", DateTime::local(2095, 3, 1), DateTime::local(2105, 1, 1)},
        {"13/25", mid2025, std::nullopt},
        {"00/25", mid2025, std::nullopt},
        {"1/25", mid2025, std::nullopt},
        {"12-25", mid2025, std::nullopt},
        {"", mid2025, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseExpiryDate(QString::fromLatin1(c.text), c.today), c.expected) << c.text;
    }
    // The text keeps two digits of the year, so the century is lost.
    EXPECT_EQ(expiryDateText(DateTime::local(2030, 3, 1)), QStringLiteral("03/30"));
    EXPECT_EQ(expiryDateText(DateTime::local(1999, 11, 1)), QStringLiteral("11/99"));
}

TEST(PaymentRules, AHiddenTextHasOneBulletPerCharacter)
{
    EXPECT_EQ(hideCharacters(QString()), QString());
    EXPECT_EQ(hideCharacters(QStringLiteral("123")), QStringLiteral("•••"));
    // The space is hidden too: four characters, a space and four more make nine bullets.
    EXPECT_EQ(hideCharacters(QStringLiteral("FR76 3000")), QString(9, QChar(0x2022)));
}

TEST(PaymentRules, TheTabShowsTheEmptyStateOnlyWithoutSearch)
{
    EXPECT_EQ(paymentsContent(false, ""), PaymentsContent::empty);
    EXPECT_EQ(paymentsContent(false, "visa"), PaymentsContent::noMatch);
    EXPECT_EQ(paymentsContent(true, ""), PaymentsContent::list);
    EXPECT_EQ(paymentsContent(true, "visa"), PaymentsContent::list);
}

}  // namespace
}  // namespace tessaly
