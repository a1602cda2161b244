#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/views/credential_element_state.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// The multi-selection of the credential list: null outside selection mode, else the selected
// views in selection order (possibly none). A view is selected when that very object is in the
// list: a view rebuilt after a change of the vault is another one. Every change publishes a new
// list. Nothing clears it when the vault changes; the bulk stories call reset() when they end.
class SelectedCredentials {
public:
    using Element = std::shared_ptr<const CredentialElementState>;
    using Selection = std::shared_ptr<const std::vector<Element>>;

    static ValueNotifier<Selection>& notifier();

    // Appends the element (twice if selected twice) and turns selection mode on.
    static void select(const Element& element);
    // Removes every occurrence; selection mode stays as it was.
    static void unselect(const CredentialElementState& element);
    static void selectAll(std::vector<Element> elements);
    // An empty selection, selection mode on.
    static Selection unselectAll();
    // Selection mode off.
    static void reset();

    static bool isCredentialSelected(const CredentialElementState& element,
                                     const Selection& selection);
    static std::int64_t nbSelected(const Selection& selection);
};

}  // namespace tessaly
