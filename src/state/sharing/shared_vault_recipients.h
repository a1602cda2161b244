#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/pro/pro_shared_vault_remote_data.h"
#include "state/engine/subscriber.h"
#include "state/engine/value_notifier.h"
#include "state/vaults/current_vault.h"

namespace tessaly {

// The number of recipients of the shared vault that holds the element: 0 without current vault;
// for a professional vault the orchestrator's count for that shared vault (none while unknown,
// and for an element outside professional shared vaults); for a personal vault the recipients of
// that shared vault while the vault is unlocked and has it, else none. The screen follows what it
// reads.
std::optional<std::int64_t> useSharedVaultRecipientCount(const std::string& elementId,
                                                         Subscriber& subscriber);

// Each result carries the reload of the use() call that produced it.
struct RecipientListLoading {
    std::function<void()> reload;
};
struct RecipientListError {
    std::function<void()> reload;
};
struct RecipientList {
    std::function<void()> reload;
    std::vector<ProSharedVaultRecipientWithEmail> recipients;
};
using RecipientListResult = std::variant<RecipientListLoading, RecipientListError, RecipientList>;

// A screen's list of the recipients of one professional shared vault of the current vault. use()
// fetches on its first call and whenever the current vault or the shared vault changes; a fetch
// shows loading, then the list, or the error (reported with the context
// "useProSharedVaultRecipientList"). Starts loading.
class ProSharedVaultRecipientList {
public:
    ProSharedVaultRecipientList();
    RecipientListResult use(std::int64_t sharedVaultId, Subscriber& subscriber);

private:
    struct State;
    std::shared_ptr<State> m_state;
    struct Keys {
        std::optional<CurrentVault> vault;
        std::int64_t sharedVaultId;
        friend bool operator==(const Keys&, const Keys&) = default;
    };
    std::optional<Keys> m_keys;
};

struct RecipientCandidateListLoading {
    std::function<void()> reload;
};
struct RecipientCandidateListError {
    std::function<void()> reload;
};
struct RecipientCandidateList {
    std::function<void()> reload;
    std::vector<std::string> candidates;
};
using RecipientCandidateListResult =
    std::variant<RecipientCandidateListLoading, RecipientCandidateListError, RecipientCandidateList>;

// A screen's search of the organisation's e-mail addresses to share a professional shared vault
// with. use() searches on its first call and whenever the current vault, the shared vault or the
// text changes, but only with a current vault and a text of at least 3 characters; a shorter text
// keeps the previous candidates. A failure is reported with the context
// "useProSharedVaultRecipientCandidateList" and shows the error until a search succeeds.
class ProSharedVaultRecipientCandidateList {
public:
    ProSharedVaultRecipientCandidateList();
    RecipientCandidateListResult use(std::int64_t sharedVaultId, const std::string& searchText,
                                     Subscriber& subscriber);

private:
    struct State;
    std::shared_ptr<State> m_state;
    struct Keys {
        std::optional<CurrentVault> vault;
        std::int64_t sharedVaultId;
        std::string searchText;
        friend bool operator==(const Keys&, const Keys&) = default;
    };
    std::optional<Keys> m_keys;
};

}  // namespace tessaly
