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
    std::vector<std::string> left = a.urls;
    std::vector<std::string> right = b.urls;
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

template <class Element>
std::vector<Element> fixSameId(const std::vector<Element>& elements, const ElementIdSource& newId)
{
    std::vector<Element> result;
    result.reserve(elements.size());
    // Only the identifiers of the input count as taken; fresh ones are not remembered.
    std::unordered_set<std::string> seen;
    for (const Element& element : elements) {
        if (seen.insert(element.id).second) {
            result.push_back(element);
            continue;
        }
        const auto first = std::find_if(result.begin(), result.end(),
                                        [&](const Element& kept) { return kept.id == element.id; });
        if (first != result.end() && sameContent(*first, element)) {
            continue;
        }
        Element renamed = element;
        renamed.id = newId();
        result.push_back(std::move(renamed));
    }
    return result;
}

}  // namespace

std::vector<SecureCodeDTO> fixSameIdInSecureCodeList(const std::vector<SecureCodeDTO>& codes,
                                                     const ElementIdSource& newId)
{
    return fixSameId(codes, newId);
}

std::vector<InternetAccountDTO> fixSameIdInInternetAccountList(
    const std::vector<InternetAccountDTO>& accounts, const ElementIdSource& newId)
{
    return fixSameId(accounts, newId);
}

}  // namespace tessaly
