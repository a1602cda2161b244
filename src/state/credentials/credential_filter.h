#pragma once

#include <optional>

#include <boost/json/object.hpp>

namespace tessaly {

// The flags of the credential list filter, immutable. Filters have no value equality: every
// newly set filter is a change for its listeners.
class CredentialFilter {
public:
    struct Flags {
        bool hideRootElements = false;
        bool showUnsharedItems = false;
        bool showSharedItems = false;
        bool showInternetAccounts = false;
        bool showSecureCodes = false;
        bool showWeakPasswords = false;
        bool showVeryWeakPasswords = false;
        bool showAccountsWithTotp = false;
        bool searchInFolderNames = true;
        bool searchInCredentialNames = true;
        bool searchInUrlOrigins = true;
        bool searchInLogins = false;
        bool searchInNotes = false;
    };

    // Every flag at its default: no filter.
    CredentialFilter() = default;
    explicit CredentialFilter(const Flags& flags) : m_flags(flags) {}

    static CredentialFilter none() { return CredentialFilter(); }
    // Only folder names may match: the folder picker's search.
    static CredentialFilter searchInAllFolders();

    const Flags& flags() const noexcept { return m_flags; }
    bool hideRootElements() const noexcept { return m_flags.hideRootElements; }
    bool showUnsharedItems() const noexcept { return m_flags.showUnsharedItems; }
    bool showSharedItems() const noexcept { return m_flags.showSharedItems; }
    bool showInternetAccounts() const noexcept { return m_flags.showInternetAccounts; }
    bool showSecureCodes() const noexcept { return m_flags.showSecureCodes; }
    bool showWeakPasswords() const noexcept { return m_flags.showWeakPasswords; }
    bool showVeryWeakPasswords() const noexcept { return m_flags.showVeryWeakPasswords; }
    bool showAccountsWithTotp() const noexcept { return m_flags.showAccountsWithTotp; }
    bool searchInFolderNames() const noexcept { return m_flags.searchInFolderNames; }
    bool searchInCredentialNames() const noexcept { return m_flags.searchInCredentialNames; }
    bool searchInUrlOrigins() const noexcept { return m_flags.searchInUrlOrigins; }
    bool searchInLogins() const noexcept { return m_flags.searchInLogins; }
    bool searchInNotes() const noexcept { return m_flags.searchInNotes; }

    // Some show or hide flag is set, or a search flag differs from its default.
    bool hasFilters() const noexcept;

    // The stored form: the thirteen flag names as keys, in declaration order, with booleans.
    boost::json::object toMap() const;
    // A key that is missing or does not hold a boolean takes its default.
    static CredentialFilter fromMap(const boost::json::object& map);

private:
    Flags m_flags;
};

// What setFilter changes: a flag left empty keeps its value unless a rule changes it.
struct CredentialFilterChanges {
    std::optional<bool> hideRootElements = {};
    std::optional<bool> showUnsharedItems = {};
    std::optional<bool> showSharedItems = {};
    std::optional<bool> showInternetAccounts = {};
    std::optional<bool> showSecureCodes = {};
    std::optional<bool> showWeakPasswords = {};
    std::optional<bool> showVeryWeakPasswords = {};
    std::optional<bool> showAccountsWithTotp = {};
    std::optional<bool> searchInFolderNames = {};
    std::optional<bool> searchInCredentialNames = {};
    std::optional<bool> searchInUrlOrigins = {};
    std::optional<bool> searchInLogins = {};
    std::optional<bool> searchInNotes = {};
};

// The filter that setFilter makes of `current` and the passed changes, with the rules that keep
// kinds and strengths consistent (a strength filter shows only internet accounts, secure codes
// exclude internet-account filters, shared and unshared exclude each other).
CredentialFilter applyFilterChanges(const CredentialFilter& current,
                                    const CredentialFilterChanges& changes);

}  // namespace tessaly
