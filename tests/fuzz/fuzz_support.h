#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

// What every fuzz target shares: the input as text or bytes, and the one way to report a broken
// promise (an abort the fuzzer records with the input).
namespace tessaly::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size)
{
    return {data, size};
}

[[noreturn]] inline void broken(const char* promise)
{
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}

inline void require(bool holds, const char* promise)
{
    if (!holds) broken(promise);
}

namespace detail {

template <class Result, class Read>
std::optional<Result> attempt(Read& read)
{
    return read();
}

template <class Result, class Read, class Refusal, class... Refusals>
std::optional<Result> attempt(Read& read)
{
    try {
        return attempt<Result, Read, Refusals...>(read);
    } catch (const Refusal&) {
        return std::nullopt;
    }
}

}  // namespace detail

// What `read` gives, or nothing when it refuses its input with one of the `Refusals`; any other
// exception escapes, and the fuzzer records it as a crash.
template <class... Refusals, class Read>
auto attempt(Read read)
{
    return detail::attempt<decltype(read()), Read, Refusals...>(read);
}

}  // namespace tessaly::fuzz
