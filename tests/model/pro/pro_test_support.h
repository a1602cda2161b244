/*
 * Builds events for the tests by assembling JSON and passing it through TessalyEvent::fromJson, so
 * they take the same way in as stored events. The helpers fill in the fields a test doesn't care
 * about, and a last one turns the error raised by a refused event into text that can be compared.
 */
#pragma once

#include <string>
#include <stdexcept>
#include <string_view>

#include "core/json_read.h"
#include "model/events/tessaly_event.h"
#include "model/exceptions/tessaly_exception.h"
#include "tests/model/events/event_fixtures.h"

namespace tessaly::testing {

inline TessalyEvent event(std::string_view json)
{
    return TessalyEvent::fromJson(json::parseObject(json));
}

// The fixture of the kind tagged `tag`: one event of every kind, as the app writes it.
inline TessalyEvent fixtureEvent(std::string_view tag)
{
    // Fixtures are parsed one by one until a tag matches, so an unreadable fixture earlier in the
    // list throws first.
    for (const std::string_view fixture : eventFixtures()) {
        TessalyEvent candidate = event(fixture);
        if (candidate.tag() == tag) {
            return candidate;
        }
    }
    // std::invalid_argument is a logic_error, so refusal() doesn't mistake it for a refused event.
    throw std::invalid_argument("no fixture for " + std::string(tag));
}

inline constexpr const char* kEventDate = "2024-03-05T14:07:09.123456";

// "{"elId": id <more>, "T": tag}"
inline TessalyEvent simpleEvent(const std::string& tag, const std::string& id,
                                const std::string& more = "")
{
    // `more` is raw JSON that brings its own leading comma, such as ,"pwd":"x". Values are pasted
    // in unescaped here and in the helpers below, so a quote or backslash would break the text.
    return event(R"({"elId":")" + id + "\"" + more + R"(,"T":")" + tag + R"("})");
}

inline TessalyEvent createFolder(const std::string& id, const std::string& parent = "0_0")
{
    return event(R"({"elId":")" + id + R"(","name":"F)" + id + R"(","parentID":")" + parent +
                 R"(","T":"createFolder"})");
}

inline TessalyEvent createAccount(const std::string& id, const std::string& parent = "0_0",
                                  const std::string& pwd = "pw")
{
    return event(R"({"elId":")" + id + R"(","name":"A)" + id +
                 R"(","urls":["https://a.example"],"login":"me","pwd":")" + pwd +
                 R"(","note":null,"totp":null,"parentID":")" + parent + R"(","date":")" +
                 kEventDate + R"(","T":"createInternetAccount"})");
}

inline TessalyEvent createCode(const std::string& id, const std::string& parent = "0_0")
{
    return event(R"({"elId":")" + id + R"(","name":"C)" + id + R"(","code":"0000","parentID":")" +
                 parent + R"(","note":null,"T":"createSecureCode"})");
}

inline TessalyEvent passwordEdit(const std::string& id, const std::string& pwd,
                                 const std::string& date = kEventDate)
{
    return event(R"({"elId":")" + id + R"(","pwd":")" + pwd + R"(","date":")" + date +
                 R"(","T":"editInternetAccountPassword"})");
}

// What refusing an event raises: a plain error with the exact text, not one of the app's
// exception family.
template <class Apply>
std::string refusal(Apply apply)
{
    // The app's family is tried first and marked with a prefix, so it can't equal the expected
    // plain text. Exceptions of other kinds pass through to the test.
    try {
        apply();
    } catch (const TessalyException& error) {
        return std::string("TessalyException: ") + error.what();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "<no error>";
}

}  // namespace tessaly::testing
