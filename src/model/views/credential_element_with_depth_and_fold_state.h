#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "model/views/credential_element_state.h"

namespace tessaly {

// One row of a flat credential or folder list. Rows are equal when their elements are (by the
// element's own equality: identity for credential views) and the three other fields are.
class CredentialElementWithDepthAndFoldState {
public:
    // `element` must not be null.
    CredentialElementWithDepthAndFoldState(std::shared_ptr<const CredentialElementState> element,
                                           std::int64_t depth, bool isFolded,
                                           bool isForcedUnfolded);

    // A folder for display, a credential view or the empty-folder placeholder.
    const CredentialElementState& element() const noexcept { return *m_element; }
    const std::shared_ptr<const CredentialElementState>& elementPointer() const noexcept
    {
        return m_element;
    }
    // 0 for a top-level folder row.
    std::int64_t depth() const noexcept { return m_depth; }
    bool isFolded() const noexcept { return m_isFolded; }
    // The row's folder stays open whatever the user's folding.
    bool isForcedUnfolded() const noexcept { return m_isForcedUnfolded; }

    std::size_t hashCode() const noexcept;
    std::string toString() const;

    friend bool operator==(const CredentialElementWithDepthAndFoldState& a,
                           const CredentialElementWithDepthAndFoldState& b) noexcept
    {
        return a.m_element->equals(*b.m_element) && a.m_depth == b.m_depth &&
               a.m_isFolded == b.m_isFolded && a.m_isForcedUnfolded == b.m_isForcedUnfolded;
    }

private:
    std::shared_ptr<const CredentialElementState> m_element;
    std::int64_t m_depth;
    bool m_isFolded;
    bool m_isForcedUnfolded;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::CredentialElementWithDepthAndFoldState> {
    std::size_t operator()(
        const tessaly::CredentialElementWithDepthAndFoldState& row) const noexcept
    {
        return row.hashCode();
    }
};
