#pragma once

// The element rules that both professional contents apply: identifiers match as plain text,
// an element keeps its place when edited, a deletion and a restore move the first match
// between a live list and its trash. Internal to the appliers.
//
// The lists are indexed by identifier while a run of events lasts, so that each event costs time
// in proportion to the elements it names: an import of n elements applies n creations, and a
// search of the whole list for each would cost n times n. A removed element leaves a hole that
// the end of the run closes, keeping the order of the others.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "core/date_time.h"
#include "model/elements/password_history_entry.h"
#include "model/perso/slot_list.h"
#include "model/pro/applier_work.h"

namespace tessaly::content_rules {

// One list of a content seen through its identifiers (`key`) for the length of a run. Nothing
// else may change the list meanwhile.
template <class Element, std::string Element::*key = &Element::id>
class IndexedList {
public:
    explicit IndexedList(std::vector<Element>& list) : m_list(list) {}
    ~IndexedList() { closeHoles(); }
    IndexedList(const IndexedList&) = delete;
    IndexedList& operator=(const IndexedList&) = delete;

    bool holds(const std::string& id) { return index().contains(id); }

    // The first element with the identifier, or null; valid until the next append.
    Element* first(const std::string& id)
    {
        const auto found = index().find(id);
        if (found == index().end()) {
            return nullptr;
        }
        ++elementsExamined();
        return &m_list[found->second.front()];
    }

    // Calls `change` on every element with the identifier, where it stands.
    template <class Change>
    void forEach(const std::string& id, Change&& change)
    {
        const auto found = index().find(id);
        if (found == index().end()) {
            return;
        }
        const detail::KeySlots& matches = found->second;
        elementsExamined() += matches.size();
        for (std::size_t i = 0; i < matches.size(); ++i) {
            change(m_list[matches[i]]);
        }
    }

    void append(Element element)
    {
        const std::size_t position = m_list.size();
        if (m_index) {
            (*m_index)[element.*key].push_back(position);
        }
        if (!m_removed.empty()) {
            m_removed.push_back(false);
        }
        m_list.push_back(std::move(element));
    }

    void removeAll(const std::string& id)
    {
        const auto found = index().find(id);
        if (found == index().end()) {
            return;
        }
        if (m_removed.empty()) {
            m_removed.resize(m_list.size(), false);
        }
        const detail::KeySlots& matches = found->second;
        elementsExamined() += matches.size();
        for (std::size_t i = 0; i < matches.size(); ++i) {
            m_removed[matches[i]] = true;
        }
        m_holes += matches.size();
        index().erase(found);
    }

    // The element at `position` (below positions()), unless removed.
    const Element* at(std::size_t position) const
    {
        return m_removed.empty() || !m_removed[position] ? &m_list[position] : nullptr;
    }
    std::size_t positions() const { return m_list.size(); }

private:
    using Index = boost::unordered_flat_map<std::string, detail::KeySlots, detail::TextHash, std::equal_to<>>;

    Index& index()
    {
        if (!m_index) {
            m_index.emplace();
            m_index->reserve(m_list.size());
            elementsExamined() += m_list.size();
            // Nothing was removed yet: a removal needs the index.
            for (std::size_t i = 0; i < m_list.size(); ++i) {
                (*m_index)[m_list[i].*key].push_back(i);
            }
        }
        return *m_index;
    }

    void closeHoles() noexcept
    {
        if (m_holes == 0) {
            return;
        }
        elementsExamined() += m_list.size();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            if (m_removed[i]) {
                continue;
            }
            if (kept != i) {
                m_list[kept] = std::move(m_list[i]);
            }
            ++kept;
        }
        m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(kept), m_list.end());
    }

    std::vector<Element>& m_list;
    std::optional<Index> m_index;
    // Empty until the first removal.
    std::vector<bool> m_removed;
    std::size_t m_holes = 0;
};

// The password history, by account for the removals and by whole entry for the question whether
// an entry is recorded already.
class HistoryList {
public:
    explicit HistoryList(std::vector<PasswordHistoryEntry>& list) : m_byAccount(list) {}

    void append(PasswordHistoryEntry entry)
    {
        if (m_byEntry) {
            (*m_byEntry)[entry.hashCode()].push_back(m_byAccount.positions());
        }
        m_byAccount.append(std::move(entry));
    }

    bool records(const PasswordHistoryEntry& entry)
    {
        if (!m_byEntry) {
            m_byEntry.emplace();
            m_byEntry->reserve(m_byAccount.positions());
            elementsExamined() += m_byAccount.positions();
            for (std::size_t i = 0; i < m_byAccount.positions(); ++i) {
                if (const PasswordHistoryEntry* held = m_byAccount.at(i)) {
                    (*m_byEntry)[held->hashCode()].push_back(i);
                }
            }
        }
        const auto found = m_byEntry->find(entry.hashCode());
        if (found == m_byEntry->end()) {
            return false;
        }
        // Positions of removed entries stay listed here; they are passed over.
        const detail::KeySlots& matches = found->second;
        elementsExamined() += matches.size();
        for (std::size_t i = 0; i < matches.size(); ++i) {
            const PasswordHistoryEntry* held = m_byAccount.at(matches[i]);
            if (held && *held == entry) {
                return true;
            }
        }
        return false;
    }

    void removeAccount(const std::string& id) { m_byAccount.removeAll(id); }

private:
    IndexedList<PasswordHistoryEntry, &PasswordHistoryEntry::elementID> m_byAccount;
    std::optional<boost::unordered_flat_map<std::size_t, detail::KeySlots>> m_byEntry;
};

// Appends `element` unless the list already holds its identifier; true when appended.
template <class Element>
bool create(IndexedList<Element>& list, Element element)
{
    if (list.holds(element.id)) {
        return false;
    }
    list.append(std::move(element));
    return true;
}

// The first live element with the identifier goes to the end of the trash; every other live
// copy and every older trash entry of it goes away.
template <class Live, class Trashed>
void moveToTrash(IndexedList<Live>& live, IndexedList<Trashed>& trash, const std::string& id, const DateTime& deletedAt)
{
    const Live* first = live.first(id);
    if (first == nullptr) {
        return;
    }
    Trashed trashed = Trashed::fromLive(*first, deletedAt);
    live.removeAll(id);
    trash.removeAll(id);
    trash.append(std::move(trashed));
}

// The first trash entry with the identifier comes back at the end of the live list, in
// `newParentID`; every trash entry of it goes away. The live list is not searched first.
template <class Live, class Trashed>
void restore(IndexedList<Live>& live, IndexedList<Trashed>& trash, const std::string& id, std::string newParentID)
{
    const Trashed* first = trash.first(id);
    if (first == nullptr) {
        return;
    }
    Live restored = first->toLive();
    restored.parentID = std::move(newParentID);
    trash.removeAll(id);
    live.append(std::move(restored));
}

}  // namespace tessaly::content_rules
