/*
 * Gives the vault state tests one-line builders that return events as TessalyEvent, ready to be
 * put in a log. Arguments cover what tests tend to vary, such as identifier, parent, name or date,
 * and the rest is constant, so two calls with equal arguments build equal values.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "core/date_time.h"
#include "model/events/all_events.h"

// Short builders of events for the personal vault state tests; values a test does not care
// about are fixed.
namespace tessaly::testing::perso {

// Default for deletions and fixed for account and connector creations, so those events tie on date
// unless a test passes its own.
inline const DateTime kDate = DateTime::local(2024, 3, 5, 14, 7, 9);

inline TessalyEvent createCode(const std::string& id, const std::string& parent = "0_0",
                               const std::string& name = "code",
                               std::optional<std::string> note = std::nullopt)
{
    return SecureCodeCreationEvent(id, name, "1234", parent, std::move(note));
}
inline TessalyEvent deleteCode(const std::string& id, DateTime at = kDate)
{
    return SecureCodeDeletionEvent(id, at);
}
inline TessalyEvent restoreCode(const std::string& id, const std::string& parent)
{
    return SecureCodeRestoreFromTrashEvent(id, parent);
}
inline TessalyEvent createAccount(const std::string& id, const std::string& parent = "0_0",
                                  std::vector<std::string> urls = {"https://site.example"},
                                  const std::string& name = "account")
{
    // The nullopt is the place of the TOTP descriptor, so these accounts have none.
    return InternetAccountCreationEvent(id, name, std::move(urls), "me", "pw", "note",
                                        std::nullopt, parent, kDate);
}
inline TessalyEvent deleteAccount(const std::string& id, DateTime at = kDate)
{
    return InternetAccountDeletionEvent(id, at);
}
inline TessalyEvent restoreAccount(const std::string& id, const std::string& parent)
{
    return InternetAccountRestoreFromTrashEvent(id, parent);
}
inline TessalyEvent createConnector(const std::string& id, const std::string& parent = "0_0",
                                    std::optional<std::string> note = "note")
{
    // The last argument is the list of extra account data, left empty here.
    return ConnectorAccountCreationEvent(id, "partner", "https://partner.example", "user", "pw",
                                         std::move(note), parent, kDate, {});
}
inline TessalyEvent createFolder(const std::string& id, const std::string& parent = "0_0",
                                 const std::string& name = "folder")
{
    return FolderCreationEvent(id, name, parent);
}
inline TessalyEvent deleteFolder(const std::string& id, DateTime at = kDate)
{
    return FolderDeletionEvent(id, at);
}
inline TessalyEvent createSharedVault(const std::string& id)
{
    // The second argument follows from the identifier: "1_9" gives "server-1_9", so vaults with
    // different identifiers differ there too.
    return SharedVaultCreationEvent(id, "server-" + id, "S3CRET-key");
}
inline TessalyEvent nameSharedVault(const std::string& name)
{
    // Carries no vault identifier, so it has a meaning inside the log of one shared vault and not
    // in the main log.
    return SharedVaultNameEditionEvent(name);
}
inline TessalyEvent unknown()
{
    // Built directly from an object whose T is no known kind, without going through the parser.
    boost::json::object content;
    content["T"] = "fromTheFuture";
    return UnknownEvent(content);
}

}  // namespace tessaly::testing::perso
