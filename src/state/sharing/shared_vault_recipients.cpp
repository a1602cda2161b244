#include "state/sharing/shared_vault_recipients.h"

#include <charconv>
#include <exception>
#include <utility>

#include <qcorotask.h>

#include "core/error_reporter_interface.h"
#include "core/utf16.h"
#include "model/elements/element_id.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

namespace {

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> useSharedVaultRecipientCount(const std::string& elementId,
                                                         Subscriber& subscriber)
{
    const auto current = useCurrentVault(&subscriber);
    if (!current) return 0;
    const std::string sharedVaultId = ElementIDX::parentSharedVaultID(elementId);

    if (current->isPro) {
        const auto orchestrator = requireProVault(current->index);
        subscriber.listen(orchestrator->nbRecipientsNotifier);
        const auto id = parseInteger(sharedVaultId);
        if (!id) return std::nullopt;
        const auto& counts = orchestrator->nbRecipientsNotifier.value();
        const auto found = counts.find(*id);
        if (found == counts.end()) return std::nullopt;
        return found->second;
    }

    const auto state = usePersoVaultState(&subscriber);
    if (!state || !state->isUnlocked()) return std::nullopt;
    const auto& unlocked = static_cast<const PersoVaultStateUnlocked&>(*state);
    const SharedVaultDTO* sharedVault = unlocked.sharedVaults().find(sharedVaultId);
    if (!sharedVault) return std::nullopt;
    return static_cast<std::int64_t>(sharedVault->recipients.size());
}

struct ProSharedVaultRecipientList::State {
    ValueNotifier<std::vector<ProSharedVaultRecipientWithEmail>> recipients{{}};
    ValueNotifier<bool> loading{true};
    ValueNotifier<bool> error{false};
};

ProSharedVaultRecipientList::ProSharedVaultRecipientList() : m_state(std::make_shared<State>()) {}

RecipientListResult ProSharedVaultRecipientList::use(std::int64_t sharedVaultId,
                                                     Subscriber& subscriber)
{
    const auto vault = useCurrentVault(&subscriber);
    subscriber.listen(m_state->recipients);
    subscriber.listen(m_state->loading);
    subscriber.listen(m_state->error);

    std::function<void()> reload = [state = m_state, vault, sharedVaultId] {
        // Not waited for: the screen follows the list's values.
        fetch(state, vault, sharedVaultId);
    };
    const Keys keys{vault, sharedVaultId};
    if (m_keys != keys) {
        m_keys = keys;
        reload();
    }

    if (m_state->loading.value()) return RecipientListLoading{reload};
    if (m_state->error.value()) return RecipientListError{reload};
    return RecipientList{reload, m_state->recipients.value()};
}

QCoro::Task<> ProSharedVaultRecipientList::fetch(std::shared_ptr<State> state,
                                                 std::optional<CurrentVault> vault,
                                                 std::int64_t sharedVaultId)
{
    if (!vault) co_return;
    try {
        state->loading.setValue(true);
        const auto orchestrator = requireProVault(vault->index);
        auto recipients = co_await orchestrator->getRecipientsForSharedVaults(sharedVaultId);
        state->recipients.setValue(std::move(recipients));
        state->loading.setValue(false);
        state->error.setValue(false);
    } catch (...) {
        state->loading.setValue(false);
        errorReporter().reportException(std::current_exception(), "useProSharedVaultRecipientList");
        state->error.setValue(true);
    }
}

struct ProSharedVaultRecipientCandidateList::State {
    ValueNotifier<std::vector<std::string>> candidates{{}};
    ValueNotifier<bool> loading{false};
    ValueNotifier<bool> error{false};
};

ProSharedVaultRecipientCandidateList::ProSharedVaultRecipientCandidateList()
    : m_state(std::make_shared<State>())
{
}

RecipientCandidateListResult ProSharedVaultRecipientCandidateList::use(
    std::int64_t sharedVaultId, const std::string& searchText, Subscriber& subscriber)
{
    const auto vault = useCurrentVault(&subscriber);
    subscriber.listen(m_state->candidates);
    subscriber.listen(m_state->loading);
    subscriber.listen(m_state->error);

    std::function<void()> reload = [state = m_state, vault, searchText] {
        if (!vault || utf16Length(searchText) < 3) return;
        // Not waited for: the screen follows the list's values.
        fetch(state, vault, searchText);
    };
    const Keys keys{vault, sharedVaultId, searchText};
    if (m_keys != keys) {
        m_keys = keys;
        reload();
    }

    if (m_state->loading.value()) return RecipientCandidateListLoading{reload};
    if (m_state->error.value()) return RecipientCandidateListError{reload};
    return RecipientCandidateList{reload, m_state->candidates.value()};
}

QCoro::Task<> ProSharedVaultRecipientCandidateList::fetch(std::shared_ptr<State> state,
                                                          std::optional<CurrentVault> vault,
                                                          std::string searchText)
{
    try {
        state->loading.setValue(true);
        const auto orchestrator = requireProVault(vault->index);
        auto candidates = co_await orchestrator->getMatchingEmailAddressesForSharing(searchText);
        state->candidates.setValue(std::move(candidates));
        state->loading.setValue(false);
        // A success ends an earlier failure: the error would otherwise hide every later result.
        state->error.setValue(false);
    } catch (...) {
        state->loading.setValue(false);
        errorReporter().reportException(std::current_exception(),
                                        "useProSharedVaultRecipientCandidateList");
        state->error.setValue(true);
    }
}

}  // namespace tessaly
