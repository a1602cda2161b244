#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaly {

// A map from texts to values that keeps its keys in the order they were first inserted; setting
// an existing key keeps its position. Lookups take O(1).
template <class T>
class InsertionOrderedMap {
public:
    using Entry = std::pair<std::string, T>;

    InsertionOrderedMap() = default;
    // A later entry with a key already seen replaces that key's value in place.
    explicit InsertionOrderedMap(std::vector<Entry> entries)
    {
        m_entries.reserve(entries.size());
        for (Entry& entry : entries) {
            insertOrAssign(std::move(entry.first), std::move(entry.second));
        }
    }

    void insertOrAssign(std::string key, T value)
    {
        const auto found = m_index.find(std::string_view(key));
        if (found != m_index.end()) {
            m_entries[found->second].second = std::move(value);
            return;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(std::move(key), std::move(value));
    }

    // Null when the key is absent.
    const T* find(std::string_view key) const
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries[found->second].second;
    }
    bool contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }

    std::size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    // The entries in insertion order.
    const std::vector<Entry>& entries() const noexcept { return m_entries; }
    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> m_index;
};

}  // namespace tessaly
