#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Hash codes of value types, consistent with their equality. boost::json values already have a
// std::hash that matches their (key-order-insensitive) operator==.
namespace tessaly {

namespace detail {

template <class T>
std::size_t hashOne(const T& value);
template <class T>
std::size_t hashOne(const std::optional<T>& value);
template <class T, class A>
std::size_t hashOne(const std::vector<T, A>& values);

template <class T>
std::size_t hashOne(const std::optional<T>& value)
{
    return value ? hashOne(*value) * 31 + 1 : 0;
}

template <class T, class A>
std::size_t hashOne(const std::vector<T, A>& values)
{
    std::size_t seed = values.size();
    for (const auto& item : values) {
        seed ^= hashOne(item) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

template <class T>
std::size_t hashOne(const T& value)
{
    return std::hash<T>{}(value);
}

}  // namespace detail

// Mixes the hash of `value` into `seed`. Optionals and vectors hash by their content.
template <class T>
void hashCombine(std::size_t& seed, const T& value)
{
    seed ^= detail::hashOne(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The combined hash of several values, in order.
template <class... Ts>
std::size_t hashValues(const Ts&... values)
{
    std::size_t seed = 0;
    (hashCombine(seed, values), ...);
    return seed;
}

}  // namespace tessaly
