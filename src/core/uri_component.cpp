/*
 * Encodes and decodes single address components and reads whole form queries. parseFormQuery cuts
 * the query at "&", decodes names and values through formDecode, and then merges repeated names
 * with a hash map. That map hashes with a random key, which is created on first use and shared by
 * later calls in the process.
 */
#include "core/uri_component.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <boost/unordered/unordered_flat_map.hpp>
#include <sodium.h>

namespace tessaly {
namespace {

bool isUnreserved(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
        return true;
    default:
        return false;
    }
}

// Gives -1 for a character that is no hex digit; formDecode relies on this to recognise broken
// escapes.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

using HashKey = std::array<unsigned char, crypto_shorthash_KEYBYTES>;

// The key is made once, on the first call. If initialisation throws, the static stays unset and
// the next call tries again.
const HashKey& processHashKey()
{
    static const HashKey key = [] {
        // Has to come before the random bytes are drawn. A positive result only means that the
        // library was already initialised.
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
        HashKey bytes;
        randombytes_buf(bytes.data(), bytes.size());
        return bytes;
    }();
    return key;
}

// SipHash under a key of this process: names chosen to collide in a known hash cannot make a
// query slow to read.
struct KeyedHash {
    using is_avalanching = void;

    // Not owned; it points to the static key, which outlives the map.
    const HashKey* key;

    std::size_t operator()(std::string_view text) const noexcept
    {
        std::uint64_t hash = 0;
        // The function writes 8 bytes, exactly the size of `hash`.
        crypto_shorthash(reinterpret_cast<unsigned char*>(&hash), reinterpret_cast<const unsigned char*>(text.data()),
                         text.size(), key->data());
        return static_cast<std::size_t>(hash);
    }
};

}  // namespace

std::string encodeUriComponent(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // Without the unsigned conversion, bytes from 0x80 up could be negative and index outside
        // kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string formDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // For "%41" this is 4 * 16 + 1 = 65, the letter "A".
            decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

// Runs in two passes so that names keep their first place and take their last value. For
// "a=1&b=2&a=3" `lastOf` becomes 2, 1, 3: item 0 takes the value of item 2, item 1 its own, and
// item 2 is skipped because 3 is the item count. The result is a=3, b=2.
QueryParameters parseFormQuery(std::string_view query)
{
    QueryParameters items;
    items.reserve(static_cast<std::size_t>(std::count(query.begin(), query.end(), '&')) + 1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view item = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const std::size_t equals = item.find('=');
        // An item without "=" is kept, as a name with an empty value.
        if (item.empty() || equals == 0) continue;
        items.emplace_back(formDecode(item.substr(0, equals)),
                           equals == std::string_view::npos ? std::string() : formDecode(item.substr(equals + 1)));
    }
    // Each name's first item, and for each first item the position of its name's last one.
    boost::unordered_flat_map<std::string_view, std::size_t, KeyedHash> firstOf(items.size(),
                                                                                 KeyedHash{&processHashKey()});
    // The item count marks positions that are not the first of their name. The map's keys are
    // views into the names in `items`, so that vector must not change while the map is still
    // searched.
    std::vector<std::size_t> lastOf(items.size(), items.size());
    for (std::size_t at = 0; at < items.size(); ++at) {
        // try_emplace leaves an existing entry alone, so a repeated name leads back to its first
        // position.
        lastOf[firstOf.try_emplace(items[at].first, at).first->second] = at;
    }
    QueryParameters parameters;
    parameters.reserve(firstOf.size());
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (lastOf[at] == items.size()) continue;
        // Each value is the last of exactly one name, so none is moved from twice.
        parameters.emplace_back(std::move(items[at].first), std::move(items[lastOf[at]].second));
    }
    return parameters;
}

}  // namespace tessaly
