#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "core/date_time.h"

namespace tessaly {

// A JSON value without the shape its reader expects. The text names the key (a path for nested
// values, "folders[2].id") and the expected and actual JSON types; it never shows a value.
class JsonReadError : public std::runtime_error {
public:
    // A failure with a text of its own, such as an unknown union tag; `key` and `className`
    // name the key and the record being read.
    explicit JsonReadError(const std::string& message, std::string key = {},
                           std::string className = {});

    // "Missing key "name": expected string"
    static JsonReadError missingKey(std::string key, std::string_view expected);
    // "Type mismatch for "name": expected string, got null"
    static JsonReadError typeMismatch(std::string key, std::string_view expected,
                                      std::string_view actual);

    const std::string& key() const noexcept { return m_key; }
    const std::string& className() const noexcept { return m_className; }

    // The same failure seen from the value that holds it: `outer` ("folders", "[3]") goes in
    // front of the key.
    JsonReadError nestedIn(std::string_view outer) const;

private:
    enum class Reason { other, missing, mismatch };

    JsonReadError(Reason reason, std::string key, std::string expected, std::string actual);

    Reason m_reason = Reason::other;
    std::string m_key;
    std::string m_className;
    std::string m_expected;
    std::string m_actual;
};

namespace json {

// The JSON type of a value as error texts name it: "null", "boolean", "integer", "real number",
// "string", "array" or "object".
std::string_view typeName(const boost::json::value& value) noexcept;

// Decodes a JSON text. A text that is not JSON raises FormatException (without the text).
// What one bad value of a peer or a damaged file would otherwise cost the whole text is read
// leniently: a lone UTF-16 surrogate escape ("\ud800") reads as U+FFFD, and a number too large
// for a double (1e999) reads as null, reported to the error reporter (context "json.parse"),
// so that nothing read can make a later write fail. Real numbers are read correctly rounded, so
// that what is written back reads as the same number.
boost::json::value parse(std::string_view text);
// The same for a text that must hold an object; JSON of another type raises JsonReadError.
boost::json::object parseObject(std::string_view text);
// The same for a file's text that a crash during a write may have cut or followed with a tail
// of NUL bytes: a text that does not parse is read up to the longest start of it that does,
// found in one pass, and `onRepair` is called first. Nullopt when no start of the text of more
// than two UTF-16 code units parses (a text of two or fewer is nothing, without a repair).
std::optional<boost::json::object> parseObjectRepairingEnd(std::string_view text,
                                                           const std::function<void()>& onRepair);
// What parse reads in place of a text holding escapes of lone UTF-16 surrogates ("\ud800"): `fixed`
// receives the text with each of them replaced by "\ufffd" (as long, so that offsets still point
// into the text); it is left empty when the text has none.
void withoutLoneSurrogates(std::string_view text, std::string& fixed);

// Kinds: how one JSON value is read. `read` raises JsonReadError for a value of another type,
// null included; the field readers below add the key to the error.
struct Text {
    static constexpr std::string_view expected = "string";
    static std::string read(const boost::json::value& value);
};
// A string read where it lies, for one too large to copy before it is needed; valid while the
// value lives.
struct TextView {
    static constexpr std::string_view expected = "string";
    static std::string_view read(const boost::json::value& value);
};
struct Boolean {
    static constexpr std::string_view expected = "boolean";
    static bool read(const boost::json::value& value);
};
// A JSON integer: a number written with a fraction or an exponent (3.0, 3e2) is refused.
struct Integer {
    static constexpr std::string_view expected = "integer";
    static std::int64_t read(const boost::json::value& value);
};
// Any JSON number, truncated toward zero (3.7 gives 3, -3.7 gives -3).
struct TruncatedInteger {
    static constexpr std::string_view expected = "number";
    static std::int64_t read(const boost::json::value& value);
};
struct Number {
    static constexpr std::string_view expected = "number";
    static double read(const boost::json::value& value);
};
struct Object {
    static constexpr std::string_view expected = "object";
    static const boost::json::object& read(const boost::json::value& value);
};
struct Array {
    static constexpr std::string_view expected = "array";
    static const boost::json::array& read(const boost::json::value& value);
};
// Any JSON value, null included.
struct Any {
    static constexpr std::string_view expected = "value";
    static const boost::json::value& read(const boost::json::value& value) { return value; }
};
// A string holding an ISO 8601 date-time; a string that is not one raises FormatException.
struct Date {
    static constexpr std::string_view expected = "string";
    static DateTime read(const boost::json::value& value);
};
// An object read by T::fromJson(const boost::json::object&).
template <class T>
struct Record {
    static constexpr std::string_view expected = "object";
    static T read(const boost::json::value& value) { return T::fromJson(Object::read(value)); }
};
// A value read by a function taking a const boost::json::value& or, when the value must be an
// object, a const boost::json::object&.
template <auto readItem>
struct Using {
    static constexpr bool takesValue =
        std::is_invocable_v<decltype(readItem), const boost::json::value&>;
    static constexpr std::string_view expected = takesValue ? "value" : "object";
    static decltype(auto) read(const boost::json::value& value)
    {
        if constexpr (takesValue) {
            return readItem(value);
        } else {
            return readItem(Object::read(value));
        }
    }
};

// What a kind reads to, without reference or const.
template <class Kind>
using ValueOf =
    std::remove_cvref_t<decltype(Kind::read(std::declval<const boost::json::value&>()))>;

// An array whose items are all read by the kind `Item`, in order.
template <class Item>
struct ListOf {
    static constexpr std::string_view expected = "array";
    static std::vector<ValueOf<Item>> read(const boost::json::value& value);
    // The same, each item let go as soon as it is read, so that a large array and what is read
    // from it are never held whole at once; `value` is left null. On failure it keeps the items
    // not read yet.
    static std::vector<ValueOf<Item>> take(boost::json::value& value);
};
// An object whose values are all read by the kind `Item`; the entries keep the object's order.
template <class Item>
struct MapOf {
    static constexpr std::string_view expected = "object";
    static std::vector<std::pair<std::string, ValueOf<Item>>> read(const boost::json::value& value);
};

// Field readers. Keys that nobody reads are ignored.

// Missing, null or of another type: JsonReadError. Object, Array and Any give a reference into
// `object`.
template <class Kind>
decltype(auto) read(const boost::json::object& object, std::string_view key);
// Missing or null: nullopt. Another type: JsonReadError.
template <class Kind>
std::optional<ValueOf<Kind>> readOptional(const boost::json::object& object, std::string_view key);
// Missing or null: `fallback`. Another type: JsonReadError.
template <class Kind>
ValueOf<Kind> readOr(const boost::json::object& object, std::string_view key,
                     ValueOf<Kind> fallback);
// Missing: nullopt. Null or another type: JsonReadError.
template <class Kind>
std::optional<ValueOf<Kind>> readIfPresent(const boost::json::object& object,
                                           std::string_view key);

// The same as read and readIfPresent for a kind with a `take` (ListOf): the value is taken out of
// `object` as it is read, its key keeping its place, with null.
template <class Kind>
ValueOf<Kind> take(boost::json::object& object, std::string_view key);
template <class Kind>
std::optional<ValueOf<Kind>> takeIfPresent(boost::json::object& object, std::string_view key);

// --- Implementation --------------------------------------------------------------------------

namespace detail {

std::string indexKey(std::size_t index);

// Reads `value` with `Kind`, naming it `key` in errors.
template <class Kind>
decltype(auto) readNamed(const boost::json::value& value, std::string_view key)
{
    try {
        return Kind::read(value);
    } catch (const JsonReadError& error) {
        throw error.nestedIn(key);
    }
}

template <class Kind>
ValueOf<Kind> takeNamed(boost::json::value& value, std::string_view key)
{
    try {
        return Kind::take(value);
    } catch (const JsonReadError& error) {
        throw error.nestedIn(key);
    }
}

// Each item read by `Item`, then handed to `done`.
template <class Item, class Items, class Done>
std::vector<ValueOf<Item>> readItems(Items& items, Done done)
{
    std::vector<ValueOf<Item>> result;
    result.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            result.push_back(Item::read(items[i]));
        } catch (const JsonReadError& error) {
            throw error.nestedIn(indexKey(i));
        }
        done(items[i]);
    }
    return result;
}

}  // namespace detail

