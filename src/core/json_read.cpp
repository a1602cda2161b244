#include "core/json_read.h"

#include <cmath>
#include <limits>

#include <boost/json/parser.hpp>

#include "core/format_exception.h"

namespace tessaly {
namespace {

std::string joinKeys(std::string_view outer, std::string_view inner)
{
    if (inner.empty()) {
        return std::string(outer);
    }
    if (outer.empty()) {
        return std::string(inner);
    }
    std::string joined(outer);
    if (inner.front() != '[') {
        joined += '.';
    }
    joined += inner;
    return joined;
}

std::string describe(std::string_view key, std::string_view expected, std::string_view actual,
                     bool missing)
{
    if (missing) {
        return "Missing key \"" + std::string(key) + "\": expected " + std::string(expected);
    }
    std::string text = "Type mismatch";
    if (!key.empty()) {
        text += " for \"" + std::string(key) + "\"";
    }
    return text + ": expected " + std::string(expected) + ", got " + std::string(actual);
}

[[noreturn]] void mismatchActual(std::string_view expected, std::string_view actual)
{
    throw JsonReadError::typeMismatch({}, expected, actual);
}

[[noreturn]] void mismatch(std::string_view expected, const boost::json::value& actual)
{
    mismatchActual(expected, json::typeName(actual));
}

constexpr std::size_t kMaxDepth = 256;

}  // namespace

JsonReadError::JsonReadError(const std::string& message, std::string key, std::string className)
    : std::runtime_error(message), m_key(std::move(key)), m_className(std::move(className))
{
}

JsonReadError::JsonReadError(Reason reason, std::string key, std::string expected,
                             std::string actual)
    : std::runtime_error(describe(key, expected, actual, reason == Reason::missing)),
      m_reason(reason),
      m_key(std::move(key)),
      m_expected(std::move(expected)),
      m_actual(std::move(actual))
{
}

JsonReadError JsonReadError::missingKey(std::string key, std::string_view expected)
{
    return JsonReadError(Reason::missing, std::move(key), std::string(expected), {});
}

JsonReadError JsonReadError::typeMismatch(std::string key, std::string_view expected,
                                          std::string_view actual)
{
    return JsonReadError(Reason::mismatch, std::move(key), std::string(expected),
                         std::string(actual));
}

JsonReadError JsonReadError::nestedIn(std::string_view outer) const
{
    std::string key = joinKeys(outer, m_key);
    if (m_reason == Reason::other) {
        return JsonReadError(what(), std::move(key), m_className);
    }
    JsonReadError nested(m_reason, std::move(key), m_expected, m_actual);
    nested.m_className = m_className;
    return nested;
}

namespace json {

std::string_view typeName(const boost::json::value& value) noexcept
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return "integer";
    case boost::json::kind::double_:
        return "real number";
    case boost::json::kind::string:
        return "string";
    case boost::json::kind::array:
        return "array";
    case boost::json::kind::object:
        return "object";
    }
    return "value";
}

boost::json::value parse(std::string_view text)
{
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    boost::json::parser parser({}, options);
    boost::system::error_code error;
    const std::size_t used = parser.write(text.data(), text.size(), error);
    if (error) {
        throw FormatException("Invalid JSON: " + error.message() + " at offset " +
                              std::to_string(used));
    }
    return parser.release();
}

boost::json::object parseObject(std::string_view text)
{
    boost::json::value value = parse(text);
    if (!value.is_object()) {
        mismatch(Object::expected, value);
    }
    return std::move(value.get_object());
}

std::string Text::read(const boost::json::value& value)
{
    if (!value.is_string()) {
        mismatch(expected, value);
    }
    const boost::json::string& text = value.get_string();
    return std::string(text.data(), text.size());
}

bool Boolean::read(const boost::json::value& value)
{
    if (!value.is_bool()) {
        mismatch(expected, value);
    }
    return value.get_bool();
}

std::int64_t Integer::read(const boost::json::value& value)
{
    if (value.is_int64()) {
        return value.get_int64();
    }
    if (value.is_uint64()) {
        if (value.get_uint64() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            mismatchActual(expected, "integer out of range");
        }
        return static_cast<std::int64_t>(value.get_uint64());
    }
    mismatch(expected, value);
}

std::int64_t TruncatedInteger::read(const boost::json::value& value)
{
    if (value.is_double()) {
        const double number = std::trunc(value.get_double());
        // 2^63 is exact as a double; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        if (!(number >= -limit && number < limit)) {
            mismatchActual(expected, "number out of range");
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_int64() || value.is_uint64()) {
        return Integer::read(value);
    }
    mismatch(expected, value);
}

double Number::read(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::double_:
        return value.get_double();
    case boost::json::kind::int64:
        return static_cast<double>(value.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(value.get_uint64());
    default:
        mismatch(expected, value);
    }
}

const boost::json::object& Object::read(const boost::json::value& value)
{
    if (!value.is_object()) {
        mismatch(expected, value);
    }
    return value.get_object();
}

const boost::json::array& Array::read(const boost::json::value& value)
{
    if (!value.is_array()) {
        mismatch(expected, value);
    }
    return value.get_array();
}

DateTime Date::read(const boost::json::value& value)
{
    if (!value.is_string()) {
        mismatch(expected, value);
    }
    const boost::json::string& text = value.get_string();
    return DateTime::parse(std::string_view(text.data(), text.size()));
}

namespace detail {

std::string indexKey(std::size_t index) { return "[" + std::to_string(index) + "]"; }

}  // namespace detail
}  // namespace json
}  // namespace tessaly
