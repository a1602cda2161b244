#pragma once

#include <cstddef>
#include <string>

#include "model/views/credential_element_state.h"

namespace tessaly {

// The placeholder row the flat credential list shows under an empty folder. Two placeholders
// are equal when their identifier, name, parent and one-element flag are.
class EmptyListElementState final : public CredentialElementState {
public:
    // What the folder tree gives as identifier, name and parent.
    static constexpr std::string_view placeholder = "__empty__";

    EmptyListElementState(std::string id, std::string name, std::string parentID,
                          bool isOneElementSharedVault = false);

    bool equals(const CredentialElementState& other) const noexcept override;
    std::size_t hashCode() const noexcept override;
    std::string toString() const override;
};

}  // namespace tessaly
