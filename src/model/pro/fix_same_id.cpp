/*
 * Resolves repeated identifiers in a single pass that compacts the list as it goes. Both exported
 * functions move their list through the fixSameId template, where the element type selects the
 * sameContent that tells a copy from a different element.
 */
#include "model/pro/fix_same_id.h"

#include <algorithm>
#include <unordered_set>

namespace tessaly {

namespace {

bool sameContent(const SecureCodeDTO& a, const SecureCodeDTO& b)
{
    return a.name == b.name && a.code == b.code && a.note == b.note;
}

bool sameContent(const InternetAccountDTO& a, const InternetAccountDTO& b)
{
    if (a.name != b.name || a.login != b.login || a.password != b.password || a.note != b.note ||
        a.urls.size() != b.urls.size()) {
        return false;
    }
    // Sorted copies leave the accounts' own order alone. Repeats count: a, a, b and a, b, b have
    // equal sizes but differ.
    std::vector<std::string> left = a.urls;
    std::vector<std::string> right = b.urls;
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

// In place: a vault's lists are read once and kept, not copied.
template <class Element>
std::vector<Element> fixSameId(std::vector<Element> elements, const ElementIdSource& newId)
{
    // Only the identifiers of the input count as taken; fresh ones are not remembered.
    std::unordered_set<std::string> seen;
    seen.reserve(elements.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Element& element = elements[i];
        if (!seen.insert(element.id).second) {
            // Only the kept part is searched. With contents x, y, y all under identifier 1, the
            // second and third are each compared with x, so both stay, each under its own fresh
            // identifier.
            const auto end = elements.begin() + static_cast<std::ptrdiff_t>(kept);
            const auto first =
                std::find_if(elements.begin(), end, [&](const Element& earlier) { return earlier.id == element.id; });
            if (first != end && sameContent(*first, element)) {
                continue;
            }
            element.id = newId();
        }
        // Moving an element onto itself could lose its strings, so nothing is moved until a first
        // copy has been dropped.
        if (kept != i) {
            elements[kept] = std::move(element);
        }
        ++kept;
    }
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(kept), elements.end());
    return elements;
}

}  // namespace

std::vector<SecureCodeDTO> fixSameIdInSecureCodeList(std::vector<SecureCodeDTO> codes, const ElementIdSource& newId)
{
    return fixSameId(std::move(codes), newId);
}

std::vector<InternetAccountDTO> fixSameIdInInternetAccountList(std::vector<InternetAccountDTO> accounts,
                                                               const ElementIdSource& newId)
{
    return fixSameId(std::move(accounts), newId);
}

}  // namespace tessaly
