// The Base64 readers: the strict ones accept only their own canonical texts.
#include <string>

#include "core/base64.h"
#include "core/utf8.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view text = fuzz::text(data, size);
    // A text that decodes must be the exact spelling the encoder gives. For example, QQ== and QR==
    // differ only in unused trailing bits, so accepting both would break the check for one of
    // them.
    if (const auto decoded = fuzz::attempt<FormatException>([&] { return base64Decode(text); })) {
        fuzz::require(base64Encode(*decoded) == text, "strict Base64 is canonical");
    }
    if (const auto decoded = fuzz::attempt<FormatException>([&] { return base64UrlDecode(text); })) {
        // When the encoding has no padding, find gives npos and substr keeps the whole text. With
        // QQ==, both QQ== and QQ pass, but QQ= does not.
        const std::string again = base64UrlEncode(*decoded);
        // Full padding or none.
        fuzz::require(text == again || text == again.substr(0, again.find('=')),
                      "URL-safe Base64 takes full padding or none");
    }
    (void)fuzz::attempt<FormatException>([&] { return safeBase64Decode(text); });
    return 0;
}
