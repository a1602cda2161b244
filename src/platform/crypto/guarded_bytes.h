#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaly {

// Secret bytes in libsodium's guarded memory: page-aligned, surrounded by guard pages, kept out
// of swap and wiped when released. Every secret key handed to libsodium passes through one, for
// the duration of the single operation that uses it.
class GuardedBytes {
public:
    // `size` zero bytes; throws std::bad_alloc when guarded memory is exhausted.
    explicit GuardedBytes(std::size_t size);
    // A guarded copy of `bytes`; the caller keeps (and wipes) its own.
    explicit GuardedBytes(std::span<const std::uint8_t> bytes);
    ~GuardedBytes();

    GuardedBytes(GuardedBytes&& other) noexcept;
    GuardedBytes& operator=(GuardedBytes&& other) noexcept;
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    std::uint8_t* data() noexcept { return m_data; }
    const std::uint8_t* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    std::span<const std::uint8_t> bytes() const noexcept { return {m_data, m_size}; }
    // Bytes [offset, offset + count), which must lie inside.
    std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t count) const;

    // Once filled, a key is only read: a stray write then faults instead of corrupting it.
    void makeReadOnly();

private:
    void release() noexcept;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace tessaly
