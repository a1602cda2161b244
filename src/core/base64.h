#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/format_exception.h"

namespace tessaly {

using Bytes = std::vector<std::uint8_t>;

// Standard alphabet with padding (RFC 4648 section 4).
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);
// The same text at the end of `out`: a large one written where it is wanted, not copied there.
void base64EncodeAppend(std::string& out, std::span<const std::uint8_t> bytes);
// The `byteCount` bytes at the end of `text` become their Base64 text over the whole of it, which
// must be exactly as long as that text (else std::invalid_argument): a large text is encoded
// where its bytes lie, without a second buffer.
void base64EncodeInPlace(std::span<char> text, std::size_t byteCount);
// Strict: the length must be a multiple of four, padding only at the end, no other character.
Bytes base64Decode(std::string_view text);
// The same decoding over the text itself: the bytes take its first three quarters and their count
// is returned. For large texts that need no copy; a failure leaves the text partly overwritten.
std::size_t base64DecodeInPlace(std::span<char> text);
// The same decoding written to `out`, which has room for three quarters of the text's size and
// may lie in the text's own buffer at or before its start. Returns the count of bytes.
std::size_t base64DecodeTo(std::string_view text, char* out);

// URL-safe alphabet (RFC 4648 section 5), with padding.
std::string base64UrlEncode(std::span<const std::uint8_t> bytes);
// Accepts the text with its full padding or with none ("QQ==" or "QQ", never "QQ=").
Bytes base64UrlDecode(std::string_view text);

std::string bytesToString(std::span<const std::uint8_t> bytes);
Bytes stringToBytes(std::string_view text);

}  // namespace tessaly
