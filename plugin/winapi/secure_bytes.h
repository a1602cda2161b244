#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::winapi {

// Overwrites memory with zeros in a way the compiler cannot drop (OPENSSL_cleanse).
void WipeMemory(void* data, std::size_t size);

// An allocator that overwrites every block with zeros before it goes back to the heap, so a
// buffer of key material or plaintext leaves no copy behind, also when it grows.
template <typename T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* data, std::size_t count) noexcept
    {
        WipeMemory(data, count * sizeof(T));
        std::allocator<T>().deallocate(data, count);
    }

    template <typename U>
    friend bool operator==(const WipingAllocator&, const WipingAllocator<U>&) noexcept
    {
        return true;
    }
};

// Key material and plaintext bytes: wiped when released.
using SecureBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

// Overwrites the buffer's bytes with zeros and empties it (the WipeBuffer of the envelope code).
void WipeBuffer(SecureBytes& buffer);
void WipeBuffer(std::vector<std::uint8_t>& buffer);
// The same for a text that held a secret.
void WipeText(std::string& text);

}  // namespace tessaly::winapi

namespace tessaly::winapi {

// Wipes a text that holds a secret when the scope ends, however it ends.
class WipeTextOnExit {
public:
    explicit WipeTextOnExit(std::string& text) : m_text(text) {}
    ~WipeTextOnExit() { WipeText(m_text); }
    WipeTextOnExit(const WipeTextOnExit&) = delete;
    WipeTextOnExit& operator=(const WipeTextOnExit&) = delete;

private:
    std::string& m_text;
};

}  // namespace tessaly::winapi
