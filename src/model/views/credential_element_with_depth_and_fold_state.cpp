/*
 * Checks, hashes and prints one row of a flat list. Hash and text call the element's virtual
 * methods, so its kind decides how it contributes.
 */
#include "model/views/credential_element_with_depth_and_fold_state.h"

#include <stdexcept>
#include <utility>

#include "core/hash_combine.h"
#include "model/elements/debug_text.h"

namespace tessaly {

CredentialElementWithDepthAndFoldState::CredentialElementWithDepthAndFoldState(
    std::shared_ptr<const CredentialElementState> element, std::int64_t depth, bool isFolded,
    bool isForcedUnfolded)
    : m_element(std::move(element)),
      m_depth(depth),
      m_isFolded(isFolded),
      m_isForcedUnfolded(isForcedUnfolded)
{
    // Tests the member because the parameter has been moved from. The other methods dereference
    // the pointer unchecked and rely on this; a row that was itself moved from holds no element
    // and must not be read.
    if (!m_element) {
        throw std::invalid_argument("A list row needs an element");
    }
}

std::size_t CredentialElementWithDepthAndFoldState::hashCode() const noexcept
{
    return hashValues(m_element->hashCode(), m_depth, m_isFolded, m_isForcedUnfolded);
}

std::string CredentialElementWithDepthAndFoldState::toString() const
{
    return DebugText("CredentialElementWithDepthAndFoldState{")
        .field("element", m_element->toString())
        .field("depth", m_depth)
        .field("isFolded", m_isFolded)
        .field("isForcedUnfolded", m_isForcedUnfolded)
        .close('}');
}

}  // namespace tessaly
