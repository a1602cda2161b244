/*
 * Channel replies are turned into the result types of the native layer, and the fields and printed
 * texts that come out are compared by value. Each reply is a ChannelMap, where a key may be
 * absent, null or of another kind, so these cases stand beside the well-formed ones. The text
 * forms get their own test, because they must leave out the item value a result carries.
 */
#include <gtest/gtest.h>

#include "platform/native/biometry_availability_status.h"
#include "platform/native/biometry_get_result.h"
#include "platform/native/biometry_upsert_result.h"
#include "platform/native/channel_exceptions.h"
#include "platform/native/keychain_results.h"
#include "print_results.h"

namespace tessaly {
namespace {

TEST(BiometryGetResult, StatusTextsAndTheirReading)
{
    // Texts are matched exactly: "OK", an empty text and a null value land on otherError, just as
    // "unknown" does.
    const std::vector<std::pair<ChannelValue, BiometryGetStatus>> statuses{
        {"ok", BiometryGetStatus::ok},
        {"user_cancelled", BiometryGetStatus::cancelledByUser},
        {"auth_failed", BiometryGetStatus::failedAuth},
        {"lockout", BiometryGetStatus::lockout},
        {"security_update_required", BiometryGetStatus::securityUpdateRequired},
        {"device_busy", BiometryGetStatus::deviceBusy},
        {"device_not_present", BiometryGetStatus::missingDevice},
        {"not_enrolled", BiometryGetStatus::notEnrolled},
        {"disabled_by_policy", BiometryGetStatus::disabledByPolicy},
        {"unknown", BiometryGetStatus::otherError},
        {"", BiometryGetStatus::otherError},
        {"OK", BiometryGetStatus::otherError},
        {ChannelValue(), BiometryGetStatus::otherError},
    };
    for (const auto& [text, status] : statuses) {
        // The same error and item value go with each status, so they must be carried over even
        // when the status is a failure.
        const ChannelMap reply{{"status", text}, {"error", "ERROR_CANCELLED"}, {"itemValue", "pa55word"}};
        EXPECT_EQ(BiometryGetResult::fromMap(&reply),
                  (BiometryGetResult{status, std::string("ERROR_CANCELLED"), std::string("pa55word")}))
            << toDebugString(text);
    }
    EXPECT_EQ(BiometryGetResult::fromMap(nullptr), (BiometryGetResult{BiometryGetStatus::otherError, {}, {}}));
    // An item value that is a number throws, whereas a status of the wrong kind reads as an error
    // in the upsert test below.
    const ChannelMap wrongKind{{"itemValue", 12}};
    EXPECT_THROW(BiometryGetResult::fromMap(&wrongKind), ChannelTypeError);

    EXPECT_EQ(toString(BiometryGetStatus::cancelledByUser), "BiometryGetStatus.cancelledByUser");
    EXPECT_EQ(toString(BiometryGetStatus::missingDevice), "BiometryGetStatus.missingDevice");
}

TEST(ResultTypes, TextFormsNeverHoldTheItemValue)
{
    // The item value is filled in so that a text form printing it would differ from the expected
    // one. An absent error prints as the word null.
    const BiometryGetResult opened{BiometryGetStatus::ok, std::nullopt, std::string("pa55word")};
    EXPECT_EQ(opened.toString(), "{status: BiometryGetStatus.ok, error: null }");
    const BiometryGetResult failed{BiometryGetStatus::lockout, std::string("NTE_DEVICE_NOT_READY"), std::nullopt};
    EXPECT_EQ(failed.toString(), "{status: BiometryGetStatus.lockout, error: NTE_DEVICE_NOT_READY }");

    // The error comes first in KeychainGetResult but second in KeychainDeleteResult, while both
    // print success first.
    const KeychainGetResult read{std::nullopt, true, std::string("pa55word")};
    EXPECT_EQ(read.toString(), "{success: true, error: null }");
    EXPECT_EQ((KeychainDeleteResult{false, std::string("Access denied")}).toString(),
              "{success: false, error: Access denied }");

    EXPECT_EQ((BiometryUpsertResult{BiometryUpsertStatus::ok, std::nullopt}).toString(),
              "{status: BiometryUpsertStatus.ok, error: null }");
    EXPECT_EQ((BiometryUpsertResult{BiometryUpsertStatus::error, std::string("NTE_USER_CANCELLED")}).toString(),
              "{status: BiometryUpsertStatus.error, error: NTE_USER_CANCELLED }");

    EXPECT_EQ(toString(BiometryAvailabilityStatus::availableAndEnrolled), "BiometryAvailabilityStatus.availableAndEnrolled");
    EXPECT_EQ(toString(BiometryAvailabilityStatus::unimplementedPriorToWindows10),
              "BiometryAvailabilityStatus.unimplementedPriorToWindows10");
}

TEST(ResultTypes, UpsertIsOkOnlyForTheTextOk)
{
    // A boolean status does not throw here: true is not the text "ok", so it reads as error
    // without an error text, like an empty map.
    const std::vector<std::pair<ChannelMap, BiometryUpsertResult>> cases{
        {ChannelMap{{"status", "ok"}}, {BiometryUpsertStatus::ok, std::nullopt}},
        {ChannelMap{{"status", "OK"}, {"error", "x"}}, {BiometryUpsertStatus::error, std::string("x")}},
        {ChannelMap{{"status", true}}, {BiometryUpsertStatus::error, std::nullopt}},
        {ChannelMap{}, {BiometryUpsertStatus::error, std::nullopt}},
    };
    for (const auto& [reply, expected] : cases) EXPECT_EQ(BiometryUpsertResult::fromMap(&reply), expected);
}

TEST(ResultTypes, KeychainGetResultReading)
{
    EXPECT_EQ(KeychainGetResult::fromMap(nullptr), (KeychainGetResult{std::nullopt, false, std::nullopt}));
    // A null error reads the same as a missing one, and the item value comes back as the text it
    // was sent as.
    const ChannelMap found{{"error", ChannelValue()}, {"success", true}, {"itemValue", "a2V5"}};
    EXPECT_EQ(KeychainGetResult::fromMap(&found), (KeychainGetResult{std::nullopt, true, std::string("a2V5")}));
    // Without a "success" key the result counts as not successful.
    const ChannelMap refused{{"error", "Element not found."}};
    EXPECT_EQ(KeychainGetResult::fromMap(&refused), (KeychainGetResult{std::string("Element not found."), false, {}}));
}

}  // namespace
}  // namespace tessaly
