#include "state/text/natural_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "state/text/lower_case.h"

namespace tessaly {
namespace {

bool isDigit(char16_t unit) noexcept
{
    return unit >= u'0' && unit <= u'9';
}

std::size_t digitRunEnd(std::u16string_view text, std::size_t start) noexcept
{
    while (start < text.size() && isDigit(text[start])) ++start;
    return start;
}

// Two runs of digits by numeric value, then by length.
std::strong_ordering compareDigitRuns(std::u16string_view a, std::u16string_view b) noexcept
{
    std::size_t aStart = 0;
    std::size_t bStart = 0;
    while (aStart + 1 < a.size() && a[aStart] == u'0') ++aStart;
    while (bStart + 1 < b.size() && b[bStart] == u'0') ++bStart;
    const std::u16string_view aDigits = a.substr(aStart);
    const std::u16string_view bDigits = b.substr(bStart);
    if (aDigits.size() != bDigits.size()) return aDigits.size() <=> bDigits.size();
    if (const auto order = aDigits.compare(bDigits); order != 0) {
        return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.size() <=> b.size();
}

// The beginning of a lower-cased name as bytes, in an order that never contradicts
// naturalCompare: a smaller key means a smaller name, equal keys settle nothing. A unit below
// U+0080 is its own byte. A run of digits is the byte '0' (a digit against any other unit
// compares as any digit does), then what decides between two runs at once: the count of its
// digits after the leading zeros, those digits, and its whole length; so names that differ only
// in their numbers ("Account 12", "Account 9") are told apart by their keys too. A unit that
// shares its byte with others (non-ASCII units; U+0000 and U+0001), or a count too large for a
// byte, ends the key, so that what follows never decides. A name's end is 0, below every byte
// that follows a unit.
struct PrefixKey {
    std::array<std::uint64_t, 4> words{};

    friend auto operator<=>(const PrefixKey&, const PrefixKey&) = default;
};

PrefixKey prefixKey(std::u16string_view name) noexcept
{
    std::array<unsigned char, sizeof(PrefixKey::words)> bytes{};
    std::size_t at = 0;
    // Bytes past the key's end are dropped: every name is cut at the same place.
    const auto put = [&bytes, &at](std::size_t byte) {
        if (at < bytes.size()) bytes[at++] = static_cast<unsigned char>(byte);
    };
    constexpr std::size_t kTooLarge = 255;
    for (std::size_t i = 0; i < name.size() && at < bytes.size();) {
        const char16_t unit = name[i];
        if (isDigit(unit)) {
            const std::size_t end = digitRunEnd(name, i);
            std::size_t first = i;
            while (first + 1 < end && name[first] == u'0') ++first;
            put('0');
            if (end - first >= kTooLarge) {
                put(kTooLarge);
                break;
            }
            put(end - first);
            for (std::size_t digit = first; digit < end; ++digit) put(name[digit]);
            if (end - i >= kTooLarge) {
                put(kTooLarge);
                break;
            }
            put(end - i);
            i = end;
            continue;
        }
        if (unit <= 1) {
            put(1);
            break;
        }
        if (unit >= 0x80) {
            put(0x80);
            break;
        }
        put(unit);
        ++i;
    }
    PrefixKey key;
    for (std::size_t word = 0; word < key.words.size(); ++word) {
        for (std::size_t i = 0; i < sizeof(std::uint64_t); ++i) {
            key.words[word] = (key.words[word] << 8) | bytes[word * sizeof(std::uint64_t) + i];
        }
    }
    return key;
}

}  // namespace

std::strong_ordering naturalCompare(std::u16string_view a, std::u16string_view b) noexcept
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t aEnd = digitRunEnd(a, i);
            const std::size_t bEnd = digitRunEnd(b, j);
            const auto order = compareDigitRuns(a.substr(i, aEnd - i), b.substr(j, bEnd - j));
            if (order != 0) return order;
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j]) return a[i] <=> b[j];
        ++i;
        ++j;
    }
    return (a.size() - i) <=> (b.size() - j);
}

bool naturalNameLess(std::string_view a, std::string_view b)
{
    return naturalCompare(lowerCaseUtf16(a), lowerCaseUtf16(b)) < 0;
}

std::vector<std::size_t> naturalNameOrder(std::size_t count,
                                          const std::function<std::string_view(std::size_t)>& nameAt)
{
    // Every lower-cased name in one buffer, sorted through small records that start with a
    // prefix key: at a hundred thousand names most comparisons are settled by the keys, inside
    // one contiguous array, and only names with equal keys are read from the buffer.
    struct Keyed {
        PrefixKey key;
        std::size_t position;
    };
    std::u16string keys;
    // Name i is keys[starts[i] .. starts[i + 1]).
    std::vector<std::size_t> starts;
    starts.reserve(count + 1);
    std::vector<Keyed> keyed;
    keyed.reserve(count);
    for (std::size_t position = 0; position < count; ++position) {
        const std::size_t start = keys.size();
        starts.push_back(start);
        appendLowerCaseUtf16(nameAt(position), keys);
        keyed.push_back({prefixKey(std::u16string_view(keys).substr(start)), position});
    }
    starts.push_back(keys.size());
    const std::u16string_view all(keys);
    const auto nameOf = [all, &starts](std::size_t position) {
        return all.substr(starts[position], starts[position + 1] - starts[position]);
    };
    std::sort(keyed.begin(), keyed.end(), [&nameOf](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        const auto order = naturalCompare(nameOf(a.position), nameOf(b.position));
        if (order != 0) return order < 0;
        // Equal names keep their places, without the extra buffer of a stable sort.
        return a.position < b.position;
    });
    std::vector<std::size_t> order;
    order.reserve(count);
    for (const Keyed& entry : keyed) order.push_back(entry.position);
    return order;
}

}  // namespace tessaly