template <class Item>
std::vector<ValueOf<Item>> ListOf<Item>::read(const boost::json::value& value)
{
    return detail::readItems<Item>(Array::read(value), [](const boost::json::value&) {});
}

template <class Item>
std::vector<ValueOf<Item>> ListOf<Item>::take(boost::json::value& value)
{
    Array::read(value);
    std::vector<ValueOf<Item>> result =
        detail::readItems<Item>(value.get_array(), [](boost::json::value& item) { item = nullptr; });
    value = nullptr;
    return result;
}

template <class Item>
std::vector<std::pair<std::string, ValueOf<Item>>> MapOf<Item>::read(
    const boost::json::value& value)
{
    const boost::json::object& entries = Object::read(value);
    std::vector<std::pair<std::string, ValueOf<Item>>> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) {
        const std::string_view key(entry.key().data(), entry.key().size());
        result.emplace_back(std::string(key), detail::readNamed<Item>(entry.value(), key));
    }
    return result;
}

template <class Kind>
decltype(auto) read(const boost::json::object& object, std::string_view key)
{
    const boost::json::value* value = object.if_contains(key);
    if (value == nullptr) {
        throw JsonReadError::missingKey(std::string(key), Kind::expected);
    }
    return detail::readNamed<Kind>(*value, key);
}

template <class Kind>
std::optional<ValueOf<Kind>> readOptional(const boost::json::object& object, std::string_view key)
{
    const boost::json::value* value = object.if_contains(key);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    return detail::readNamed<Kind>(*value, key);
}

template <class Kind>
ValueOf<Kind> readOr(const boost::json::object& object, std::string_view key,
                     ValueOf<Kind> fallback)
{
    const boost::json::value* value = object.if_contains(key);
    if (value == nullptr || value->is_null()) {
        return fallback;
    }
    return detail::readNamed<Kind>(*value, key);
}

template <class Kind>
std::optional<ValueOf<Kind>> readIfPresent(const boost::json::object& object,
                                           std::string_view key)
{
    const boost::json::value* value = object.if_contains(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return detail::readNamed<Kind>(*value, key);
}

template <class Kind>
ValueOf<Kind> take(boost::json::object& object, std::string_view key)
{
    boost::json::value* value = object.if_contains(key);
    if (value == nullptr) {
        throw JsonReadError::missingKey(std::string(key), Kind::expected);
    }
    return detail::takeNamed<Kind>(*value, key);
}

template <class Kind>
std::optional<ValueOf<Kind>> takeIfPresent(boost::json::object& object, std::string_view key)
{
    boost::json::value* value = object.if_contains(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return detail::takeNamed<Kind>(*value, key);
}

}  // namespace json
}  // namespace tessaly
