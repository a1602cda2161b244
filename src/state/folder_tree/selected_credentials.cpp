/*
 * Publishes the selection as a list that is never edited in place: a change builds a new vector
 * and hands it to the one process-wide notifier, so whoever still holds an earlier Selection keeps
 * it unchanged. The two queries read the Selection passed to them instead of the notifier, so a
 * caller can test many elements against one snapshot.
 */
#include "state/folder_tree/selected_credentials.h"

#include <algorithm>
#include <utility>

namespace tessaly {

ValueNotifier<SelectedCredentials::Selection>& SelectedCredentials::notifier()
{
    // Created at first use and never deleted, so it is still valid for code that runs during
    // static destruction.
    static auto* value = new ValueNotifier<Selection>(nullptr);
    return *value;
}

void SelectedCredentials::select(const Element& element)
{
    const Selection& current = notifier().value();
    auto selection = current ? std::make_shared<std::vector<Element>>(*current)
                             : std::make_shared<std::vector<Element>>();
    selection->push_back(element);
    notifier().setValue(std::move(selection));
}

void SelectedCredentials::unselect(const CredentialElementState& element)
{
    const Selection& current = notifier().value();
    if (!current) {
        // Publishes null again: an empty list here would turn selection mode on.
        notifier().setValue(nullptr);
        return;
    }
    auto selection = std::make_shared<std::vector<Element>>(*current);
    // Compares addresses, not contents. Removing the last element leaves an empty list, not null.
    std::erase_if(*selection, [&element](const Element& selected) { return selected.get() == &element; });
    notifier().setValue(std::move(selection));
}

void SelectedCredentials::selectAll(std::vector<Element> elements)
{
    notifier().setValue(std::make_shared<const std::vector<Element>>(std::move(elements)));
}

SelectedCredentials::Selection SelectedCredentials::unselectAll()
{
    Selection selection = std::make_shared<const std::vector<Element>>();
    notifier().setValue(selection);
    return selection;
}

void SelectedCredentials::reset()
{
    notifier().setValue(nullptr);
}

bool SelectedCredentials::isCredentialSelected(const CredentialElementState& element,
                                               const Selection& selection)
{
    return selection && std::any_of(selection->begin(), selection->end(),
                                    [&element](const Element& selected) {
                                        return selected.get() == &element;
                                    });
}

std::int64_t SelectedCredentials::nbSelected(const Selection& selection)
{
    // An element selected twice counts twice.
    return selection ? static_cast<std::int64_t>(selection->size()) : 0;
}

}  // namespace tessaly
