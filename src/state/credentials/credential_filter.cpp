/*
 * Stores, restores and changes the filter's flags through one table that ties each stored name to
 * its flag and to the matching optional change. toMap, fromMap and the last step of
 * applyFilterChanges walk that table, so a flag without a row would be neither saved nor changed.
 * applyFilterChanges first completes the passed changes by its rules, then lays them over the
 * current flags.
 */
#include "state/credentials/credential_filter.h"

#include <array>
#include <string_view>

namespace tessaly {
namespace {

// The member pointers let one loop reach the same flag in both structs. All rows have the same
// types, so the compiler would accept a row that pairs two different flags.
struct FlagField {
    std::string_view name;
    bool CredentialFilter::Flags::*flag;
    std::optional<bool> CredentialFilterChanges::*change;
};

// In stored order.
constexpr std::array<FlagField, 13> kFlagFields = {{
    {"hideRootElements", &CredentialFilter::Flags::hideRootElements,
     &CredentialFilterChanges::hideRootElements},
    {"showUnsharedItems", &CredentialFilter::Flags::showUnsharedItems,
     &CredentialFilterChanges::showUnsharedItems},
    {"showSharedItems", &CredentialFilter::Flags::showSharedItems,
     &CredentialFilterChanges::showSharedItems},
    {"showInternetAccounts", &CredentialFilter::Flags::showInternetAccounts,
     &CredentialFilterChanges::showInternetAccounts},
    {"showSecureCodes", &CredentialFilter::Flags::showSecureCodes,
     &CredentialFilterChanges::showSecureCodes},
    {"showWeakPasswords", &CredentialFilter::Flags::showWeakPasswords,
     &CredentialFilterChanges::showWeakPasswords},
    {"showVeryWeakPasswords", &CredentialFilter::Flags::showVeryWeakPasswords,
     &CredentialFilterChanges::showVeryWeakPasswords},
    {"showAccountsWithTotp", &CredentialFilter::Flags::showAccountsWithTotp,
     &CredentialFilterChanges::showAccountsWithTotp},
    {"searchInFolderNames", &CredentialFilter::Flags::searchInFolderNames,
     &CredentialFilterChanges::searchInFolderNames},
    {"searchInCredentialNames", &CredentialFilter::Flags::searchInCredentialNames,
     &CredentialFilterChanges::searchInCredentialNames},
    {"searchInUrlOrigins", &CredentialFilter::Flags::searchInUrlOrigins,
     &CredentialFilterChanges::searchInUrlOrigins},
    {"searchInLogins", &CredentialFilter::Flags::searchInLogins,
     &CredentialFilterChanges::searchInLogins},
    {"searchInNotes", &CredentialFilter::Flags::searchInNotes,
     &CredentialFilterChanges::searchInNotes},
}};

bool isTrue(const std::optional<bool>& value)
{
    return value.value_or(false);
}

// An empty value is neither true nor false here, so a flag the caller left alone sets off no rule.
bool isFalse(const std::optional<bool>& value)
{
    return value.has_value() && !*value;
}

}  // namespace

CredentialFilter CredentialFilter::searchInAllFolders()
{
    // The hide and show flags keep their false defaults. hasFilters is true for this filter, as
    // two search flags differ from theirs.
    return CredentialFilter(Flags{.searchInFolderNames = true,
                                  .searchInCredentialNames = false,
                                  .searchInUrlOrigins = false,
                                  .searchInLogins = false,
                                  .searchInNotes = false});
}

bool CredentialFilter::hasFilters() const noexcept
{
    const Flags defaults;
    const Flags& f = m_flags;
    // Written out apart from the table, so a new flag has to be added here too. Three search flags
    // default to true, so switching one of them off counts as a filter just as switching
    // searchInLogins on does.
    return f.hideRootElements || f.showUnsharedItems || f.showSharedItems ||
           f.showInternetAccounts || f.showSecureCodes || f.showWeakPasswords ||
           f.showVeryWeakPasswords || f.showAccountsWithTotp ||
           f.searchInFolderNames != defaults.searchInFolderNames ||
           f.searchInCredentialNames != defaults.searchInCredentialNames ||
           f.searchInUrlOrigins != defaults.searchInUrlOrigins ||
           f.searchInLogins != defaults.searchInLogins ||
           f.searchInNotes != defaults.searchInNotes;
}

boost::json::object CredentialFilter::toMap() const
{
    boost::json::object map;
    // boost::json::object keeps insertion order, so the table's order becomes the stored order.
    for (const FlagField& field : kFlagFields) map[field.name] = m_flags.*field.flag;
    return map;
}

CredentialFilter CredentialFilter::fromMap(const boost::json::object& map)
{
    Flags flags;
    // Only the table's names are looked up, so unknown keys are ignored.
    for (const FlagField& field : kFlagFields) {
        const auto found = map.find(field.name);
        if (found != map.end() && found->value().is_bool()) {
            flags.*field.flag = found->value().get_bool();
        }
    }
    return CredentialFilter(flags);
}

CredentialFilter applyFilterChanges(const CredentialFilter& current,
                                    const CredentialFilterChanges& passed)
{
    // The rules test what was passed and write to the copy, so one rule's result never sets off
    // another, and a later rule overwrites an earlier one. Passing only showWeakPasswords = true
    // over a filter that shows secure codes gives weak passwords and internet accounts on, secure
    // codes off.
    CredentialFilterChanges result = passed;
    if (isTrue(passed.showWeakPasswords) || isTrue(passed.showVeryWeakPasswords)) {
        result.showInternetAccounts = true;
        result.showSecureCodes = false;
    }
    if (isTrue(passed.showInternetAccounts)) result.showSecureCodes = false;
    if (isFalse(passed.showInternetAccounts)) {
        result.showAccountsWithTotp = false;
        result.showSecureCodes = false;
        result.showVeryWeakPasswords = false;
        result.showWeakPasswords = false;
    }
    // Passed alone over a filter with internet accounts and TOTP on, this turns both off and
    // leaves secure codes on.
    if (isTrue(passed.showSecureCodes)) {
        result.showAccountsWithTotp = false;
        result.showVeryWeakPasswords = false;
        result.showWeakPasswords = false;
        result.showInternetAccounts = false;
    }
    if (isTrue(passed.showAccountsWithTotp)) {
        result.showInternetAccounts = true;
        result.showSecureCodes = false;
    }
    // Acts only when the caller left the opposite flag empty; if both are named, both stay as
    // passed.
    if (!passed.showUnsharedItems && isTrue(passed.showSharedItems)) {
        result.showUnsharedItems = false;
    }
    if (!passed.showSharedItems && isTrue(passed.showUnsharedItems)) {
        result.showSharedItems = false;
    }

    CredentialFilter::Flags flags = current.flags();
    for (const FlagField& field : kFlagFields) {
        // The condition tests whether a change is present, not its value, so a passed false does
        // overwrite a true.
        if (const std::optional<bool>& value = result.*field.change) flags.*field.flag = *value;
    }
    return CredentialFilter(flags);
}

}  // namespace tessaly
