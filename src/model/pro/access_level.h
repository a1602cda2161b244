#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tessaly {

// The level a user has on a shared vault. Personal shared vaults only use owner and reader.
class AccessLevel {
public:
    enum Kind : std::uint8_t { OwnerAccess, EditorAccess, ReaderAccess, BlindAccess };

    constexpr AccessLevel(Kind kind) noexcept : m_kind(kind) {}

    // "owner", "editor" and "reader" (exactly, with case) name their level; any other text,
    // "blind" included, and no text give blind.
    static AccessLevel fromName(std::optional<std::string_view> name) noexcept;

    constexpr Kind kind() const noexcept { return m_kind; }
    // "owner", "editor", "reader" or "blind": the form every writer uses.
    std::string_view toString() const noexcept;

    // Passwords, one-time passwords, codes and notes (names, logins, addresses show at every
    // level).
    constexpr bool canSeeSecrets() const noexcept { return m_kind != BlindAccess; }
    // Edit, move in, restore an element, select elements for grouped actions.
    constexpr bool canUpdateSecrets() const noexcept
    {
        return m_kind == OwnerAccess || m_kind == EditorAccess;
    }
    // Trash, delete, move out, manage recipients; the trash shows in the vault's trash.
    constexpr bool isOwner() const noexcept { return m_kind == OwnerAccess; }

    std::size_t hashCode() const noexcept;

    friend constexpr bool operator==(AccessLevel, AccessLevel) noexcept = default;

private:
    Kind m_kind;
};

}  // namespace tessaly

template <>
struct std::hash<tessaly::AccessLevel> {
    std::size_t operator()(tessaly::AccessLevel level) const noexcept { return level.hashCode(); }
};
