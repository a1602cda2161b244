#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessaly {

// A set of identifiers that keeps them in the order they were first added; lookups take O(1).
// Two sets are equal when they hold the same identifiers in the same order.
class OrderedIdSet {
public:
    OrderedIdSet() = default;
    // A repeated identifier keeps its first place.
    explicit OrderedIdSet(const std::vector<std::string>& ids);
    OrderedIdSet(std::initializer_list<std::string> ids)
        : OrderedIdSet(std::vector<std::string>(ids))
    {
    }

    bool contains(std::string_view id) const;
    // False when it was already there.
    bool insert(const std::string& id);
    // False when it was not there; the others keep their order.
    bool erase(std::string_view id);

    const std::vector<std::string>& items() const noexcept { return m_items; }
    std::size_t size() const noexcept { return m_items.size(); }
    bool empty() const noexcept { return m_items.empty(); }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }

    friend bool operator==(const OrderedIdSet& a, const OrderedIdSet& b)
    {
        return a.m_items == b.m_items;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::vector<std::string> m_items;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_index;
};

}  // namespace tessaly
