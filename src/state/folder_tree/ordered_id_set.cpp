/*
 * Keeps identifiers unique and in insertion order: m_index answers membership, m_items holds the
 * order, and insert and erase change both together so that they agree.
 */
#include "state/folder_tree/ordered_id_set.h"

#include <algorithm>

namespace tessaly {

OrderedIdSet::OrderedIdSet(const std::vector<std::string>& ids)
{
    for (const std::string& id : ids) insert(id);
}

bool OrderedIdSet::contains(std::string_view id) const
{
    return m_index.find(id) != m_index.end();
}

bool OrderedIdSet::insert(const std::string& id)
{
    // A duplicate keeps its first position.
    if (!m_index.insert(id).second) return false;
    m_items.push_back(id);
    return true;
}

bool OrderedIdSet::erase(std::string_view id)
{
    const auto found = m_index.find(id);
    if (found == m_index.end()) return false;
    m_index.erase(found);
    m_items.erase(std::find(m_items.begin(), m_items.end(), id));
    return true;
}

}  // namespace tessaly
