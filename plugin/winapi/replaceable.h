#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace tessaly::winapi {

// A process-wide service of a stand-in that tests replace for a scope: the installed object, or
// else what the default factory gives (a shared instance, or a fresh one read from settings).
template <typename T>
class Replaceable {
public:
    using Factory = std::shared_ptr<T> (*)();

    explicit Replaceable(Factory makeDefault) : m_makeDefault(makeDefault) {}

    std::shared_ptr<T> Get()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_installed) return m_installed;
        }
        return m_makeDefault();
    }

    // Installs the object (null: the default again) and returns the one it replaces.
    std::shared_ptr<T> Exchange(std::shared_ptr<T> object)
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_installed, std::move(object));
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<T> m_installed;
    Factory m_makeDefault;
};

// Installs an object in a Replaceable until the scope ends.
template <typename T, Replaceable<T>& (*Slot)()>
class ScopedReplacement {
public:
    explicit ScopedReplacement(std::shared_ptr<T> object) : m_previous(Slot().Exchange(std::move(object))) {}
    ~ScopedReplacement() { Slot().Exchange(std::move(m_previous)); }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

private:
    std::shared_ptr<T> m_previous;
};

}  // namespace tessaly::winapi
