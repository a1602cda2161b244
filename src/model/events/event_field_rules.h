/*
 * Supplies interchangeable rule types that turn one event field between its C++ value and JSON.
 * Each rule offers the same four static functions: read takes the value from an object by key,
 * write builds a JSON value, writeText appends JSON text straight to a writer, and text feeds the
 * debug output. write and writeText express the same value along two paths, so a change to one
 * needs the matching change in the other. The rules hold no state, and a derived rule replaces a
 * function by hiding it.
 */
#pragma once

// How each rule of event_table.h reads, writes and shows a field. Internal to the events
// library: only the family .cpp files include it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "core/date_time.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "model/elements/debug_text.h"
#include "model/elements/totp_url_descriptor.h"

namespace tessaly::detail::event_rules {

using boost::json::object;

// "[a,b,...]", each item by `writeItem`.
template <class T, class WriteItem>
void writeArray(json::TextWriter& out, const std::vector<T>& items, WriteItem writeItem)
{
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The comma precedes each item but the first, so no items give "[]" and two give "[a,b]".
        if (i > 0) out += ',';
        writeItem(items[i]);
    }
    out += ']';
}

struct Text {
    static std::string read(const object& in, std::string_view key)
    {
        return json::read<json::Text>(in, key);
    }
    static boost::json::value write(const std::string& value) { return json::toValue(value); }
    static void writeText(json::TextWriter& out, const std::string& value) { out.string(value); }
    static void text(DebugText& out, std::string_view key, const std::string& value)
    {
        out.field(key, value);
    }
};

// Secret fields read and write like their plain rule and never show in a text.
template <class Rule>
struct Secret : Rule {
    // Hides Rule::text for whatever value type the rule has. The hiding works by static lookup, so
    // the field has to be declared with the Secret form; a call through the plain rule would show
    // it.
    template <class T>
    static void text(DebugText&, std::string_view, const T&)
    {
    }
};

using SecretText = Secret<Text>;

struct OptionalText {
    static std::optional<std::string> read(const object& in, std::string_view key)
    {
        return json::readOptional<json::Text>(in, key);
    }
    static boost::json::value write(const std::optional<std::string>& value)
    {
        return json::toValue(value);
    }
    static void writeText(json::TextWriter& out, const std::optional<std::string>& value)
    {
        // null is appended as a bare word and a present string through string(), so an absent
        // value differs from the text "null".
        if (value) {
            out.string(*value);
        } else {
            out += "null";
        }
    }
    static void text(DebugText& out, std::string_view key, const std::optional<std::string>& value)
    {
        out.field(key, value);
    }
};

using SecretOptionalText = Secret<OptionalText>;

struct Date {
    static DateTime read(const object& in, std::string_view key)
    {
        return json::read<json::Date>(in, key);
    }
    static boost::json::value write(const DateTime& value) { return json::toValue(value); }
    static void writeText(json::TextWriter& out, const DateTime& value)
    {
        out.string(value.toIso8601String());
    }
    static void text(DebugText& out, std::string_view key, const DateTime& value)
    {
        out.field(key, value);
    }
};

// Element deletions written before the trash existed carry no date.
struct DeletedAt : Date {
    static DateTime read(const object& in, std::string_view key)
    {
        // The fallback is one fixed UTC instant, not the current time, so reading the same record
        // twice gives equal dates.
        return json::readOr<json::Date>(in, key, DateTime::utc(2026, 8, 1));
    }
};

struct Index {
    static std::int64_t read(const object& in, std::string_view key)
    {
        return json::read<json::TruncatedInteger>(in, key);
    }
    static boost::json::value write(std::int64_t value) { return json::toValue(value); }
    static void writeText(json::TextWriter& out, std::int64_t value) { out.integer(value); }
    static void text(DebugText& out, std::string_view key, std::int64_t value)
    {
        out.field(key, value);
    }
};

struct Texts {
    static std::vector<std::string> read(const object& in, std::string_view key)
    {
        return json::read<json::ListOf<json::Text>>(in, key);
    }
    static boost::json::value write(const std::vector<std::string>& value)
    {
        return json::toValue(value);
    }
    static void writeText(json::TextWriter& out, const std::vector<std::string>& value)
    {
        writeArray(out, value, [&](const std::string& item) { out.string(item); });
    }
    static void text(DebugText& out, std::string_view key, const std::vector<std::string>& value)
    {
        out.field(key, value);
    }
};

// A copy in the default memory: an event outlives the tree it was read from, which may live in
// memory of its own (the vault content's reader).
inline object ownCopy(const object& value)
{
    // Names the default resource explicitly, because copying a Boost.JSON object without a storage
    // argument keeps the source's memory resource. The copy is deep, nested values included.
    return object(value, boost::json::storage_ptr());
}

struct Objects {
    static std::vector<object> read(const object& in, std::string_view key)
    {
        std::vector<object> items;
        for (const object& item : json::read<json::ListOf<json::Object>>(in, key)) {
            // Copies each item while the source tree is still there; order and duplicates are
            // kept.
            items.push_back(ownCopy(item));
        }
        return items;
    }
    static boost::json::value write(const std::vector<object>& value)
    {
        return json::toValue(value);
    }
    static void writeText(json::TextWriter& out, const std::vector<object>& value)
    {
        writeArray(out, value, [&](const object& item) { out.value(item); });
    }
    static void text(DebugText& out, std::string_view key, const std::vector<object>& value)
    {
        out.field(key, value);
    }
};

// A one-time-password descriptor holds a secret: it never shows in a text.
struct Totp {
    static std::optional<TotpUrlDescriptor> read(const object& in, std::string_view key)
    {
        // Runs the converter on the nested object, so its checks apply here too: a "d" of 11 is
        // refused. No ownCopy is needed, as the descriptor holds std::string and integers, not
        // JSON values.
        return json::readOptional<json::Using<&TotpDescriptorConverter::fromJson>>(in, key);
    }
    static boost::json::value write(const std::optional<TotpUrlDescriptor>& value)
    {
        // An absent descriptor becomes null, whereas an absent parameter inside a present one is
        // left out by toJson.
        if (!value) {
            return nullptr;
        }
        return TotpDescriptorConverter::toJson(*value);
    }
    static void writeText(json::TextWriter& out, const std::optional<TotpUrlDescriptor>& value)
    {
        // Builds the tree form first and prints that, so both outputs come from the same code.
        out.value(write(value));
    }
    static void text(DebugText&, std::string_view, const std::optional<TotpUrlDescriptor>&) {}
};

// An unread event's object: its values may hold anything, so a text shows its keys alone.
struct Content {
    // Borrows the object by reference, so a Keys must not outlive it; text uses one only as a
    // temporary within the call.
    struct Keys {
        const object& content;
        std::string toString() const;
    };

    static object read(const object& in, std::string_view key)
    {
        return ownCopy(json::read<json::Object>(in, key));
    }
    // Returned as it was read, so the content of an unread event is written back unaltered.
    static boost::json::value write(const object& value) { return value; }
    static void writeText(json::TextWriter& out, const object& value) { out.value(value); }
    static void text(DebugText& out, std::string_view key, const object& value)
    {
        out.field(key, Keys{value});
    }
};

}  // namespace tessaly::detail::event_rules
