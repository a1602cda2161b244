#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "model/views/lazy_search_text.h"

namespace tessaly {

// What the credential tree and list show of one element. Views are immutable apart from their
// search caches; a view equals only itself unless its kind defines value equality.
class CredentialElementState {
public:
    virtual ~CredentialElementState() = default;
    CredentialElementState& operator=(const CredentialElementState&) = delete;

    // Prefixed for an element of a shared vault.
    const std::string& id() const noexcept { return m_id; }
    const std::string& name() const noexcept { return m_name; }
    // "0_0" at the top level.
    const std::string& parentID() const noexcept { return m_parentID; }
    // Set only on a view of a trashed element.
    const std::optional<DateTime>& deletedAt() const noexcept { return m_deletedAt; }
    // The element is the single element of a shared vault.
    bool isOneElementSharedVault() const noexcept { return m_isOneElementSharedVault; }

    bool isShared() const noexcept { return m_id.find('/') != std::string::npos; }
    const std::string& searchableName() const { return m_searchableName.get(m_name); }

    virtual bool equals(const CredentialElementState& other) const noexcept;
    virtual std::size_t hashCode() const noexcept;
    virtual std::string toString() const;

protected:
    CredentialElementState(std::string id, std::string name, std::string parentID,
                           std::optional<DateTime> deletedAt, bool isOneElementSharedVault);
    CredentialElementState(const CredentialElementState&) = default;
    CredentialElementState(CredentialElementState&&) = default;

private:
    std::string m_id;
    std::string m_name;
    std::string m_parentID;
    std::optional<DateTime> m_deletedAt;
    bool m_isOneElementSharedVault;
    LazySearchText m_searchableName;
};

inline bool operator==(const CredentialElementState& a, const CredentialElementState& b) noexcept
{
    return a.equals(b);
}

}  // namespace tessaly
