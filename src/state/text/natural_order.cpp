#include "state/text/natural_order.h"

#include <algorithm>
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
    // Every lower-cased name in one buffer, sorted through small records: at a hundred thousand
    // names, an allocation per name and moving names around cost more than the comparisons.
    struct Keyed {
        std::size_t start;
        std::size_t length;
        std::size_t position;
    };
    std::u16string keys;
    std::vector<Keyed> keyed;
    keyed.reserve(count);
    for (std::size_t position = 0; position < count; ++position) {
        const std::size_t start = keys.size();
        appendLowerCaseUtf16(nameAt(position), keys);
        keyed.push_back({start, keys.size() - start, position});
    }
    const std::u16string_view all(keys);
    std::stable_sort(keyed.begin(), keyed.end(), [all](const Keyed& a, const Keyed& b) {
        return naturalCompare(all.substr(a.start, a.length), all.substr(b.start, b.length)) < 0;
    });
    std::vector<std::size_t> order;
    order.reserve(count);
    for (const Keyed& entry : keyed) order.push_back(entry.position);
    return order;
}

}  // namespace tessaly
