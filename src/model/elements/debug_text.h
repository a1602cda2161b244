#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/json/fwd.hpp>

#include "core/date_time.h"

namespace tessaly {

// Builds the diagnostic text of a value: an opening such as "FolderDTO(", then "name: value"
// items separated by ", ", then the closing character. Texts are written as they are, absent
// values as "null", lists as "[a, b]" and JSON objects as "{key: value}". Secrets are never
// handed to it: callers leave those fields out.
class DebugText {
public:
    explicit DebugText(std::string_view opening) : m_text(opening) {}

    template <class T>
    DebugText& field(std::string_view name, const T& value)
    {
        separate();
        m_text += name;
        m_text += ": ";
        append(value);
        return *this;
    }

    std::string close(char closing = ')')
    {
        m_text += closing;
        return std::move(m_text);
    }

private:
    void separate()
    {
        if (m_started) {
            m_text += ", ";
        }
        m_started = true;
    }

    void appendJson(const boost::json::value& value);
    void appendJson(const boost::json::object& value);

    template <class T>
    void append(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            m_text += value ? "true" : "false";
        } else if constexpr (std::is_integral_v<T>) {
            m_text += std::to_string(value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            m_text += std::string_view(value);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            m_text += value.toString();
        } else if constexpr (std::is_same_v<T, boost::json::value> ||
                             std::is_same_v<T, boost::json::object>) {
            appendJson(value);
        } else if constexpr (requires { value.has_value(); *value; }) {
            if (value) {
                append(*value);
            } else {
                m_text += "null";
            }
        } else if constexpr (requires { value.begin(); value.end(); }) {
            m_text += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) {
                    m_text += ", ";
                }
                first = false;
                append(item);
            }
            m_text += ']';
        } else if constexpr (requires { value.toString(); }) {
            m_text += value.toString();
        } else if constexpr (requires { toString(value); }) {
            m_text += toString(value);
        } else {
            static_assert(sizeof(T) == 0, "no debug text for this type");
        }
    }

    std::string m_text;
    bool m_started = false;
};

}  // namespace tessaly
