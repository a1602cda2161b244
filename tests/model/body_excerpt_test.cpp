/*
 * Checks that bodyExcerpt turns a server's response body into text fit for diagnostics: values
 * under secret keys are masked, long text is cut with its full length noted, and an HTML page is
 * reduced to its title. A shared list of bodies with a marker string is run first through
 * bodyExcerpt itself, then through the toString texts of the response and exception types. The
 * later tests pin the exact output.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/exceptions/server_exceptions.h"
#include "model/server/body_excerpt.h"
#include "model/server/tessaly_api_response.h"

namespace tessaly {
namespace {

// The tests search for this whole marker, so it must not occur in a key, a description or any
// other text that may legitimately be shown.
const std::string kSecret = "S3CR3T";

struct SecretBody {
    const char* description;
    std::string body;
};

// Each body holds kSecret in a place that must not reach a diagnostic text.
std::vector<SecretBody> secretBodies()
{
    // Long enough to push the marker well into the body, so that masking is tested apart from
    // cutting, and cutting apart from masking.
    const std::string longPadding(500, 'x');
    return {
        {"encrypted data", R"({"encryptedData":"S3CR3T","index":4})"},
        {"data key as such", R"({"data":"S3CR3T"})"},
        {"challenge", R"({"deviceChallenge":"S3CR3T","passwordChallenge":"S3CR3T"})"},
        {"key, any case", R"({"publicKey":"a","PRIVATEKEY":"S3CR3T"})"},
        {"session", R"({"sessionId":"S3CR3T"})"},
        {"password and token", R"({"password":"S3CR3T","accessToken":"S3CR3T"})"},
        {"shares", R"({"status":"ready","openShares":["S3CR3T","S3CR3T"]})"},
        {"nested object under a secret key", R"({"vaultData":{"a":"S3CR3T","b":[1,"S3CR3T"]}})"},
        {"secret below an ordinary key", R"({"vault":{"items":[{"data":"S3CR3T"}]}})"},
        {"number under a secret key", R"({"sessionNumber":123456})"},
        {"spacing and line breaks", "{ \"data\" :\n  \"S3CR3T\" ,\"x\":1}"},
        {"escaped quotes inside the secret", R"({"data":"ab\"S3CR3T\"cd"})"},
        {"escaped quotes before the key", R"({"note":"say \"hi\"","key":"S3CR3T"})"},
        {"body cut inside the secret", R"({"encryptedData":"S3CR3T)"},
        {"secret after a long ordinary value",
         "{\"pad\":\"" + longPadding + "\",\"data\":\"S3CR3T\"}"},
        {"secret inside a long body",
         "{\"data\":\"" + longPadding + "S3CR3T" + longPadding + "\"}"},
        {"array of events",
         R"([{"index":1,"encryptedData":"S3CR3T"},{"index":2,"encryptedData":"S3CR3T"}])"},
        {"long text body", longPadding + "S3CR3T"},
    };
}

// A failure prints the excerpt as well, which shows how the marker got through.
TEST(BodyExcerpt, NoSecretValueSurvives)
{
    for (const SecretBody& c : secretBodies()) {
        const std::string excerpt = bodyExcerpt(c.body);
        EXPECT_EQ(excerpt.find(kSecret), std::string::npos) << c.description << ": " << excerpt;
    }
}

TEST(BodyExcerpt, NoSecretValueSurvivesInExceptionOrResponseTexts)
{
    for (const SecretBody& c : secretBodies()) {
        // The same body goes into all three objects, so a toString that printed its body without
        // shortening it would fail here even when bodyExcerpt is right.
        const TessalyApiResponse response{"https://pro.example/api/data", c.body, 200, "200"};
        const UnexpectedApiResult unexpected = UnexpectedApiResult::fromResponse(response, "read");
        const ServerInternalErrorException internal(500, c.body, response.url);
        for (const std::string& text :
             {response.toString(), unexpected.toString(), internal.toString()}) {
            EXPECT_EQ(text.find(kSecret), std::string::npos) << c.description << ": " << text;
        }
        // The exception itself keeps the whole body for the code that handles it.
        EXPECT_EQ(unexpected.body(), c.body);
        // Only the text is reduced. Masking the stored body would break callers that parse it
        // after catching the exception.
        EXPECT_EQ(internal.body(), c.body);
    }
}

TEST(BodyExcerpt, KeepsWhatDiagnosesTheFailure)
{
    // A body with no secret key comes back byte for byte, including its null.
    EXPECT_EQ(bodyExcerpt(R"({"error":"bad_password","nextRetryDate":null})"),
              R"({"error":"bad_password","nextRetryDate":null})");
    EXPECT_EQ(bodyExcerpt(R"({"error":"revoked","encryptedData":"abc","n":[1,2]})"),
              R"({"error":"revoked","encryptedData":"***","n":[1,2]})");
    // A secret key hides its whole value: the object {"x":1} becomes the string "***", while the
    // status after it is still shown.
    EXPECT_EQ(bodyExcerpt(R"({"data":{"x":1},"status":"ok"})"), R"({"data":"***","status":"ok"})");
    EXPECT_EQ(bodyExcerpt("Bad gateway"), "Bad gateway");
    EXPECT_EQ(bodyExcerpt(""), "");
}

TEST(BodyExcerpt, CutsLongBodiesAndSaysHowLongTheyWere)
{
    const std::string body = "Service down: " + std::string(1000, 'a');
    // "Service down: " takes 14 of the 20 bytes, which leaves six of the letters. The dots and the
    // length come on top of the limit, and 1014 counts the full body.
    EXPECT_EQ(bodyExcerpt(body, 20), "Service down: aaaaaa... (1014 bytes)");

    // A body exactly as long as the limit is not cut and gets no length note.
    const std::string exact(20, 'b');
    EXPECT_EQ(bodyExcerpt(exact, 20), exact);
}

// An error page of a proxy or a server, however short, says what happened by its title; whatever
// else the page holds stays out.
TEST(BodyExcerpt, AnHtmlPageGivesItsTitleOnly)
{
    const std::string script = "<script>steal('S3CR3T')</script>";
    struct Case {
        std::string body;
        std::string excerpt;
    };
    // Tags match in any case and with attributes, and runs of white space in a title shrink to one
    // space. An empty title counts as none, a title of 100 letters is cut to 80, and one that
    // starts after 10003 bytes is not reported. The byte count is that of the whole body.
    const Case cases[] = {
        {"<html><head><title>502 Bad Gateway</title></head><body>" + script + "</body></html>",
         R"(HTML page "502 Bad Gateway" (101 bytes))"},
        {"\n <!DOCTYPE html>\n<HTML><HEAD><TITLE lang=\"en\">\n  Service\n\tUnavailable  </TITLE>" + script,
         R"(HTML page "Service Unavailable" (112 bytes))"},
        {"<!DOCTYPE html><html><body>" + script + "</body></html>", "HTML page (73 bytes)"},
        {"<html><title></title>" + script, "HTML page (53 bytes)"},
        {"<title>" + std::string(100, 't') + "</title>", "HTML page \"" + std::string(80, 't') + "...\" (115 bytes)"},
        {"<p>" + std::string(10000, 'x') + "<title>late</title>", "HTML page (10022 bytes)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bodyExcerpt(c.body), c.excerpt) << c.body;
    }
}

TEST(BodyExcerpt, NeverSplitsACharacter)
{
    // "é" is two bytes; a cut after 5 bytes would split the third one.
    const std::string excerpt = bodyExcerpt("ééééé", 5);
    // The cut moves back to 4 bytes, which is two characters, rather than forward to 6. The length
    // stays in bytes: five characters make 10.
    EXPECT_EQ(excerpt, "éé... (10 bytes)");
}

TEST(BodyExcerpt, ResponseTextHasItsFieldsInOrder)
{
    // The status code is a number and the reason phrase a string, though both print as 200.
    const TessalyApiResponse response{"https://s.example/a", R"({"ok":true})", 200, "200"};
    EXPECT_EQ(response.toString(),
              "TessalyApiResponse(url: https://s.example/a, body: "
              "{\"ok\":true}, statusCode: 200, reasonPhrase: 200)");
}

}  // namespace
}  // namespace tessaly
