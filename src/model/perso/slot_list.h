#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "core/huge_pages.h"
#include "model/elements/element_id.h"

namespace tessaly::detail {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};

// The slots of one key in insertion order: nearly always one, kept without an allocation.
class KeySlots {
public:
    void push_back(std::size_t slot)
    {
        if (m_size++ == 0) {
            m_first = slot;
        } else {
            m_more.push_back(slot);
        }
    }
    std::size_t size() const noexcept { return m_size; }
    std::size_t front() const noexcept { return m_first; }
    std::size_t operator[](std::size_t i) const noexcept { return i == 0 ? m_first : m_more[i - 1]; }

private:
    std::size_t m_first = 0;
    std::size_t m_size = 0;
    std::vector<std::size_t> m_more;
};

// A list under construction in which every operation on the elements of one key costs time in
// proportion to those elements only: removed elements leave an empty slot behind and the list is
// compacted once, by take(). Elements keep the order of their insertion; several elements may
// share a key. Elements whose text key designates an element of a shared vault are also indexed
// by that shared vault (ElementIDX::parentSharedVaultID).
template <class T, class Key, const Key& (*keyOf)(const T&)>
class SlotList {
public:
    static constexpr bool kTextKeys = std::is_same_v<Key, std::string>;

    // Room for `count` elements: neither the index nor the list grows while they come.
    void reserve(std::size_t count)
    {
        m_byKey.reserve(count);
        m_slots.reserve(count);
    }

    void append(T value)
    {
        const std::size_t slot = m_slots.size();
        const Key& key = keyOf(value);
        m_byKey[key].push_back(slot);
        if constexpr (kTextKeys) {
            if (ElementIDX::isShared(key)) {
                m_byVault[ElementIDX::parentSharedVaultID(key)].push_back(slot);
            }
        }
        m_slots.emplace_back(std::move(value));
        ++m_live;
    }

    bool contains(const Key& key) const { return m_byKey.find(key) != m_byKey.end(); }

    // The first element with the key, or null.
    T* first(const Key& key)
    {
        const auto found = m_byKey.find(key);
        return found == m_byKey.end() ? nullptr : &*m_slots[found->second.front()];
    }

    // Calls `change` on every element with the key, in list order.
    template <class Change>
    void forEach(const Key& key, Change&& change)
    {
        const auto found = m_byKey.find(key);
        if (found == m_byKey.end()) {
            return;
        }
        const KeySlots& slots = found->second;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            change(*m_slots[slots[i]]);
        }
    }

    void removeAll(const Key& key)
    {
        const auto found = m_byKey.find(key);
        if (found == m_byKey.end()) {
            return;
        }
        const KeySlots& slots = found->second;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            m_slots[slots[i]].reset();
            --m_live;
        }
        m_byKey.erase(found);
    }

    // Calls `visit` on every element of the shared vault `vault`, in list order.
    template <class Visit>
    void forEachInVault(std::string_view vault, Visit&& visit) const
        requires kTextKeys
    {
        visitVault(vault, [&](const T& element) {
            visit(element);
            return false;
        });
    }

    // The first element of the shared vault `vault`, or null.
    const T* firstInVault(std::string_view vault) const
        requires kTextKeys
    {
        const T* first = nullptr;
        visitVault(vault, [&](const T& element) {
            first = &element;
            return true;
        });
        return first;
    }

    void removeAllInVault(std::string_view vault)
        requires kTextKeys
    {
        // All elements of one key belong to the same shared vault.
        visitVault(vault, [&](const T& element) {
            removeAll(Key(keyOf(element)));
            return false;
        });
        if (const auto found = m_byVault.find(vault); found != m_byVault.end()) {
            m_byVault.erase(found);
        }
    }

    // Hands the remaining elements in order to `consume` (as T&&); the list is left empty.
    template <class Consume>
    void drain(Consume&& consume)
    {
        for (std::optional<T>& slot : m_slots) {
            if (slot) {
                consume(std::move(*slot));
            }
        }
        m_slots.clear();
        m_byKey.clear();
        m_byVault.clear();
        m_live = 0;
    }

    // The remaining elements in order; the list is left empty.
    std::vector<T> take()
    {
        std::vector<T> elements;
        elements.reserve(m_live);
        drain([&elements](T&& element) { elements.push_back(std::move(element)); });
        return elements;
    }

    std::size_t size() const noexcept { return m_live; }

private:
    // Calls `visit` on the live elements of `vault` in list order until it returns true.
    template <class Visit>
    void visitVault(std::string_view vault, Visit&& visit) const
    {
        const auto found = m_byVault.find(vault);
        if (found == m_byVault.end()) {
            return;
        }
        for (const std::size_t slot : found->second) {
            if (m_slots[slot] && visit(*m_slots[slot])) {
                return;
            }
        }
    }

    // Open addressing: one lookup per event touches one array slot, not a chain of nodes spread
    // over the heap (at a hundred thousand elements the node lookups missed the cache).
    using KeyIndex =
        std::conditional_t<kTextKeys,
                           boost::unordered_flat_map<std::string, KeySlots, TextHash, std::equal_to<>>,
                           boost::unordered_flat_map<Key, KeySlots>>;

    // Tens of megabytes at a hundred thousand accounts, filled once per rebuild.
    std::vector<std::optional<T>, HugePageAllocator<std::optional<T>>> m_slots;
    std::size_t m_live = 0;
    KeyIndex m_byKey;
    std::unordered_map<std::string, std::vector<std::size_t>, TextHash, std::equal_to<>> m_byVault;
};

}  // namespace tessaly::detail
