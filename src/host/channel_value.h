#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base64.h"

namespace tessaly {

class ChannelValue;
using ChannelList = std::vector<ChannelValue>;

// The failure of reading a channel value as the wrong kind. libstdc++'s own text for a wrong
// std::get names the function; callers on the channel rely on the fixed text below.
class BadVariantAccess : public std::bad_variant_access {
public:
    const char* what() const noexcept override { return "bad variant access"; }
};

// A map of the standard codec. Keeps the order in which keys were first inserted (the order they
// are written in); equality ignores the order.
class ChannelMap {
public:
    using Entry = std::pair<ChannelValue, ChannelValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ChannelMap() = default;
    ChannelMap(std::initializer_list<Entry> entries);
    // The entries as set() one after the other would leave them (a repeated key keeps its first
    // place and takes its last value), in time linear in their number: for decoded messages.
    static ChannelMap fromEntries(std::vector<Entry> entries);

    // The value under the key, or nullptr when the key is absent.
    const ChannelValue* find(const ChannelValue& key) const;
    const ChannelValue* find(std::string_view key) const;
    const ChannelValue* find(const char* key) const { return find(std::string_view(key)); }
    const ChannelValue* find(const std::string& key) const { return find(std::string_view(key)); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Replaces the value of an existing key in place, else appends the entry.
    void set(ChannelValue key, ChannelValue value);
    // The value under the key, appending a null entry when it is absent.
    ChannelValue& operator[](std::string_view key);

    // Defined below ChannelValue: an entry's type is complete only there.
    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    friend bool operator==(const ChannelMap& a, const ChannelMap& b);

private:
    std::vector<Entry> m_entries;
};

using ChannelVariant =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, Bytes,
                 std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<double>,
                 ChannelList, ChannelMap, std::vector<float>>;

// One value of the standard message codec. A default value is null.
class ChannelValue : public ChannelVariant {
public:
    using ChannelVariant::ChannelVariant;
    using ChannelVariant::operator=;

    ChannelValue() = default;
    ChannelValue(const char* text) : ChannelVariant(std::string(text)) {}
    ChannelValue(std::string_view text) : ChannelVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(*this);
    }

    // The value as T; any other kind raises BadVariantAccess.
    template <typename T>
    const T& get() const
    {
        if (const T* value = std::get_if<T>(this)) return *value;
        throw BadVariantAccess();
    }

    template <typename T>
    const T* getIf() const
    {
        return std::get_if<T>(this);
    }

    const ChannelVariant& variant() const { return *this; }
};

inline bool operator==(const ChannelValue& a, const ChannelValue& b)
{
    return a.variant() == b.variant();
}

inline std::size_t ChannelMap::size() const { return m_entries.size(); }
inline bool ChannelMap::empty() const { return m_entries.empty(); }
inline ChannelMap::const_iterator ChannelMap::begin() const { return m_entries.begin(); }
inline ChannelMap::const_iterator ChannelMap::end() const { return m_entries.end(); }

// Readable form for test failures and logs (map entries in order, bytes as hexadecimal).
std::string toDebugString(const ChannelValue& value);
void PrintTo(const ChannelValue& value, std::ostream* out);

}  // namespace tessaly
