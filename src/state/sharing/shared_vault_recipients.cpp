/*
 * Gives screens the recipient count of a shared vault and two lists fetched from the professional
 * orchestrator. The count is read directly from state, while each list goes through a ListFetch
 * that its use() reads and a detached coroutine fills. use() subscribes the screen, starts a fetch
 * when its keys differ from the last ones, and turns the three notifiers into one result. The
 * fetch state is shared, so a fetch or a kept reload function may outlive the list object.
 */
#include "state/sharing/shared_vault_recipients.h"

#include <charconv>
#include <exception>
#include <utility>

#include <qcorotask.h>

#include "core/error_reporter_interface.h"
#include "core/utf16.h"
#include "model/elements/element_id.h"
#include "platform/async/frame_linkage.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

namespace {

// Accepts a text only if all of it is one decimal number that fits 64 bits: "12" gives 12, while
// "", "12a", "+5" and an overflowing number give nothing.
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
        // Subscribes before the lookups that can fail, so a screen that gets no count now still
        // follows the orchestrator's counts.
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
    // The cast is valid only because isUnlocked() was checked just above.
    const auto& unlocked = static_cast<const PersoVaultStateUnlocked&>(*state);
    const SharedVaultDTO* sharedVault = unlocked.sharedVaults().find(sharedVaultId);
    if (!sharedVault) return std::nullopt;
    return static_cast<std::int64_t>(sharedVault->recipients.size());
}

// What a screen's list fetch keeps: the last list, whether a fetch runs, whether the last one
// failed. Shared with the running fetches, which may end after the screen. Named, not in an
// unnamed namespace: the lists' `State`, declared in the header, derive from it.
namespace recipient_list_fetch {

template <class T>
struct ListFetch {
    // The flag decides what shows before any fetch has run: loading if true, an empty list if
    // false.
    explicit ListFetch(bool initiallyLoading) : loading(initiallyLoading) {}

    void listen(Subscriber& subscriber)
    {
        subscriber.listen(items);
        subscriber.listen(loading);
        subscriber.listen(error);
    }

    // Loading hides an error, and an error hides the items. A reload after a failure therefore
    // shows loading first, and the previous items stay stored but unseen meanwhile.
    template <class Result, class Loading, class Error, class List>
    Result result(const std::function<void()>& reload) const
    {
        if (loading.value()) return Loading{reload};
        if (error.value()) return Error{reload};
        return List{reload, items.value()};
    }

    ValueNotifier<std::vector<T>> items{{}};
    ValueNotifier<bool> loading;
    ValueNotifier<bool> error{false};
};

}  // namespace recipient_list_fetch

namespace {

// Shows loading, then the list, or the failure (reported under `context`). A success also ends
// an earlier failure, which would otherwise hide every later result.
TESSALY_IGNORE_FRAME_LINKAGE_BEGIN
template <class T, class Fetch>
QCoro::Task<> runListFetch(std::shared_ptr<recipient_list_fetch::ListFetch<T>> state, Fetch fetch, const char* context)
{
    // Nobody waits for this task, so a failure has to be caught here to reach the screen. The
    // state and the fetch are held by value in the coroutine, which keeps them and the fetch's
    // captures alive while it is suspended.
    try {
        state->loading.setValue(true);
        auto items = co_await fetch();
        // Set before loading ends, so that a screen woken by the end of loading finds the new
        // items. A failed fetch never gets here and leaves the former items in place.
        state->items.setValue(std::move(items));
        state->loading.setValue(false);
        state->error.setValue(false);
    } catch (...) {
        state->loading.setValue(false);
        errorReporter().reportException(std::current_exception(), context);
        state->error.setValue(true);
    }
}
TESSALY_IGNORE_FRAME_LINKAGE_END

}  // namespace

struct ProSharedVaultRecipientList::State : recipient_list_fetch::ListFetch<ProSharedVaultRecipientWithEmail> {
    // Without a current vault no fetch starts, so the list stays in loading until there is one.
    State() : ListFetch(true) {}
};

ProSharedVaultRecipientList::ProSharedVaultRecipientList() : m_state(std::make_shared<State>()) {}

RecipientListResult ProSharedVaultRecipientList::use(std::int64_t sharedVaultId,
                                                     Subscriber& subscriber)
{
    const auto vault = useCurrentVault(&subscriber);
    m_state->listen(subscriber);

    // Captures the state and the keys by value and not the list object, so a screen may call it
    // later, even after that object is gone. It repeats the fetch for the vault and shared vault
    // of this call.
    std::function<void()> reload = [state = m_state, vault, sharedVaultId] {
        if (!vault) return;
        auto fetch = [vault, sharedVaultId] {
            // The orchestrator is looked up inside the fetch, hence within the try of
            // runListFetch: an exception from the lookup ends as an ordinary failed fetch.
            return requireProVault(vault->index)->getRecipientsForSharedVaults(sharedVaultId);
        };
        // Not waited for: the screen follows the list's values.
        runListFetch<ProSharedVaultRecipientWithEmail>(state, fetch, "useProSharedVaultRecipientList");
    };
    const Keys keys{vault, sharedVaultId};
    // The keys are empty before the first call, so that call always fetches. Without the
    // comparison, each rebuild caused by the fetch's own notifications would start another fetch.
    if (m_keys != keys) {
        m_keys = keys;
        reload();
    }
    // Read after the reload: the coroutine runs at once up to its first suspension, so a fetch
    // just started already shows as loading.
    return m_state->result<RecipientListResult, RecipientListLoading, RecipientListError,
                           RecipientList>(reload);
}

struct ProSharedVaultRecipientCandidateList::State : recipient_list_fetch::ListFetch<std::string> {
    // Starts as an empty list, since a text too short to search would never end a loading state.
    State() : ListFetch(false) {}
};

ProSharedVaultRecipientCandidateList::ProSharedVaultRecipientCandidateList()
    : m_state(std::make_shared<State>())
{
}

RecipientCandidateListResult ProSharedVaultRecipientCandidateList::use(
    std::int64_t sharedVaultId, const std::string& searchText, Subscriber& subscriber)
{
    const auto vault = useCurrentVault(&subscriber);
    m_state->listen(subscriber);

    std::function<void()> reload = [state = m_state, vault, searchText] {
        // Returns before any notifier is touched, so a previous error stays as well as previous
        // candidates. "ab" does nothing, "abc" searches; this holds for a manual reload too.
        if (!vault || utf16Length(searchText) < 3) return;
        auto fetch = [vault, searchText] {
            return requireProVault(vault->index)->getMatchingEmailAddressesForSharing(searchText);
        };
        // Not waited for: the screen follows the list's values.
        runListFetch<std::string>(state, fetch, "useProSharedVaultRecipientCandidateList");
    };
    // The search itself does not use the shared vault, but a change of it repeats the search for
    // the same text.
    const Keys keys{vault, sharedVaultId, searchText};
    if (m_keys != keys) {
        m_keys = keys;
        reload();
    }
    return m_state->result<RecipientCandidateListResult, RecipientCandidateListLoading,
                           RecipientCandidateListError, RecipientCandidateList>(reload);
}

}  // namespace tessaly
