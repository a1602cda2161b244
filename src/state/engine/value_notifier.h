#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "state/engine/listenable.h"

namespace tessaly {

namespace detail {

// Whether two values of T can be compared; containers only when their elements can (the standard
// containers declare operator== whatever their elements).
template <class T>
struct ValueEquality {
    static constexpr bool comparable = std::equality_comparable<T>;
};
template <class T, class A>
struct ValueEquality<std::vector<T, A>> {
    static constexpr bool comparable = ValueEquality<T>::comparable;
};
template <class T>
struct ValueEquality<std::optional<T>> {
    static constexpr bool comparable = ValueEquality<T>::comparable;
};
template <class K, class V, class C, class A>
struct ValueEquality<std::map<K, V, C, A>> {
    static constexpr bool comparable = ValueEquality<K>::comparable && ValueEquality<V>::comparable;
};
template <class A, class B>
struct ValueEquality<std::pair<A, B>> {
    static constexpr bool comparable = ValueEquality<A>::comparable && ValueEquality<B>::comparable;
};
template <class... Ts>
struct ValueEquality<std::variant<Ts...>> {
    static constexpr bool comparable = (ValueEquality<Ts>::comparable && ...);
};

}  // namespace detail

// Values of a type without equality are never equal: every new value is a change.
template <class T>
bool observableValuesEqual(const T& a, const T& b)
{
    if constexpr (detail::ValueEquality<T>::comparable) {
        return a == b;
    } else {
        return false;
    }
}

// An observable value: setting a value that differs from the current one (by ==; every value of
// a type without == differs) stores it and calls the listeners. Shared pointers compare by
// identity, so publishing a newly built object always notifies. A reference from value() is only
// good until the next setValue.
template <class T>
class ValueNotifier : public Listenable {
public:
    using ValueType = T;

    explicit ValueNotifier(T value) : m_value(std::move(value)) {}

    const T& value() const noexcept { return m_value; }

    void setValue(T newValue)
    {
        if (observableValuesEqual(m_value, newValue)) return;
        m_value = std::move(newValue);
        notifyListeners();
    }

private:
    T m_value;
};

}  // namespace tessaly
