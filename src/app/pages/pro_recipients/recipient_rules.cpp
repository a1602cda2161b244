/*
 * Decides who may do what in a shared vault, with free functions over the loaded recipient list
 * that keep no state between calls. recipientOverview() finds the user's own line and role,
 * mayEditRecipientLine() reads that result, and toggleRecipientSelection() asks
 * soleUnselectedOwner() before it grows the selection its caller owns.
 */
#include "app/pages/pro_recipients/recipient_rules.h"

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

bool sameAddress(const std::string& a, const std::string& b)
{
    // The four-iterator form is false for different lengths. The unsigned char parameters keep
    // negative values from std::tolower, for which it is undefined.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

}  // namespace

std::optional<std::int64_t> sharedVaultIdOfElement(const std::string& elementId)
{
    const std::string head = elementId.substr(0, elementId.find('/'));
    // Leaves 1 to 18 digits, so the largest id, 999999999999999999, fits in 64 bits.
    if (!head.starts_with("sv") || head.size() == 2 || head.size() > 20) return std::nullopt;
    std::int64_t id = 0;
    for (std::size_t i = 2; i < head.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(head[i]))) return std::nullopt;
        if (id > (INT64_MAX - 9) / 10) return std::nullopt;
        id = id * 10 + (head[i] - '0');
    }
    return id;
}

int recipientGroupIndex(AccessLevel level)
{
    switch (level.kind()) {
    case AccessLevel::OwnerAccess: return 0;
    case AccessLevel::EditorAccess: return 1;
    case AccessLevel::ReaderAccess: return 2;
    case AccessLevel::BlindAccess: return 3;
    }
    return 3;
}

RecipientOverview recipientOverview(const std::vector<ProSharedVaultRecipientWithEmail>& recipients,
                                    const std::string& ownEmail)
{
    RecipientOverview overview;
    for (const auto& recipient : recipients) {
        if (!overview.ownEntry && sameAddress(recipient.email, ownEmail)) overview.ownEntry = recipient;
        overview.groups[static_cast<std::size_t>(recipientGroupIndex(recipient.accessLevel))].push_back(recipient);
    }
    overview.isOwner = overview.ownEntry && overview.ownEntry->accessLevel.isOwner();
    // Compared by address, so a second owner line with the user's own address does not count as
    // another owner.
    overview.isLastOwner = overview.isOwner && std::none_of(recipients.begin(), recipients.end(), [&](const auto& other) {
        return other.accessLevel.isOwner() && !sameAddress(other.email, ownEmail);
    });
    return overview;
}

bool mayEditRecipientLine(const RecipientOverview& overview, AccessLevel lineLevel)
{
    if (lineLevel.isOwner()) return overview.isOwner && !overview.isLastOwner;
    return overview.isOwner;
}

std::optional<std::int64_t> soleUnselectedOwner(const std::vector<ProSharedVaultRecipientWithEmail>& recipients,
                                                const std::vector<std::int64_t>& selection)
{
    // Owners 1, 2 and 3 with 1 and 2 selected give 3; with 1 alone selected two are left, and the
    // result is empty.
    std::optional<std::int64_t> unselected;
    int count = 0;
    for (const auto& recipient : recipients) {
        if (!recipient.accessLevel.isOwner()) continue;
        if (std::find(selection.begin(), selection.end(), recipient.id) != selection.end()) continue;
        unselected = recipient.id;
        ++count;
    }
    return count == 1 ? unselected : std::nullopt;
}

bool toggleRecipientSelection(std::vector<std::int64_t>& selection,
                              const std::vector<ProSharedVaultRecipientWithEmail>& recipients, std::int64_t recipientId,
                              bool willBeSelected)
{
    const auto found = std::find(selection.begin(), selection.end(), recipientId);
    if (!willBeSelected) {
        if (found != selection.end()) selection.erase(found);
        return true;
    }
    if (found != selection.end()) return true;
    // An empty optional never equals an id, so a non-owner passes. With owners 1 and 2 and 1
    // selected, 2 is refused; a single owner is refused at once.
    if (soleUnselectedOwner(recipients, selection) == recipientId) return false;
    selection.push_back(recipientId);
    return true;
}

}  // namespace tessaly
