#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "core/date_time.h"

// Writers build boost::json::object values with their keys in the order they are inserted, e.g.
//   boost::json::object out;
//   out["id"] = json::toValue(id);
//   out["note"] = json::toValue(note);       // an empty optional is written as null
// and json::serialize gives the compact text.

namespace tessaly::json {

// Compact JSON text as the original app wrote it: no white space, keys in the object's order,
// non-ASCII characters as they are, and real numbers in their shortest form with a decimal point
// or an exponent ("60.0", "0.5", "1e-7", "1e+21"), where boost::json::serialize would write
// "6E1". An infinite or NaN number has no JSON form and raises std::invalid_argument.
std::string serialize(const boost::json::value& value);
std::string serialize(const boost::json::object& object);
std::string serialize(const boost::json::array& array);
// boost::json::serialize's own text (its number forms, which documents that other devices read
// were written in), built in a buffer that wipes what it leaves behind as it grows: for a
// document in clear.
std::string serializeAsBoost(const boost::json::value& value);
// A text's JSON string, quotes included, as serialize writes it, at the end of `out`: for a large
// answer written straight from its records rather than through a tree.
void appendString(std::string& out, std::string_view text);

// The same compact text written piece by piece into one buffer, for texts too large to build as
// a tree first. The caller writes the punctuation and keys (raw); values are written as
// serialize writes them. Growing wipes the buffer left behind, and so does destruction: the
// text may hold secrets until it is taken.
class TextWriter {
public:
    explicit TextWriter(std::size_t expectedSize = 0);
    // Real numbers written by value() in boost::json::serialize's forms, for texts other devices
    // or older versions compare with what it wrote.
    enum class Numbers { shortest, boost };
    TextWriter(std::size_t expectedSize, Numbers numbers);
    // The same in `buffer`'s memory, its content dropped: a caller writing one large text after
    // another keeps one buffer rather than faulting in new memory each time.
    TextWriter(std::string buffer, std::size_t expectedSize);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Written as they are: no escape.
    void operator+=(char c) { *room(1) = c; ++m_size; }
    void operator+=(std::string_view text) { append(text.data(), text.size()); }
    void append(const char* from, std::size_t count)
    {
        if (count > 0) std::memcpy(room(count), from, count);
        m_size += count;
    }

    void string(std::string_view text);
    void integer(std::int64_t number);
    void value(const boost::json::value& value);
    void value(const boost::json::object& object);
    // As boost::json::serialize writes it (its number forms).
    void valueAsBoost(const boost::json::value& value);

    std::size_t size() const { return m_size; }
    // Starts again in the same buffer (wiped when the writer goes).
    void clear() { m_size = 0; }
    // What was written so far, valid until the next write.
    std::string_view text() const { return {m_text.data(), m_size}; }
    std::string take() &&;

private:
    // Each character is a store, not a call into std::string, for texts of megabytes in values
    // of a few bytes each.
    char* room(std::size_t count)
    {
        if (m_size + count > m_text.size()) return grow(count);
        return m_text.data() + m_size;
    }
    char* grow(std::size_t count);

    std::string m_text;
    std::size_t m_size = 0;
    Numbers m_numbers = Numbers::shortest;
};

// The size of what the same calls on a TextWriter write: a large text is counted first, then
// written into a buffer of its size.
class TextSize {
public:
    void operator+=(char) { ++m_size; }
    void operator+=(std::string_view text) { m_size += text.size(); }
    void append(const char*, std::size_t count) { m_size += count; }

    void string(std::string_view text);
    void integer(std::int64_t number);
    void valueAsBoost(const boost::json::value& value);

    std::size_t size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Vectors of (text, value) pairs and maps with text keys.
template <class T>
struct IsKeyed : std::false_type {};
template <class T, class A>
struct IsKeyed<std::vector<std::pair<std::string, T>, A>> : std::true_type {};
template <class T, class C, class A>
struct IsKeyed<std::map<std::string, T, C, A>> : std::true_type {};

}  // namespace detail

// The JSON form of a value: texts, booleans, numbers, DateTime (its ISO 8601 text), an empty
// optional (null), vectors (arrays), vectors of (text, value) pairs and std::map with text keys
// (objects, in their order), boost::json values, and any type with a toJson() member.
template <class T>
boost::json::value toValue(const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return boost::json::value(value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return boost::json::value(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return boost::json::value(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return boost::json::value(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        const std::string_view text = value;
        return boost::json::value(boost::json::string_view(text.data(), text.size()));
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return boost::json::value(value.toIso8601String());
    } else if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_null_pointer_v<T>) {
        return boost::json::value(nullptr);
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? toValue(*value) : boost::json::value(nullptr);
    } else if constexpr (std::is_same_v<T, boost::json::value> ||
                         std::is_same_v<T, boost::json::object> ||
                         std::is_same_v<T, boost::json::array>) {
        return boost::json::value(value);
    } else if constexpr (detail::IsKeyed<T>::value) {
        boost::json::object object;
        object.reserve(value.size());
        for (const auto& [key, item] : value) {
            object[key] = toValue(item);
        }
        return boost::json::value(std::move(object));
    } else if constexpr (detail::IsVector<T>::value) {
        boost::json::array array;
        array.reserve(value.size());
        for (const auto& item : value) {
            array.push_back(toValue(item));
        }
        return boost::json::value(std::move(array));
    } else if constexpr (requires { value.toJson(); }) {
        return boost::json::value(value.toJson());
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this type");
    }
}

}  // namespace tessaly::json
