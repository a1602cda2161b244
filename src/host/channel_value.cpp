#include "host/channel_value.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tessaly {

ChannelMap::ChannelMap(std::initializer_list<Entry> entries)
{
    for (const auto& [key, value] : entries) set(key, value);
}

const ChannelValue* ChannelMap::find(const ChannelValue& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

const ChannelValue* ChannelMap::find(std::string_view key) const
{
    for (const auto& entry : m_entries) {
        const auto* text = entry.first.getIf<std::string>();
        if (text && *text == key) return &entry.second;
    }
    return nullptr;
}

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

ChannelValue& ChannelMap::operator[](std::string_view key)
{
    for (auto& entry : m_entries) {
        const auto* text = entry.first.getIf<std::string>();
        if (text && *text == key) return entry.second;
    }
    m_entries.emplace_back(ChannelValue(key), ChannelValue());
    return m_entries.back().second;
}

bool operator==(const ChannelMap& a, const ChannelMap& b)
{
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&b](const ChannelMap::Entry& entry) {
        const ChannelValue* other = b.find(entry.first);
        return other && *other == entry.second;
    });
}

namespace {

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
                out = std::to_string(v) + "L";
            } else if constexpr (std::is_same_v<T, double>) {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", v);
                out = text;
            } else if constexpr (std::is_same_v<T, std::string>) {
                out = quoted(v);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                out = "bytes[";
                for (std::size_t i = 0; i < v.size(); ++i) {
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
