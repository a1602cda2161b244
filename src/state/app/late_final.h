#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessaly {

// A global set once during start-up was read before it was set, or set a second time: a
// programming fault.
class LateInitializationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A named value that can be set once and read only after that.
template <class T>
class LateFinal {
public:
    explicit LateFinal(std::string name) : m_name(std::move(name)) {}

    void set(T value)
    {
        if (m_value) {
            throw LateInitializationError("Field '" + m_name + "' has already been initialized.");
        }
        m_value.emplace(std::move(value));
    }

    const T& get() const
    {
        if (!m_value) {
            throw LateInitializationError("Field '" + m_name + "' has not been initialized.");
        }
        return *m_value;
    }

    bool isSet() const noexcept { return m_value.has_value(); }

    // Tests only.
    void resetForTesting() { m_value.reset(); }

private:
    std::string m_name;
    std::optional<T> m_value;
};

}  // namespace tessaly
