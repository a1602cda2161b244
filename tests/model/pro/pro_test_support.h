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
    for (const std::string_view fixture : eventFixtures()) {
        TessalyEvent candidate = event(fixture);
        if (candidate.tag() == tag) {
            return candidate;
        }
    }
    throw std::invalid_argument("no fixture for " + std::string(tag));
}

// What refusing an event raises: a plain error with the exact text, not one of the app's
// exception family.
template <class Apply>
std::string refusal(Apply apply)
{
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
