#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "state/engine/cascade_state_notifier.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// An observable value of the derived-state engine: either a root, set by the logic, or a value
// computed from other cascade values, recomputed by the registry whenever one of them changes.
// A derived value is computed during its construction, so its initial value is never seen; it is
// never set by hand. Compute functions are synchronous, read other values and set no root.
template <class T>
class CascadeValueNotifier : public ValueNotifier<T> {
public:
    using Compute = std::function<T()>;

    // `dependencies` are cascade indices (cascadeIdx() of each dependency, which constructs it
    // first). Without `compute` and dependencies this is a root.
    CascadeValueNotifier(Compute compute, std::vector<int> dependencies, T initialValue,
                         CascadeStateNotifier& registry = cascadeStateNotifier())
        : ValueNotifier<T>(std::move(initialValue)), m_compute(std::move(compute))
    {
        m_cascadeIdx =
            registry.addCascadeNotifier(*this, [this] { recompute(); }, std::move(dependencies));
    }

    // A root.
    explicit CascadeValueNotifier(T initialValue,
                                  CascadeStateNotifier& registry = cascadeStateNotifier())
        : CascadeValueNotifier(Compute{}, {}, std::move(initialValue), registry)
    {
    }

    int cascadeIdx() const noexcept { return m_cascadeIdx; }

private:
    void recompute()
    {
        if (m_compute) this->setValue(m_compute());
    }

    Compute m_compute;
    int m_cascadeIdx = -1;
};

}  // namespace tessaly
