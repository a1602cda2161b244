#pragma once

// The element rules that both professional contents apply: identifiers match as plain text,
// an element keeps its place when edited, a deletion and a restore move the first match
// between a live list and its trash. Internal to the appliers.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/date_time.h"

namespace tessaly::content_rules {

template <class Element>
bool holds(const std::vector<Element>& list, const std::string& id)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const Element& element) { return element.id == id; });
}

// Appends `element` unless the list already holds its identifier; true when appended.
template <class Element>
bool create(std::vector<Element>& list, Element element)
{
    if (holds(list, element.id)) {
        return false;
    }
    list.push_back(std::move(element));
    return true;
}

// Changes every element with the identifier where it stands.
template <class Element, class Change>
void edit(std::vector<Element>& list, const std::string& id, Change change)
{
    for (Element& element : list) {
        if (element.id == id) {
            change(element);
        }
    }
}

template <class Element>
void removeAll(std::vector<Element>& list, const std::string& id)
{
    std::erase_if(list, [&](const Element& element) { return element.id == id; });
}

// The first live element with the identifier goes to the end of the trash; every other live
// copy and every older trash entry of it goes away.
template <class Live, class Trashed>
void moveToTrash(std::vector<Live>& live, std::vector<Trashed>& trash, const std::string& id,
                 const DateTime& deletedAt)
{
    const auto first = std::find_if(live.begin(), live.end(),
                                    [&](const Live& element) { return element.id == id; });
    if (first == live.end()) {
        return;
    }
    Trashed trashed = Trashed::fromLive(*first, deletedAt);
    removeAll(live, id);
    removeAll(trash, id);
    trash.push_back(std::move(trashed));
}

// The first trash entry with the identifier comes back at the end of the live list, in
// `newParentID`; every trash entry of it goes away. The live list is not searched first.
template <class Live, class Trashed>
void restore(std::vector<Live>& live, std::vector<Trashed>& trash, const std::string& id,
             std::string newParentID)
{
    const auto first = std::find_if(trash.begin(), trash.end(),
                                    [&](const Trashed& element) { return element.id == id; });
    if (first == trash.end()) {
        return;
    }
    Live restored = first->toLive();
    restored.parentID = std::move(newParentID);
    removeAll(trash, id);
    live.push_back(std::move(restored));
}

}  // namespace tessaly::content_rules
