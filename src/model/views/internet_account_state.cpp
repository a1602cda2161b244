/*
 * Builds the views of internet accounts and their changed copies, and prepares their web addresses
 * for search. The texts of an account sit in one immutable record behind a shared pointer, so
 * copies that leave them alone share it. Identity, parent, deletion date and rating belong to each
 * view. Search texts are filled on demand inside const methods and belong to a single view, so
 * they never outlive a change of the text they came from.
 */
#include "model/views/internet_account_state.h"

#include <algorithm>
#include <utility>

#include "core/safe_uri.h"
#include "core/search.h"
#include "model/elements/debug_text.h"
#include "model/elements/internet_account_dto.h"

namespace tessaly {

// The null record makes the private constructor build a new one from the fields.
InternetAccountState::InternetAccountState(Fields fields)
    : InternetAccountState(std::move(fields), nullptr)
{
}

// Takes the record's fields from `fields` when `record` is null.
InternetAccountState::InternetAccountState(Fields fields, std::shared_ptr<const Record> record)
    : CredentialElementState(std::move(fields.id), std::move(fields.name),
                             std::move(fields.parentID), std::move(fields.deletedAt),
                             fields.isOneElementSharedVault),
      m_record(record ? std::move(record)
                      : std::make_shared<const Record>(Record{
                            .urls = std::move(fields.urls),
                            .login = std::move(fields.login),
                            .password = std::move(fields.password),
                            .note = std::move(fields.note),
                            .totp = std::move(fields.totp),
                        })),
      m_strength(fields.strength)
{
}

InternetAccountState InternetAccountState::fromDTO(const InternetAccountDTO& account,
                                                   bool isOneElementSharedVault)
{
    std::vector<std::string> urls;
    std::copy_if(account.urls.begin(), account.urls.end(), std::back_inserter(urls),
                 [](const std::string& url) { return url != "https://"; });
    return InternetAccountState({.id = account.id,
                                 .name = account.name,
                                 .parentID = account.parentID,
                                 .urls = std::move(urls),
                                 .login = account.login,
                                 .password = account.password,
                                 .note = account.note,
                                 .totp = account.totpV2,
                                 .isOneElementSharedVault = isOneElementSharedVault});
}

const std::vector<std::string>& InternetAccountState::searchableUrls() const
{
    // A reference into the cache, so the assignment below fills the view's own copy. An empty list
    // still counts as cached; only an absent one is computed.
    std::optional<std::vector<std::string>>& cached = searchTexts().urls;
    if (!cached) {
        // Filled apart and moved in when complete, so an exception midway leaves the cache absent
        // rather than half full. The result has one entry per address, at the same position as in
        // the record.
        std::vector<std::string> searchable;
        searchable.reserve(m_record->urls.size());
        for (const std::string& url : m_record->urls) {
            searchable.push_back(prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url))));
        }
        cached = std::move(searchable);
    }
    return *cached;
}

// Const because searching does not change what the view shows; the holder is mutable for this. It
// stays at the same place until the view is destroyed or moved from, so references to its texts
// hold that long.
InternetAccountState::SearchTexts& InternetAccountState::searchTexts() const
{
    if (!m_searchTexts) m_searchTexts = std::make_unique<SearchTexts>();
    return *m_searchTexts;
}

// Written out because the unique pointer to the search texts cannot be copied. The record is
// shared, not duplicated, and the new view computes its own search texts if it is searched.
InternetAccountState::InternetAccountState(const InternetAccountState& other)
    : CredentialElementState(other), m_record(other.m_record), m_strength(other.m_strength)
{
}

InternetAccountState InternetAccountState::copyWith(Changes changes) const
{
    // For `note` and `totp` this asks whether a function was given, not what it returns: one that
    // returns the same note still leads to a new record.
    const bool keepsRecord = !changes.urls && !changes.login && !changes.password && !changes.note &&
                             !changes.totp;
    const Record& record = *m_record;
    // The rating is kept unless a new one is given, even when the password changes, and a copy
    // cannot remove it. The record's fields stay empty here until the record is known to change.
    Fields fields{
        .id = std::move(changes.id).value_or(id()),
        .name = std::move(changes.name).value_or(name()),
        .parentID = std::move(changes.parentID).value_or(parentID()),
        .strength = changes.strength ? changes.strength : m_strength,
        .deletedAt = deletedAt(),
        .isOneElementSharedVault =
            changes.isOneElementSharedVault.value_or(isOneElementSharedVault()),
    };
    // With only a strength given, for example, the copy points to the same record; the empty
    // record fields are ignored because the pointer is not null.
    if (keepsRecord) return InternetAccountState(std::move(fields), m_record);
    fields.urls = std::move(changes.urls).value_or(record.urls);
    fields.login = std::move(changes.login).value_or(record.login);
    fields.password = std::move(changes.password).value_or(record.password);
    // The function's answer is taken as it is, so an empty optional removes the note instead of
    // falling back to the old one.
    fields.note = changes.note ? changes.note() : record.note;
    fields.totp = changes.totp ? changes.totp() : record.totp;
    return InternetAccountState(std::move(fields), nullptr);
}

std::string InternetAccountState::toString() const
{
    return DebugText("InternetAccountState(")
        .field("id", id())
        .field("parentID", parentID())
        .field("name", name())
        .field("urls", m_record->urls)
        .field("login", m_record->login)
        .field("note", m_record->note)
        .field("isOneElementSharedVault", isOneElementSharedVault())
        .close();
}

}  // namespace tessaly
