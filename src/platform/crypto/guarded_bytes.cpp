#include "platform/crypto/guarded_bytes.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include <sodium.h>

namespace tessaly {

namespace {

// The allocator needs the page size that sodium_init records; calling it again is harmless.
void ensureSodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

GuardedBytes::GuardedBytes(std::size_t size) : m_size(size)
{
    ensureSodiumReady();
    // sodium_malloc(0) is valid but the guard pages still cost; one byte keeps data() non-null.
    m_data = static_cast<std::uint8_t*>(sodium_malloc(size == 0 ? 1 : size));
    if (m_data == nullptr) throw std::bad_alloc();
    sodium_memzero(m_data, size == 0 ? 1 : size);
}

GuardedBytes::GuardedBytes(std::span<const std::uint8_t> bytes) : GuardedBytes(bytes.size())
{
    if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
}

GuardedBytes::~GuardedBytes()
{
    release();
}

GuardedBytes::GuardedBytes(GuardedBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

GuardedBytes& GuardedBytes::operator=(GuardedBytes&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

std::span<const std::uint8_t> GuardedBytes::bytes(std::size_t offset, std::size_t count) const
{
    if (offset > m_size || count > m_size - offset) throw std::out_of_range("GuardedBytes range");
    return {m_data + offset, count};
}

void GuardedBytes::makeReadOnly()
{
    if (m_data != nullptr) sodium_mprotect_readonly(m_data);
}

void GuardedBytes::release() noexcept
{
    // sodium_free wipes the bytes (and lifts a read-only protection first).
    if (m_data != nullptr) sodium_free(m_data);
    m_data = nullptr;
    m_size = 0;
}

}  // namespace tessaly
