/*
 * Finds single elements of the current vault and answers a few questions about its lists. The
 * lookups that take a subscriber read the derived lists, subscribing before they read; the others
 * go straight to the vault's state. Lookups by identifier share two helpers that differ only in
 * their answer to a missing or repeated identifier: one reports it and carries on, the other
 * throws. The rest count accounts by strength, pick contacts that can still be invited and filter
 * login suggestions as the user types.
 */
#include "state/credentials/element_lookups.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/elements/element_id.h"
#include "state/credentials/current_vault_content.h"
#include "state/credentials/element_lists.h"
#include "state/text/lower_case.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {
namespace {

// Views, so the texts must outlive the call; the callers pass literals. The identifier is appended
// directly, which is why each text ends with a space.
struct LookupTexts {
    std::string_view none;
    std::string_view several;
};

// Goes through the whole list instead of stopping at the first match, since the callers need to
// know about repeats. The result shares ownership, so a match outlives the list it came from.
template <class View>
std::vector<std::shared_ptr<const View>> matching(const ViewList<View>& views, std::string_view id)
{
    std::vector<std::shared_ptr<const View>> found;
    std::copy_if(views.begin(), views.end(), std::back_inserter(found),
                 [id](const auto& view) { return view->id() == id; });
    return found;
}

void report(std::string_view text, std::string_view id, std::string_view context)
{
    // Wrapped as an exception without being thrown, the form the reporter takes. For identifier 42
    // a missing code reads "No secure code with id 42".
    errorReporter().reportException(
        std::make_exception_ptr(std::runtime_error(std::string(text) + std::string(id))), context);
}

// The first match; a missing or repeated identifier is reported.
template <class View>
std::shared_ptr<const View> firstReported(const ViewList<View>& views, std::string_view id,
                                          LookupTexts texts, std::string_view context)
{
    const auto found = matching(views, id);
    if (found.empty()) {
        report(texts.none, id, context);
        return nullptr;
    }
    // A repeat is reported but does not fail: the first in list order is still returned.
    if (found.size() > 1) report(texts.several, id, context);
    return found.front();
}

// The only match; a missing or repeated identifier fails.
template <class View>
std::shared_ptr<const View> onlyMatch(const ViewList<View>& views, std::string_view id,
                                      LookupTexts texts)
{
    const auto found = matching(views, id);
    if (found.empty()) throw std::runtime_error(std::string(texts.none) + std::string(id));
    if (found.size() > 1) throw std::runtime_error(std::string(texts.several) + std::string(id));
    return found.front();
}

// A lasting object returned by reference, so that findInternetAccount can choose between it and
// the state's list without copying either.
const ViewList<InternetAccountState>& noAccounts()
{
    static const ViewList<InternetAccountState> none;
    return none;
}

const ViewList<SecureCodeState>& noCodes()
{
    static const ViewList<SecureCodeState> none;
    return none;
}

}  // namespace

std::shared_ptr<const InternetAccountState> useInternetAccount(std::string_view id,
                                                               Subscriber& subscriber)
{
    subscriber.listen(internetAccountListState());
    return firstReported(*internetAccountListState().value(), id,
                         {"No internet account with id ", "Several accounts with same ID "},
                         "useInternetAccount");
}

std::shared_ptr<const InternetAccountState> findInternetAccount(std::string_view id)
{
    // Separates two cases: without a vault the answer is silently null, while a locked vault goes
    // on with an empty list and is reported as a missing identifier.
    if (!currentVault().value()) return nullptr;
    const auto content = CurrentVaultContent::read();
    const auto account =
        firstReported(content ? content->internetAccounts() : noAccounts(), id,
                      {"No account with id ", "Several accounts with same ID "}, "findInternetAccount");
    if (!account) return nullptr;
    std::optional<DetailedStrength> strength;
    // Rated during this call if the memo lacks it, so unlike in the account list, a password never
    // shows up here without its strength. An error from the rating reaches the caller.
    if (account->hasPassword()) strength = getAccountStrength(*account);
    return std::make_shared<const InternetAccountState>(account->copyWith({.strength = strength}));
}

std::shared_ptr<const SecureCodeState> useSecureCode(std::string_view id, Subscriber& subscriber)
{
    subscriber.listen(secureCodeListState());
    return firstReported(*secureCodeListState().value(), id,
                         {"No secure code with id ", "Several codes with same ID "}, "useSecureCode");
}

