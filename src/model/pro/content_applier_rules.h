#pragma once

// The element rules that both professional contents apply: identifiers match as plain text,
// an element keeps its place when edited, a deletion and a restore move the first match
// between a live list and its trash. Internal to the appliers.

#include <algorithm>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "model/elements/folder_dto.h"
#include "model/elements/internet_account_dto.h"
#include "model/elements/secure_code_dto.h"
#include "model/elements/trashed_folder_dto.h"
#include "model/elements/trashed_internet_account_dto.h"
#include "model/elements/trashed_secure_code_dto.h"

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

// The first live element with the identifier goes to the end of the trash, built by
// `toTrashed`; every other live copy and every older trash entry of it goes away.
template <class Live, class Trashed, class ToTrashed>
void moveToTrash(std::vector<Live>& live, std::vector<Trashed>& trash, const std::string& id,
                 ToTrashed toTrashed)
{
    const auto first = std::find_if(live.begin(), live.end(),
                                    [&](const Live& element) { return element.id == id; });
    if (first == live.end()) {
        return;
    }
    Trashed trashed = toTrashed(*first);
    removeAll(live, id);
    removeAll(trash, id);
    trash.push_back(std::move(trashed));
}

// The first trash entry with the identifier comes back at the end of the live list, built by
// `toLive`; every trash entry of it goes away. The live list is not searched first.
template <class Live, class Trashed, class ToLive>
void restore(std::vector<Live>& live, std::vector<Trashed>& trash, const std::string& id,
             ToLive toLive)
{
    const auto first = std::find_if(trash.begin(), trash.end(),
                                    [&](const Trashed& element) { return element.id == id; });
    if (first == trash.end()) {
        return;
    }
    Live restored = toLive(*first);
    removeAll(trash, id);
    live.push_back(std::move(restored));
}

// Trashed records keep every field of the element and add the deletion date.
inline TrashedFolderDTO trashed(const FolderDTO& folder, const DateTime& deletedAt)
{
    return {folder.id, folder.name, folder.parentID, deletedAt, folder.isSharedVault};
}

inline TrashedSecureCodeDTO trashed(const SecureCodeDTO& code, const DateTime& deletedAt,
                                    bool isOneElementSharedVault = false)
{
    return {code.id,   code.parentID, code.name, code.code,
            code.note, deletedAt,     isOneElementSharedVault};
}

inline TrashedInternetAccountDTO trashed(const InternetAccountDTO& account,
                                         const DateTime& deletedAt,
                                         bool isOneElementSharedVault = false)
{
    return {account.id,    account.parentID, account.name, account.urls, account.login,
            account.password, account.note, account.totpV2, deletedAt, isOneElementSharedVault};
}

inline FolderDTO restored(const TrashedFolderDTO& folder, std::string parentID)
{
    return {folder.id, folder.name, std::move(parentID), folder.isSharedVault};
}

inline SecureCodeDTO restored(const TrashedSecureCodeDTO& code, std::string parentID)
{
    return {code.id, std::move(parentID), code.name, code.code, code.note};
}

inline InternetAccountDTO restored(const TrashedInternetAccountDTO& account, std::string parentID)
{
    return {account.id,    std::move(parentID), account.name, account.urls,
            account.login, account.password,    account.note, account.totpV2};
}

}  // namespace tessaly::content_rules
