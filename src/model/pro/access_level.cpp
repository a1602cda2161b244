/*
 * Maps levels to names and back through one table indexed by the values of Kind, so the two must
 * keep the same order.
 */
#include "model/pro/access_level.h"

#include <array>
#include <functional>

namespace tessaly {

namespace {

// In the order fromName compares them; blind is only the fallback.
constexpr std::array<std::string_view, 4> kLevelNames = {"owner", "editor", "reader", "blind"};

}  // namespace

AccessLevel AccessLevel::fromName(std::optional<std::string_view> name) noexcept
{
    if (name) {
        // Stops before index 3, as "blind" gets the fallback anyway; "editor" matches at 1, which
        // is EditorAccess.
        for (std::size_t i = 0; i < 3; ++i) {
            if (*name == kLevelNames[i]) {
                return AccessLevel(static_cast<Kind>(i));
            }
        }
    }
    return BlindAccess;
}

std::string_view AccessLevel::toString() const noexcept
{
    return kLevelNames[m_kind];
}

std::size_t AccessLevel::hashCode() const noexcept
{
    return std::hash<std::string_view>{}(toString());
}

}  // namespace tessaly
