#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace tessaly {

// Room in `list` for `count` more elements, grown as push_back grows it, so that appending them
// next cannot fail: the one step that can is this one, before the list changes.
template <class T>
void reserveMore(std::vector<T>& list, std::size_t count)
{
    if (list.capacity() - list.size() >= count) return;
    list.reserve(std::max(list.size() + count, 2 * list.capacity()));
}

// Appends every element of `more` to `list`, or none when memory runs out.
template <class T>
void appendWhole(std::vector<T>& list, std::vector<T> more)
{
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
    reserveMore(list, more.size());
    list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace tessaly
