/*
 * Writes JSON values into the debug text by two overloads that call each other, one for objects
 * and one for values, to whatever depth the data nests. Keys and strings go in without quotes or
 * escapes, so the result is for reading, not parsing: {"a": ["x", null]} becomes {a: [x, null]}.
 */
#include "model/elements/debug_text.h"

#include "core/json_write.h"

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace tessaly {

void DebugText::appendJson(const boost::json::object& value)
{
    m_text += '{';
    bool first = true;
    for (const auto& entry : value) {
        if (!first) {
            m_text += ", ";
        }
        first = false;
        m_text.append(entry.key().data(), entry.key().size());
        m_text += ": ";
        appendJson(entry.value());
    }
    m_text += '}';
}

void DebugText::appendJson(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        m_text += "null";
        break;
    case boost::json::kind::string:
        m_text.append(value.get_string().data(), value.get_string().size());
        break;
    case boost::json::kind::object:
        appendJson(value.get_object());
        break;
    case boost::json::kind::array: {
        m_text += '[';
        bool first = true;
        for (const auto& item : value.get_array()) {
            if (!first) {
                m_text += ", ";
            }
            first = false;
            appendJson(item);
        }
        m_text += ']';
        break;
    }
    // Booleans and the three number kinds end up here; their serialized form already is the wanted
    // text.
    default:
        m_text += json::serialize(value);
        break;
    }
}

}  // namespace tessaly
