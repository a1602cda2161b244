/*
 * Carries a root's change to the values derived from it in a single upward pass.
 * addCascadeNotifier gives each value a level above its registered dependencies and hooks roots to
 * recomputeAllInOrder, which marks what it recomputes so that higher levels can tell whether they
 * are affected.
 */
#include "state/engine/cascade_state_notifier.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessaly {

int CascadeStateNotifier::addCascadeNotifier(Listenable& notifier, std::function<void()> recompute,
                                             std::vector<int> dependencies)
{
    int level = 0;
    if (!dependencies.empty()) {
        // Dependencies at levels 0 and 2 give level 3; if none is registered, the result is still
        // 1.
        int highest = 0;
        for (const int dependency : dependencies) {
            if (dependency >= 0 && dependency < m_nextIndex) {
                highest = std::max(highest, m_references[static_cast<std::size_t>(dependency)].level);
            }
        }
        level = highest + 1;
    }
    m_maxLevel = std::max(m_maxLevel, level);

    // The index is taken before the first computation, which may construct further values.
    const int index = m_nextIndex++;
    // Stored before the first computation, so a value registered inside it takes the next slot and
    // index and position stay equal. recompute is copied because it is called again below.
    m_references.push_back(CascadeValueReference{level, std::move(dependencies), recompute});
    m_levels[level].push_back(index);

    // A derived value needs no cascade listener: the pass that recomputes it goes on to its
    // dependants.
    if (level > 0) {
        recompute();
    } else {
        // Being first, this listener lets those added later to the root find the derived values
        // already recomputed.
        notifier.addListener([this, index] { recomputeAllInOrder(index); });
    }
    return index;
}

void CascadeStateNotifier::recomputeAllInOrder(int changedIndex)
{
    std::vector<bool> changed(static_cast<std::size_t>(m_nextIndex), false);
    if (changedIndex >= 0 && changedIndex < m_nextIndex) {
        changed[static_cast<std::size_t>(changedIndex)] = true;
    }
    const auto isChanged = [&changed](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < changed.size() &&
               changed[static_cast<std::size_t>(index)];
    };

    // Indices and bounds are read again at each step: a computation may register new values.
    for (int level = 0; level <= m_maxLevel; ++level) {
        const auto found = m_levels.find(level);
        if (found == m_levels.end()) continue;
        // The map keeps this vector in place while levels are added, but its elements may move
        // when it grows, hence positions instead of iterators.
        const std::vector<int>& indices = found->second;
        for (std::size_t position = 0; position < indices.size(); ++position) {
            const int index = indices[position];
            const CascadeValueReference& reference = m_references[static_cast<std::size_t>(index)];
            // With root 0, value 1 on {0} and value 2 on {0, 1}, level 1 recomputes 1 and level 2
            // then recomputes 2 once, reading the new 1. Roots have no dependencies and are passed
            // over.
            if (!std::any_of(reference.dependencies.begin(), reference.dependencies.end(),
                             isChanged)) {
                continue;
            }
            reference.recompute();
            // A value registered during this cascade lies beyond the flags' initial size.
            if (static_cast<std::size_t>(index) >= changed.size()) {
                changed.resize(static_cast<std::size_t>(index) + 1, false);
            }
            changed[static_cast<std::size_t>(index)] = true;
        }
    }
}

int CascadeStateNotifier::level(int index) const
{
    if (index < 0 || index >= m_nextIndex) {
        throw std::out_of_range("No cascade value with index " + std::to_string(index));
    }
    return m_references[static_cast<std::size_t>(index)].level;
}

CascadeStateNotifier& cascadeStateNotifier()
{
    static CascadeStateNotifier registry;
    return registry;
}

}  // namespace tessaly
