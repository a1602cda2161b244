// Shamir share texts as the organisation server hands them over from other users' devices, one a
// line: combined or refused with the secret-sharing error (or the Base64 reader's, for a
// character outside its alphabet). The input is also split as a secret, with random pieces drawn
// from it so that a run can be replayed, and any two of three shares rebuild it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format_exception.h"
#include "fuzz/fuzz_support.h"
#include "vaults/shamir/secret_sharing.h"

namespace {

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

// The secret without the NUL bytes it ends with, which a combination cannot tell from padding.
std::string withoutTrailingNuls(std::string text)
{
    while (text.size() > 1 && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text = fuzz::text(data, size);
    const std::vector<std::string> shares = lines(text);
    for (const std::string& share : shares) {
        (void)fuzz::attempt<FormatException>([&] { return SSS::isValidShareBase64(share); });
    }
    (void)fuzz::attempt<SecretSharingError, FormatException>([&] { return SSS().combine(shares); });

    // A secret is text a user typed: only its valid UTF-8 comes back.
    if (text.empty() || text.size() > 256) return 0;
    std::uint64_t state = size;
    for (const std::uint8_t byte : fuzz::bytes(data, size)) state = state * 1099511628211ULL ^ byte;
    SSS sss([&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 48);
    });
    const std::vector<std::string> split = sss.create(2, 3, std::string(text));
    for (const std::string& share : split) fuzz::require(SSS::isValidShareBase64(share), "a share made is valid");
    const auto secret = fuzz::attempt<SecretSharingError>([&] { return SSS().combine({split[2], split[0]}); });
    if (secret) {
        fuzz::require(*secret == withoutTrailingNuls(std::string(text)), "two shares rebuild the secret");
    }
    return 0;
}
