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

// The first units of a lower-cased name, one byte each, in an order that never contradicts
// naturalCompare: a smaller key means a smaller name, equal keys settle nothing. Units that
// share a byte with others (digits, whose runs compare by value; non-ASCII units; U+0000 and
// U+0001) end the key, so that what follows them never decides; a name's end is 0, below every
// unit's byte.
struct PrefixKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    friend auto operator<=>(const PrefixKey&, const PrefixKey&) = default;
};

PrefixKey prefixKey(std::u16string_view name) noexcept
{
    constexpr std::size_t kBytes = 2 * sizeof(std::uint64_t);
    std::array<unsigned char, kBytes> bytes{};
    for (std::size_t i = 0; i < kBytes && i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (unit <= 1) {
            bytes[i] = 1;
        } else if (isDigit(unit)) {
            bytes[i] = '0';
        } else if (unit >= 0x80) {
            bytes[i] = 0x80;
        } else {
            bytes[i] = static_cast<unsigned char>(unit);
            continue;
        }
        break;
    }
    PrefixKey key;
    for (std::size_t i = 0; i < kBytes / 2; ++i) {
        key.high = (key.high << 8) | bytes[i];
        key.low = (key.low << 8) | bytes[kBytes / 2 + i];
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
