#pragma once

#include <memory>
#include <vector>

namespace tessaly {

// A list of shared, read-only element views.
template <class T>
using ViewList = std::vector<std::shared_ptr<const T>>;

// A published list: the pointer's identity tells listeners whether the list changed.
template <class T>
using SharedViewList = std::shared_ptr<const ViewList<T>>;

}  // namespace tessaly
