/*
 * Pins how records received from the server are read, given defaults, compared and written back.
 * The tests feed small JSON texts to the readers and check three kinds of outcome: a value, an
 * empty optional for something unknown, or an exception whose type depends on what is wrong. Exact
 * strings are compared where key order, null fields or printed dates matter. The emergency message
 * tests go one step further: the text becomes a transfer record, then a message, which is asked
 * whether it is shown for a given app version and time.
 */
#include <chrono>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "core/unimplemented_error.h"
#include "model/server/app_version_informations.h"
#include "model/server/device_access_request.h"
#include "model/server/device_password_backup_public_key.h"
#include "model/server/device_status.h"
#include "model/server/emergency_message.h"
#include "model/server/password_challenge.h"
#include "model/server/physical_data_transfer.h"
#include "model/server/pro_authorized_device.h"
#include "model/server/pro_config_response.h"
#include "model/server/pro_public_keys_response.h"

namespace tessaly {
namespace {

// The members of a password challenge without the surrounding braces, so that withChallenge can
// append more of them before parsing.
const char* const kChallengeFields =
    R"("passwordChallenge":"c","passwordDerivationSalt":"s","derivationAlgorithm":"argon2id13",)"
    R"("cpuCost":3,"memoryCost":67108864)";

// The text in more is put right before the closing brace, so it must be empty or begin with a
// comma.
boost::json::object withChallenge(const std::string& more)
{
    return json::parseObject("{" + std::string(kChallengeFields) + more + "}");
}

TEST(ServerRecords, PasswordChallengeFormat)
{
    // A missing format and an explicit null both mean the older P002 format; only a text that is
    // present gets interpreted.
    EXPECT_EQ(PasswordChallenge::fromMap(withChallenge("")).dataFormat,
              PasswordEncryptedDataFormat::deprecatedP002);
    EXPECT_EQ(PasswordChallenge::fromMap(withChallenge(R"(,"dataFormat":null)")).dataFormat,
              PasswordEncryptedDataFormat::deprecatedP002);
    EXPECT_EQ(
        PasswordChallenge::fromMap(withChallenge(R"(,"dataFormat":"formatP003-v1")")).dataFormat,
        PasswordEncryptedDataFormat::p003);
    try {
        PasswordChallenge::fromMap(withChallenge(R"(,"dataFormat":"formatX")"));
        // Reached only if nothing was thrown. Without it, a reader that accepted the unknown
        // format would pass unnoticed.
        ADD_FAILURE();
    } catch (const UnimplementedError& e) {
        EXPECT_STREQ(e.what(), "Unknown format in XPasswordEncryptionDataFormat.fromString");
    }

    const PasswordChallenge challenge = PasswordChallenge::fromMap(withChallenge(""));
    EXPECT_EQ(challenge.derivationAlgorithm, "argon2id13");
    EXPECT_EQ(challenge.memoryCost, 67108864);
}

TEST(ServerRecords, AuthenticationChallengesFromTheReply)
{
    // With the error "empty_data" and a device challenge but no password fields, the reply gives
    // the variant that holds the device challenge alone.
    const auto deviceOnly = authenticationChallengesFromReply(
        json::parseObject(R"({"error":"empty_data","deviceChallenge":"dc"})"));
    ASSERT_TRUE(deviceOnly.has_value());
    EXPECT_EQ(std::get<DeviceChallenge>(*deviceOnly).deviceChallenge, "dc");

    // This reply has no "error" member; the password fields beside the device challenge lead to
    // the variant with both.
    const auto both = authenticationChallengesFromReply(
        withChallenge(R"(,"deviceChallenge":"dc","hasPasswordBackup":true)"));
    ASSERT_TRUE(both.has_value());
    const auto& full = std::get<DeviceAndPasswordChallenge>(*both);
    EXPECT_EQ(full.deviceChallenge, "dc");
    EXPECT_EQ(full.passwordChallenge.passwordChallenge, "c");
    EXPECT_TRUE(full.hasPasswordBackup);

    // Another error gives no challenges, and neither does a device challenge that comes without
    // "empty_data" and without password fields.
    EXPECT_EQ(authenticationChallengesFromReply(json::parseObject(R"({"error":"revoked"})")),
              std::nullopt);
    EXPECT_EQ(authenticationChallengesFromReply(json::parseObject(R"({"deviceChallenge":"dc"})")),
              std::nullopt);
    // Once the password fields are there, hasPasswordBackup is required: leaving it out throws
    // instead of reading as false.
    EXPECT_THROW(authenticationChallengesFromReply(withChallenge(R"(,"deviceChallenge":"dc")")),
                 JsonReadError);
}

TEST(ServerRecords, ConfigurationReplyDefaults)
{
    // Only bankName is given. The popup flag falls back to false and the list to empty, while the
    // absent newUrl stays an empty optional.
    const ProConfigResponse reply =
        ProConfigResponse::fromJson(json::parseObject(R"({"bankName":"Corp"})"));
    EXPECT_EQ(reply.newUrl, std::nullopt);
    EXPECT_FALSE(reply.preventUpdatePopup);
    EXPECT_TRUE(reply.ssoConfigs.empty());
    EXPECT_EQ(json::serialize(reply.toProVaultConfig().toMap()),
              R"({"bankName":"Corp","preventUpdatePopup":false,"ssoConfigs":[]})");
    // The list may be absent, but an element that is not an object makes the whole reply fail.
    EXPECT_THROW(
        ProConfigResponse::fromJson(json::parseObject(R"({"bankName":"C","ssoConfigs":[1]})")),
        JsonReadError);
}

TEST(ServerRecords, PublicKeysNullReadsFalse)
{
    const auto keys = ProPublicKeysResponse::fromMap(
        json::parseObject(R"({"matchesSharingPublicKey":null,"matchesSigningPublicKey":true})"));
    EXPECT_FALSE(keys.matchesSharingPublicKey);
    EXPECT_TRUE(keys.matchesSigningPublicKey);
}

TEST(ServerRecords, PasswordBackupPublicKeyJsonAndText)
{
    const auto key = DevicePasswordBackupPublicKey::fromJson(
        json::parseObject(R"({"publicKey":"pk","deviceId":"d1"})"));
    // The keys are written in a fixed order, deviceId first, whatever the order in the text that
    // was read.
    EXPECT_EQ(json::serialize(key.toJson()), R"({"deviceId":"d1","publicKey":"pk"})");
    EXPECT_EQ(key.toString(), "DevicePasswordBackupPublicKey(deviceId: d1, publicKey: pk)");
}

TEST(ServerRecords, AuthorizedDeviceFallbacks)
{
    // A record in the older shape: osFamily is filled from deviceType, osNameAndVersion from
    // osVersion, and a missing installType becomes store.
    const auto older = ProAuthorizedDevice::fromMap(json::parseObject(
        R"({"deviceName":"PC","deviceId":"d1","createdAt":"2024-03-01T08:00:00.000Z",)"
        R"("deviceType":"desktop","osVersion":"10","appVersion":"3.0.0"})"));
    EXPECT_EQ(older.deviceType, "desktop");
    EXPECT_EQ(older.osFamily, "desktop");
    EXPECT_EQ(older.osNameAndVersion, "10");
    EXPECT_EQ(older.installType, InstallType::store);
    // The printed date has a space where the JSON has a T, and keeps its three decimals and the Z.
    EXPECT_EQ(older.toString(),
              "ProAuthorizedDevice(deviceName: PC, deviceId: d1, createdAt: 2024-03-01 "
              "08:00:00.000Z, deviceType: desktop, osFamily: desktop, osNameAndVersion: 10, "
              "installType: InstallType.store, appVersion: 3.0.0)");

    // The newer shape has no deviceType. It reads as an empty text and is not filled back from
    // osFamily, so the fallback works in one direction only.
    const auto current = ProAuthorizedDevice::fromMap(json::parseObject(
        R"({"deviceName":"PC","deviceId":"d1","createdAt":"2024-03-01T08:00:00Z","osFamily":"windows",)"
        R"("osNameAndVersion":"Windows 11","installType":"msi","appVersion":"3.0.0"})"));
    EXPECT_EQ(current.deviceType, "");
    EXPECT_EQ(current.osFamily, "windows");
    EXPECT_EQ(current.installType, InstallType::msi);

    // Neither osNameAndVersion nor osVersion is present, so there is nothing to fall back on and
    // the read fails.
    EXPECT_THROW(ProAuthorizedDevice::fromMap(json::parseObject(
                     R"({"deviceName":"PC","deviceId":"d1","createdAt":"2024-03-01T08:00:00Z",)"
                     R"("osFamily":"windows","appVersion":"3.0.0"})")),
                 JsonReadError);
    // Here the required fields are present but the date text cannot be parsed, which gives a
    // FormatException.
    EXPECT_THROW(ProAuthorizedDevice::fromMap(json::parseObject(
                     R"({"deviceName":"PC","deviceId":"d1","createdAt":"yesterday",)"
                     R"("osFamily":"w","osVersion":"1","appVersion":"3.0.0"})")),
                 FormatException);
}

TEST(ServerRecords, DevicesBehind)
{
    const auto status = [](std::int64_t index, std::int64_t last,
                           std::vector<std::int64_t> missing) {
        return DeviceSyncStatusResponse{
            index, "3.0.0", last, std::move(missing), DateTime::utc(2024), DateTime::utc(2024, 2)};
    };
    // A device is behind when its last index is below the highest one, here 40, and it also misses
    // events. Device 3 (35, missing 33) meets both conditions; device 1 fails the first and device
    // 2 the second. Device 4 counts too, though the event it misses, 31, lies beyond its own last
    // index of 30.
    const auto statuses = DeviceStatus::fromResponses(
        {status(1, 40, {38}), status(2, 35, {}), status(3, 35, {33}), status(4, 30, {31})});
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_FALSE(statuses[0].isBehind);  // the highest index, though it misses some
    EXPECT_FALSE(statuses[1].isBehind);  // below, but missing nothing
    EXPECT_TRUE(statuses[2].isBehind);
    EXPECT_TRUE(statuses[3].isBehind);
    EXPECT_EQ(statuses[2].deviceIndex, 3);

    const auto read = DeviceSyncStatusResponse::fromMap(json::parseObject(
        R"({"deviceIndex":2,"appVersion":"3.0.0","lastEventIndex":9,"missingEventIndices":[4,5],)"
        R"("createdAt":"2024-01-01T00:00:00Z","activeAt":"2024-01-02T00:00:00Z"})"));
    EXPECT_EQ(read.missingEventIndices, (std::vector<std::int64_t>{4, 5}));
}

TEST(ServerRecords, EnumerationsFromServerTexts)
{
    // These two readers give an empty optional for a text they do not know, and letter case
    // matters: "PENDING" is not taken as a lower-case status.
    EXPECT_EQ(deviceAccessRequestResultFromServer("MAIL_SENT"),
              DeviceAccessRequestResult::mailSent);
    EXPECT_EQ(deviceAccessRequestResultFromServer("authorized"), std::nullopt);
    EXPECT_EQ(passwordResetRequestStatusFromServer("pending_admin_check"),
              PasswordResetRequestStatus::pendingAdminCheck);
    EXPECT_EQ(passwordResetRequestStatusFromServer("PENDING"), std::nullopt);
    EXPECT_EQ(toString(DeviceAccessRequestResult::mailSent), "DeviceAccessRequestResult.mailSent");

    EXPECT_EQ(physicalDataTransferSyncType(PhysicalDataTransferType::devicePairing), "NEW_DEVICE");
    EXPECT_EQ(physicalDataTransferStatusFromServer("EXPIRED"), PhysicalDataTransferStatus::expired);
    try {
        // The transfer status reader throws on an unknown text instead of returning an empty
        // optional, and puts that text in the message.
        physicalDataTransferStatusFromServer("LOST");
        ADD_FAILURE();
    } catch (const UnimplementedError& e) {
        EXPECT_STREQ(e.what(), "Unknown TransferStatus LOST");
    }
}

TEST(ServerRecords, TransferCodeIsTheIdentifierAndBothParts)
{
    const PhysicalDataTransferDTO transfer("123", "abcdefgh", "ijklmnop", DateTime::utc(2024));
    EXPECT_EQ(transfer.physicalTransferCodes, "123-abcdefgh-ijklmnop");

    // Unlike the other readers used here, this fromJson takes the JSON text itself and not a
    // parsed object.
    const auto metadata = PhysicalDataTransferServerMetadata::fromJson(
        R"({"syncId":"123","expirationDate":"2024-05-01T10:00:00.000Z"})");
    EXPECT_EQ(metadata.syncId, "123");
    EXPECT_EQ(metadata.expirationDate, DateTime::utc(2024, 5, 1, 10));
}

TEST(ServerRecords, AppVersionsCompareOnlyTheFivePlatforms)
{
    // Two versions differ only in the platform map, so any inequality below comes from that map.
    const auto read = [](const char* map) {
        return AppVersionInformationsDto::fromJson(json::parseObject(
            std::string(
                R"({"minimumAllowedAppVersion":"2.0.0","appVersionCheckIntervalInMinutes":60,)") +
            R"("mostRecentVersionByPlatform":)" + map + "}"));
    };
    const auto a = read(R"({"windows":"3.1.0","linux":null,"web":"1"})");
    EXPECT_EQ(a.mostRecentVersionFor("windows"), "3.1.0");
    EXPECT_EQ(a.mostRecentVersionFor("linux"), std::nullopt);
    // Equal although the maps differ: a null "linux" counts like a missing one, and "web" is left
    // out of the comparison. The next line changes "windows", which does count.
    EXPECT_EQ(a, read(R"({"windows":"3.1.0","web":"2"})"));
    EXPECT_NE(a, read(R"({"windows":"3.2.0"})"));
    // The fallback's minimum of 0.0.0 is the lowest version of this form, and its check interval
    // of 360 minutes is six hours.
    EXPECT_EQ(AppVersionInformationsDto::fallback().minimumAllowedAppVersion, "0.0.0");
    EXPECT_EQ(AppVersionInformationsDto::fallback().appVersionCheckIntervalInMinutes, 360);
}

// Takes the members without braces and runs them through both steps, JSON to transfer record and
// transfer record to message.
EmergencyMessage message(const std::string& fields)
{
    return EmergencyMessage::fromDTO(
        EmergencyMessageDto::fromJson(json::parseObject("{" + fields + "}")));
}

TEST(ServerRecords, UrgentMessageWindow)
{
    const DateTime now = DateTime::utc(2024, 6, 1, 12);
    struct Case {
        std::string fields;
        bool shown;
    };
    // The window includes its start and excludes its end: with now at 12:00:00.000, a publishDate
    // of that instant shows the message and a maxDate of that instant hides it. One millisecond
    // later reverses each result. Of the hide flags tried, only hideWindows has an effect, and a
    // message with no dates is shown.
    const Case cases[] = {
        {R"("en":"Hi")", true},
        {R"("publishDate":"2024-06-01T12:00:00.000Z")", true},
        {R"("publishDate":"2024-06-01T12:00:00.001Z")", false},
        {R"("maxDate":"2024-06-01T12:00:00.000Z")", false},
        {R"("maxDate":"2024-06-01T12:00:00.001Z")", true},
        {R"("hideWindows":true)", false},
        {R"("hideLinux":true,"hideAndroid":true)", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message(c.fields).isShown("3.0.0", now), c.shown) << c.fields;
    }
}

TEST(ServerRecords, UrgentMessageVersionBounds)
{
    const DateTime now = DateTime::utc(2024);
    struct Case {
        const char* fields;
        const char* appVersion;
        bool shown;
    };
    // Both version bounds are inclusive, and a bound with two parts compares as if it ended in .0:
    // "2.5" equals 2.5.0, so 2.5.1 is already above that maximum and 2.4.9 below that minimum.
    const Case cases[] = {
        {R"("minVersion":"2.5")", "2.5.0", true},
        {R"("minVersion":"2.5")", "2.4.9", false},
        {R"("maxVersion":"2.5")", "2.5.0", true},
        {R"("maxVersion":"2.5")", "2.5.1", false},
        {R"("minVersion":"2.5","maxVersion":"2.7")", "2.6.3", true},
        {R"("minVersion":"2.5","maxVersion":"2.7")", "3.0.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message(c.fields).isShown(c.appVersion, now), c.shown)
            << c.fields << " " << c.appVersion;
    }
}

TEST(ServerRecords, UrgentMessageTexts)
{
    const EmergencyMessage english = message(R"("en":"Update now")");
    // French has a text of its own and gives an empty one when it is missing, without falling
    // back; German, which has none, gets the English text.
    EXPECT_EQ(english.text("fr"), "");
    EXPECT_EQ(english.text("de"), "Update now");
    EXPECT_EQ(english.text("en"), "Update now");
    // Equality does not go by content: two messages read from the same text differ, while a
    // message equals itself.
    EXPECT_NE(english, message(R"("en":"Update now")"));
    EXPECT_EQ(english, english);
}

TEST(ServerRecords, UrgentMessageReply)
{
    // The check frequency is required even when there is no message, and it must be a whole
    // number, so 1.5 is refused.
    EXPECT_THROW(
        EmergencyMessageResponseDto::fromJson(json::parseObject(R"({"emergencyMessage":null})")),
        JsonReadError);
    EXPECT_THROW(EmergencyMessageResponseDto::fromJson(
                     json::parseObject(R"({"emergencyMessageCheckFrequencyMinutes":1.5})")),
                 JsonReadError);

    const auto none = EmergencyMessageResponseDto::fromJson(
        json::parseObject(R"({"emergencyMessageCheckFrequencyMinutes":30})"));
    EXPECT_EQ(EmergencyMessageWithCheckInterval::fromDTO(none).emergencyMessage, std::nullopt);
    // The interval is printed as 30.0 here although the reply gave the whole number 30.
    EXPECT_EQ(none.toString(),
              "EmergencyMessageResponseDto(emergencyMessageDto: null, "
              "emergencyMessageCheckFrequencyInMinutes: 30.0)");

    const auto reply = EmergencyMessageResponseDto::fromJson(json::parseObject(
        R"({"emergencyMessageCheckFrequencyMinutes":30,"emergencyMessage":{"en":"E","hideIOS":true}})"));
    const auto withInterval = EmergencyMessageWithCheckInterval::fromDTO(reply);
    ASSERT_TRUE(withInterval.emergencyMessage.has_value());
    EXPECT_TRUE(withInterval.emergencyMessage->hideIOS);
    EXPECT_EQ(withInterval.checkIntervalInMinutes, 30);
    // Fields missing from the reply are written as null instead of being left out, so the output
    // has the same twelve keys in the same order however few were received.
    EXPECT_EQ(json::serialize(reply.emergencyMessageDto->toJson()),
              R"({"publishDate":null,"maxDate":null,"minVersion":null,"maxVersion":null,)"
              R"("hideAndroid":null,"hideWindows":null,"hideIOS":true,"hideMacOS":null,)"
              R"("hideLinux":null,"link":null,"fr":null,"en":"E"})");
    EXPECT_EQ(reply.emergencyMessageDto->toString(),
              "EmergencyMessageDto(publishDate: null, maxDate: null, minVersion: null, maxVersion: "
              "null, hideAndroid: null, hideWindows: null, hideIOS: true, hideMacOS: null, "
              "hideLinux: null, link: null, fr: null, en: E)");
}

}  // namespace
}  // namespace tessaly
