/*
 * Finds a display name for the element an event touches. The event first yields an element
 * identifier, which is searched in the content's lists by templates serving both vault types; a
 * vault's content adds cards and IBANs, whose names sit in other fields. When the content gives no
 * name, elementName falls back on the "name" text in the event's own JSON. Nothing here changes
 * the content.
 */
#include "vaults/shared/changed_element_names.h"

#include <algorithm>
#include <vector>

#include <boost/json/object.hpp>

namespace tessaly {

namespace {

// Gives a pointer into the list, so it holds only while the content stays unchanged; callers copy
// the string out. The last parameter picks the member holding the name.
template <class Element>
const std::string* nameIn(const std::vector<Element>& elements, const std::string& id,
                          std::string Element::*name = &Element::name)
{
    const auto found = std::find_if(elements.begin(), elements.end(), [&id](const Element& e) { return e.id == id; });
    return found == elements.end() ? nullptr : &(*found.*name);
}

// In the lists a vault and a shared vault both hold.
template <class Content>
const std::string* nameInSharedLists(const Content& content, const std::string& id)
{
    // Live lists come before the trashed ones, so a live element's name wins. The lookups all run
    // before the loop starts.
    for (const std::string* name :
         {nameIn(content.internetAccountList, id), nameIn(content.secureCodeList, id),
          nameIn(content.connectorAccountList, id), nameIn(content.folderList, id),
          nameIn(content.trashedInternetAccountList, id), nameIn(content.trashedSecureCodeList, id),
          nameIn(content.trashedFolderList, id)}) {
        if (name) return name;
    }
    return nullptr;
}

std::optional<std::string> nameGivenBy(const TessalyEvent& event)
{
    const boost::json::object fields = event.toJson();
    const boost::json::value* name = fields.if_contains("name");
    // A missing or non-text "name" gives nothing. The text is copied because `fields` dies on
    // return.
    if (name && name->is_string()) return std::string(name->get_string());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> nameInContent(const RawProSharedVaultContent& content, const TessalyEvent& event)
{
    const std::optional<std::string> elementId = elementIdOf(event);
    if (!elementId) return std::nullopt;
    if (const std::string* name = nameInSharedLists(content, *elementId)) return *name;
    return std::nullopt;
}

std::optional<std::string> nameInContent(const RawProVaultContent& content, const TessalyEvent& event)
{
    const std::optional<std::string> elementId = elementIdOf(event);
    if (!elementId) return std::nullopt;
    const std::string& id = *elementId;
    for (const std::string* name : {nameInSharedLists(content, id), nameIn(content.creditCardList, id, &CreditCardDTO::cardTitle),
                                    nameIn(content.ibanList, id, &IbanDTO::ibanTitle)}) {
        if (name) return *name;
    }
    return std::nullopt;
}

std::optional<std::string> elementName(const RawProSharedVaultContent& content, const TessalyEvent& event)
{
    // The name held wins over the event's, so a renaming shows the name the content has now.
    if (std::optional<std::string> held = nameInContent(content, event)) return held;
    return nameGivenBy(event);
}

std::optional<std::string> elementName(const RawProVaultContent& content, const TessalyEvent& event)
{
    if (std::optional<std::string> held = nameInContent(content, event)) return held;
    return nameGivenBy(event);
}

}  // namespace tessaly