std::shared_ptr<const SecureCodeState> findSecureCode(std::string_view id)
{
    if (!currentVault().value()) return nullptr;
    const auto content = CurrentVaultContent::read();
    return firstReported(content ? content->secureCodes() : noCodes(), id,
                         {"No secure code with id ", "Several codes with same ID "},
                         "findSecureCode");
}

// A null subscriber reads the list once without following it. While the vault is locked the list
// is empty, so this throws for whatever identifier is given.
std::shared_ptr<const CreditCardState> useCreditCard(std::string_view id, Subscriber* subscriber)
{
    listenIf(subscriber, creditCardListState());
    return onlyMatch(*creditCardListState().value(), id,
                     {"No credit card with id ", "Several credit cards with same ID "});
}

std::shared_ptr<const IbanState> useIban(std::string_view id, Subscriber* subscriber)
{
    listenIf(subscriber, ibanListState());
    return onlyMatch(*ibanListState().value(), id, {"No iban with id ", "Several ibans with same ID "});
}

std::shared_ptr<const ConnectorAccountState> findConnectorAccount(
    std::string_view url, std::optional<std::string_view> userId)
{
    const auto content = CurrentVaultContent::read();
    if (!content) return nullptr;
    // An empty login counts as not given: with two accounts at the same address, it yields the
    // first of them.
    const bool byUser = userId && !userId->empty();
    for (const auto& account : content->connectorAccounts()) {
        if (account->url() == url && (!byUser || account->login() == *userId)) return account;
    }
    return nullptr;
}

// Accounts still waiting for a background rating belong to no class, so the counts can rise when
// the list is made again; the subscription brings the screen back for that.
std::int64_t useAccountCount(AggStrength strength, Subscriber& subscriber)
{
    subscriber.listen(internetAccountListState());
    const auto& accounts = *internetAccountListState().value();
    return std::count_if(accounts.begin(), accounts.end(), [strength](const auto& account) {
        return account->hasPassword() && account->strength() && account->strength()->agg == strength;
    });
}

std::vector<TrustedContactState> invitableContactList(std::string_view elementId)
{
    const auto state = usePersoVaultState(nullptr);
    if (!state) throw StateError("No current personal vault");
    if (!state->isUnlocked()) return {};
    // The cast is valid only because the locked case has returned just above. The shared vault
    // found next is a pointer into this state, which the local keeps alive.
    const auto& unlocked = static_cast<const PersoVaultStateUnlocked&>(*state);
    const SharedVaultDTO* sharedVault =
        unlocked.sharedVaults().find(ElementIDX::parentSharedVaultID(elementId));
    if (!sharedVault) throw StateError("No shared vault holds element " + std::string(elementId));
    std::vector<TrustedContactState> contacts;
    for (const TrustedContactDTO& contact : unlocked.trustedContacts()) {
        // Matched by server identifier: with contacts 1, 2 and 3 and recipient 2, the result is 1
        // and 3.
        const bool alreadyRecipient =
            std::any_of(sharedVault->recipients.begin(), sharedVault->recipients.end(),
                        [&contact](const auto& recipient) {
                            return recipient.serverId == contact.serverVaultID;
                        });
        if (!alreadyRecipient) contacts.push_back(TrustedContactState::fromState(contact));
    }
    return contacts;
}

const std::vector<std::string>& LoginSuggestions::use(std::string_view typed,
                                                      Subscriber& subscriber)
{
    subscriber.listen(loginSuggestionsState());
    const std::vector<std::string>& source = loginSuggestionsState().value();
    // The typed text is optional so that a first call with an empty field is not mistaken for a
    // remembered one. The source is compared by content, so a recomputation that gives equal
    // suggestions keeps the result.
    if (m_typed && *m_typed == typed && m_source == source) return m_suggestions;
    m_typed = std::string(typed);
    m_source = source;
    m_suggestions.clear();
    const std::string loweredTyped = lowerCase(typed);
    for (const std::string& suggestion : source) {
        // Only the search ignores case. Typing "ann" drops the suggestion "ann" but keeps "Ann"
        // and "Joanne"; an empty field matches every non-empty suggestion.
        if (suggestion != typed && lowerCase(suggestion).find(loweredTyped) != std::string::npos) {
            m_suggestions.push_back(suggestion);
        }
    }
    // Refers to the member, so the caller's reference changes with the next call on this object
    // and ends with it.
    return m_suggestions;
}

}  // namespace tessaly
