/*
 * Implements the insertion-ordered map of channel values, its hashing and equality, and a readable
 * text form. The map is a plain vector searched linearly, and its methods keep one entry per equal
 * key. Only fromEntries hashes, building a temporary index to remove duplicates from long inputs.
 * Hashing, comparing and printing recurse through nested lists and maps.
 */
#include "host/channel_value.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace tessaly {

namespace {

// Depends on the order of its arguments, so list items hashed one after the other are sensitive to
// position.
std::size_t mix(std::size_t seed, std::size_t hash)
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Equal floating-point numbers hash alike (0.0 and -0.0 too); NaN equals nothing anyway.
template <typename Number>
std::size_t hashNumber(Number value)
{
    if constexpr (std::is_floating_point_v<Number>) {
        if (value == 0) return 0;
    }
    return std::hash<Number>{}(value);
}

// Consistent with operator==: map entries are summed, so their order does not count.
std::size_t hashValue(const ChannelValue& value)
{
    // The kind seeds the hash, because values of different kinds are unequal: an int32 1 and an
    // int64 1 are two distinct keys.
    const std::size_t kind = value.index();
    return mix(kind, std::visit(
        [](const auto& v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_arithmetic_v<T>) {
                return hashNumber(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return std::hash<std::string>{}(v);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return std::hash<std::string_view>{}(
                    std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else if constexpr (std::is_same_v<T, ChannelMap>) {
                std::size_t sum = v.size();
                // Each key is mixed with its own value before summing, so swapping values between
                // keys changes the hash while reordering entries does not.
                for (const auto& [key, item] : v) sum += mix(hashValue(key), hashValue(item));
                return sum;
            } else {
                std::size_t seed = v.size();
                for (const auto& item : v) {
                    if constexpr (std::is_same_v<T, ChannelList>) {
                        seed = mix(seed, hashValue(item));
                    } else {
                        seed = mix(seed, hashNumber(item));
                    }
                }
                return seed;
            }
        },
        value.variant()));
}

}  // namespace

ChannelMap::ChannelMap(std::initializer_list<Entry> entries)
    : ChannelMap(fromEntries(std::vector<Entry>(entries)))
{
}

// Works in two passes: first find where each key first occurs, then move the entries out. Example:
// (a,1), (a,2), (b,3) gives firstOf 0, 0, 2; b lands at place 1, and the result is a:2, b:3. A NaN
// key equals nothing, so each one stays a separate entry, as with set().
ChannelMap ChannelMap::fromEntries(std::vector<Entry> entries)
{
    // Where each key first appears, found through a hash index over the keys in place.
    struct KeyHash {
        std::size_t operator()(const ChannelValue* key) const { return hashValue(*key); }
    };
    struct KeyEqual {
        bool operator()(const ChannelValue* a, const ChannelValue* b) const { return *a == *b; }
    };
    std::vector<std::size_t> firstOf(entries.size());
    {
        // The index points at keys inside `entries`, so it must be finished before the second loop
        // moves them away. The inner scope ends its life first.
        std::unordered_map<const ChannelValue*, std::size_t, KeyHash, KeyEqual> first;
        first.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            firstOf[i] = first.try_emplace(&entries[i].first, i).first->second;
    }
    ChannelMap map;
    // Place in the new map for an index of a first occurrence; the two differ once a duplicate has
    // been skipped. Slots of repeated keys are not read.
    std::vector<std::size_t> placeOf(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (firstOf[i] == i) {
            placeOf[i] = map.m_entries.size();
            map.m_entries.push_back(std::move(entries[i]));
        } else {
            map.m_entries[placeOf[firstOf[i]]].second = std::move(entries[i].second);
        }
    }
    return map;
}

// Linear search. The pointer goes into the entry vector, so appending an entry may invalidate it.
const ChannelValue* ChannelMap::find(const ChannelValue& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

// Matches string keys only, without building a ChannelValue for the search; a Bytes key with the
// same content does not match.
const ChannelValue* ChannelMap::find(std::string_view key) const
{
    for (const auto& entry : m_entries) {
        const auto* text = entry.first.getIf<std::string>();
        if (text && *text == key) return &entry.second;
    }
    return nullptr;
}

// A replaced entry keeps its old key and position, so the written order does not change.
void ChannelMap::set(ChannelValue key, ChannelValue value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

// The reference holds until the next entry is appended, which may move the vector's storage.
ChannelValue& ChannelMap::operator[](std::string_view key)
{
    for (auto& entry : m_entries) {
        const auto* text = entry.first.getIf<std::string>();
        if (text && *text == key) return entry.second;
    }
    m_entries.emplace_back(ChannelValue(key), ChannelValue());
    return m_entries.back().second;
}

// One direction is enough: keys are unique within a map, so with equal sizes, finding each entry
// of a in b leaves none over in b. A map holding NaN is not equal even to itself.
bool operator==(const ChannelMap& a, const ChannelMap& b)
{
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&b](const ChannelMap::Entry& entry) {
        const ChannelValue* other = b.find(entry.first);
        return other && *other == entry.second;
    });
}

namespace {

// Serves typed number lists and ChannelList alike. Numbers in typed lists are written bare, so an
// int64 there carries no "L".
template <typename List>
void appendList(std::string& out, const List& list)
{
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        if constexpr (std::is_same_v<typename List::value_type, ChannelValue>)
            out += toDebugString(list[i]);
        else
            out += std::to_string(list[i]);
    }
    out += ']';
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Quotes and backslashes are escaped so that the end of the text stays unambiguous.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace

std::string toDebugString(const ChannelValue& value)
{
    std::string out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out = "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out = v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                out = std::to_string(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // The suffix tells an int64 from an int32 of the same value, which would not
                // compare equal.
                out = std::to_string(v) + "L";
            } else if constexpr (std::is_same_v<T, double>) {
                char text[32];
                // 17 significant digits tell any two different doubles apart; the longest result,
                // 24 characters, fits the buffer.
                std::snprintf(text, sizeof text, "%.17g", v);
                out = text;
            } else if constexpr (std::is_same_v<T, std::string>) {
                out = quoted(v);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                out = "bytes[";
                for (std::size_t i = 0; i < v.size(); ++i) {
                    // Room for a blank, two digits and the terminator.
                    char hex[4];
                    std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : " %02x", v[i]);
                    out += hex;
                }
                out += ']';
            } else if constexpr (std::is_same_v<T, ChannelMap>) {
                out = "{";
                bool first = true;
                for (const auto& [key, item] : v) {
                    if (!first) out += ", ";
                    first = false;
                    out += toDebugString(key) + ": " + toDebugString(item);
                }
                out += '}';
            } else {
                appendList(out, v);
            }
        },
        value.variant());
    return out;
}

void PrintTo(const ChannelValue& value, std::ostream* out)
{
    *out << toDebugString(value);
}

}  // namespace tessaly
