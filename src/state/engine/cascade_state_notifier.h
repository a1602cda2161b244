#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "state/engine/listenable.h"

namespace tessaly {

// The registry of cascade values: numbers them in order of construction, gives each a dependency
// level (0 for a root, else one more than its highest registered dependency) and, each time a root
// publishes a new value, recomputes synchronously every value that depends on it, directly or not,
// lowest level first. Nothing is ever removed. The app has one, cascadeStateNotifier(); a test
// may build its own, declared before the values registered with it.
class CascadeStateNotifier {
public:
    CascadeStateNotifier() = default;
    CascadeStateNotifier(const CascadeStateNotifier&) = delete;
    CascadeStateNotifier& operator=(const CascadeStateNotifier&) = delete;

    // Registers a value and returns its index. A derived value (some dependencies) is recomputed
    // at once; a root gets, as its first listener, the cascade of its changes. Dependencies that
    // are not registered are ignored for the level.
    int addCascadeNotifier(Listenable& notifier, std::function<void()> recompute,
                           std::vector<int> dependencies);

    // One cascade from the root `changedIndex`: level by level, each value with a dependency that
    // is the root or was recomputed earlier in this cascade is recomputed once, and then counts as
    // changed even when its result equals its previous value.
    void recomputeAllInOrder(int changedIndex);

    int level(int index) const;
    int maxLevel() const noexcept { return m_maxLevel; }
    // Number of registered values (the next index).
    int size() const noexcept { return m_nextIndex; }

private:
    struct CascadeValueReference {
        int level;
        std::vector<int> dependencies;
        std::function<void()> recompute;
    };

    int m_nextIndex = 0;
    // By index; a deque keeps references stable while a recomputation registers new values.
    std::deque<CascadeValueReference> m_references;
    std::map<int, std::vector<int>> m_levels;
    int m_maxLevel = 0;
};

// The app's registry, created with the first cascade value.
CascadeStateNotifier& cascadeStateNotifier();

}  // namespace tessaly
