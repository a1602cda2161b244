/*
 * Checks how the connector records are read from JSON and written back, and how they print. Enum
 * names are matched exactly, absent optional values stay distinct from false, and output keys come
 * in a fixed order whatever the input order was. Failures fall into three kinds that callers can
 * tell apart: text that is not JSON, JSON of the wrong shape, and a name outside an enum.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/format_exception.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/connectors/button_config.h"
#include "model/connectors/deletion_status.h"
#include "model/connectors/imported_account_data.h"
#include "model/connectors/requestable_field.h"
#include "model/connectors/shared_field_structure.h"
#include "model/connectors/website_config.h"

namespace tessaly {
namespace {

// Runs f and returns the message of the std::invalid_argument it throws. Other exception types
// pass through and fail the test, and a call that does not throw gives "no failure", which matches
// none of the expected messages.
template <class F>
std::string failureText(F&& f)
{
    try {
        f();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no failure";
}

TEST(RequestableField, ReadsExactNamesOnly)
{
    // Every listed field must survive the trip to its name and back, so a field whose name and
    // parser disagree fails here.
    for (const RequestableField field : kRequestableFields) {
        EXPECT_EQ(fieldFromString(requestableFieldName(field)), field);
    }
    EXPECT_EQ(fieldFromString("dateOfBirth"), RequestableField::dateOfBirth);
    EXPECT_EQ(requestableFieldName(RequestableField::newsletterConsent), "newsletterConsent");
    EXPECT_EQ(toString(RequestableField::postalAddress), "RequestableField.postalAddress");
    // The near misses cover wrong case, a name from another enum, empty text and a trailing space.
    // The message quotes the input unchanged, so the empty text gives two spaces in a row.
    for (const char* text : {"dateofbirth", "DATE_OF_BIRTH", "PENDING", "", "email "}) {
        EXPECT_EQ(failureText([&] { fieldFromString(text); }),
                  "Value " + std::string(text) + " not managed");
    }
}

TEST(DeletionStatus, ReadsUpperCaseNamesOnly)
{
    struct Case {
        const char* text;
        DeletionStatus status;
    };
    // The words on the wire are upper case while the printed enumerators are lower case, so the
    // two forms cannot be swapped.
    for (const Case& c : {Case{"PENDING", DeletionStatus::pending},
                          Case{"DENIED", DeletionStatus::denied},
                          Case{"CANCELED", DeletionStatus::canceled},
                          Case{"DONE", DeletionStatus::done},
                          Case{"ERROR", DeletionStatus::error}}) {
        EXPECT_EQ(deletionStatusFromString(c.text), c.status);
    }
    EXPECT_EQ(toString(DeletionStatus::canceled), "DeletionStatus.canceled");
    // "CANCELLED" with a double L is refused too: only the spelling "CANCELED" is known.
    for (const char* text : {"canceled", "CANCELLED", "Done", "firstname"}) {
        EXPECT_EQ(failureText([&] { deletionStatusFromString(text); }),
                  "Value " + std::string(text) + " not managed");
    }
}

TEST(ButtonConfig, ReadsFieldsAndKeepsAbsentFlagsAbsent)
{
    const ButtonConfig config = ButtonConfig::fromJson(
        R"({"fields":[{"type":"email","key":"mail","mandatory":true},)"
        R"({"type":"iban","key":"bank"}],"generalConfigVersion":"3",)"
        R"("disableAccountCreation":false})");
    // Stops the test if the count is wrong, since the lines below index into the vector.
    ASSERT_EQ(config.fields.size(), 2u);
    EXPECT_EQ(config.fields[0].type, RequestableField::email);
    EXPECT_EQ(config.fields[0].mandatory, true);
    EXPECT_EQ(config.fields[1].mandatory, std::nullopt);
    EXPECT_EQ(config.generalConfigVersion, "3");
    // An absent flag reads as nullopt and a flag sent as false reads as false. Code that tests
    // these values must keep the two apart.
    EXPECT_EQ(config.forceFormDisplay, std::nullopt);
    EXPECT_EQ(config.disableAccountCreation, false);
    // Writing is not symmetric with reading: the key that was absent comes out as an explicit
    // null.
    EXPECT_EQ(json::serialize(config.fields[1].toJson()),
              R"({"type":"iban","key":"bank","mandatory":null})");
    EXPECT_EQ(config.toString(),
              "ButtonConfig(fields: [ButtonFieldDeclaration(type: RequestableField.email, key: "
              "mail, mandatory: true), ButtonFieldDeclaration(type: RequestableField.iban, key: "
              "bank, mandatory: null)], generalConfigVersion: 3, forceFormDisplay: null, "
              "disableAccountCreation: false)");
}

TEST(ButtonConfig, FailsOnMalformedInput)
{
    // Broken text gives a FormatException. Valid JSON gives a JsonReadError when the root is not
    // an object, when generalConfigVersion is missing, or when a field entry is a plain string.
    EXPECT_THROW(ButtonConfig::fromJson("{fields"), FormatException);
    EXPECT_THROW(ButtonConfig::fromJson("[]"), JsonReadError);
    EXPECT_THROW(ButtonConfig::fromJson(R"({"fields":[]})"), JsonReadError);
    EXPECT_THROW(ButtonConfig::fromJson(R"({"fields":["email"],"generalConfigVersion":"1"})"),
                 JsonReadError);
    // One unknown type makes the whole config fail, even though the first field is valid; the bad
    // entry is not skipped.
    EXPECT_EQ(failureText([] {
                  ButtonConfig::fromJson(
                      R"({"fields":[{"type":"email","key":"m"},{"type":"password","key":"p"}],)"
                      R"("generalConfigVersion":"1"})");
              }),
              "Value password not managed");
}

TEST(ImportedAccountData, ReadsMissingOrNullUserDataAsEmpty)
{
    // A missing key, a null and an empty list all give an empty userData, so callers need not tell
    // them apart.
    for (const char* text : {R"({"userId":"u"})", R"({"userId":"u","userData":null})",
                             R"({"userId":"u","userData":[]})"}) {
        const auto data = ImportedAccountData::fromJson(text);
        EXPECT_EQ(data.userId, "u");
        EXPECT_TRUE(data.userData.empty()) << text;
    }
    // The leniency covers userData alone: userId is required, and each entry of the list must be
    // an object.
    EXPECT_THROW(ImportedAccountData::fromJson(R"({"userData":[]})"), JsonReadError);
    EXPECT_THROW(ImportedAccountData::fromJson(R"({"userId":"u","userData":[1]})"),
                 JsonReadError);
    EXPECT_THROW(ImportedAccountData::fromJson("\"u\""), JsonReadError);
    EXPECT_THROW(ImportedAccountData::fromJson(""), FormatException);
}

TEST(SharedFieldStructure, KeepsAnyValueExactly)
{
    for (const char* value : {"null", R"("Jean")", "42", "4.5", "true", R"({"address":"a@b.c"})",
                              R"([1,{"x":null}])"}) {
        // The text is built with its keys in the order toMap writes them, so comparing strings is
        // enough to prove that the value came through untouched.
        const std::string text =
            std::string(R"({"type":"email","key":"k","value":)") + value + "}";
        const auto field = SharedFieldStructure::fromMap(json::parseObject(text));
        EXPECT_EQ(json::serialize(field.toMap()), text);
    }
    // Here the input has key before type and no value. The output puts type first and fills in
    // null for the missing value.
    const auto data = ImportedAccountData::fromJson(
        R"({"userId":"u","userData":[{"key":"k","type":"firstname"}]})");
    ASSERT_EQ(data.userData.size(), 1u);
    EXPECT_EQ(json::serialize(data.userData[0].toMap()),
              R"({"type":"firstname","key":"k","value":null})");
    EXPECT_EQ(data.toString(),
              "ImportedAccountData(userId: u, userData: [SharedFieldStructure(type: "
              "RequestableField.firstname, key: k, value: null)])");
}

TEST(WebsiteConfig, RoundTrips)
{
    const auto site =
        WebsiteConfig::fromJson(json::parseObject(R"({"url":"https://bank.example","name":"B"})"));
    // The name comes first although the input began with the url.
    EXPECT_EQ(json::serialize(site.toJson()), R"({"name":"B","url":"https://bank.example"})");
    EXPECT_EQ(site.toString(), "WebsiteConfig(name: B, url: https://bank.example)");
    // The url is required; a name alone is not enough.
    EXPECT_THROW(WebsiteConfig::fromJson(json::parseObject(R"({"name":"B"})")), JsonReadError);
}

}  // namespace
}  // namespace tessaly
