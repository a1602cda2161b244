#pragma once

#include <cstddef>

namespace tessaly::content_rules {

// The stored elements (live, trashed, history entries) that the professional appliers of this
// thread have looked at since it started: what applying events costs, for whoever watches it
// grow.
std::size_t& elementsExamined();

}  // namespace tessaly::content_rules
