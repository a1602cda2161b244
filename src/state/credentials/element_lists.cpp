/*
 * Publishes the current vault's elements as values that recompute when the vault or its state
 * changes. A recomputation reads the vault content, falls back to an empty list when there is
 * none, and otherwise shares or converts what the state holds. Internet accounts also get a
 * strength from one memo, which getAccountStrength uses too; a finished background batch bumps a
 * counter that makes the account list run again and pick up the new ratings. The login suggestions
 * and the warning badge are built on these lists rather than on the vault content. The website
 * list stands apart: a coroutine fills it, and a personal vault needs its provider installed
 * first.
 */
#include "state/credentials/element_lists.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/unordered/unordered_flat_set.hpp>

#include "core/email_pattern.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "model/connectors/requestable_field.h"
#include "model/elements/internet_account_dto.h"
#include "model/strength/password_strength_estimator.h"
#include "state/credentials/current_vault_content.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {
namespace {

// Reading a value inside a recomputation is separate from depending on it: a list is made again
// only for the indexes given here.
std::vector<int> vaultDependencies()
{
    return {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx()};
}

// The account with every field the estimator reads.
InternetAccountDTO toRatedAccount(const InternetAccountState& account)
{
    return InternetAccountDTO{.id = account.id(),
                              .parentID = account.parentID(),
                              .name = account.name(),
                              .urls = account.urls(),
                              .login = account.login(),
                              .password = account.password(),
                              .note = account.note(),
                              .totpV2 = account.totp()};
}

DetailedStrength strengthIn(const VaultOrchestratorInterface& orchestrator,
                            const InternetAccountState& account)
{
    // The count includes the account itself, so a password used by three accounts gives 2
    // duplicates. strengthsIn subtracts the same one; the digest covers this number, so a
    // different formula here would miss the ratings made for the list.
    const std::int64_t duplicates = orchestrator.getPasswordOccurencesCount(account.password()) - 1;
    auto estimator = passwordStrengthEstimator();
    PasswordStrengthMemo& memo = accountStrengthMemo();
    // Must come before the lookup: a change of estimator empties the memo, so that no rating made
    // by the previous one is returned.
    memo.useRater(estimator);
    return memo.strengthOf(account, duplicates, [&] {
        return estimator->getAccountDTOPasswordStrength(toRatedAccount(account), duplicates);
    });
}

// Bumped when ratings made in the background are remembered: the account list is made again
// with them.
CascadeValueNotifier<std::uint64_t>& backgroundRatingsMade()
{
    // Never deleted, like the other notifiers here, so it stays valid while statics are destroyed
    // at exit. The memo bumps it only when a batch stored at least one rating, so a batch that
    // made nothing does not rebuild the list.
    static auto* value = new CascadeValueNotifier<std::uint64_t>(0);
    return *value;
}

// The strengths of the accounts that have a password, in their order: the remembered ones, the
// few not rated yet rated together on every core, or, after an unlock, none until the background
// has rated the whole vault.
std::vector<std::optional<DetailedStrength>> strengthsIn(const CurrentVaultContent& content)
{
    const VaultOrchestratorInterface& orchestrator = content.orchestrator();
    std::vector<PasswordStrengthMemo::Subject> subjects;
    subjects.reserve(content.internetAccounts().size());
    for (const auto& account : content.internetAccounts()) {
        // The result has no slot for a skipped account. internetAccountListState walks it with the
        // same hasPassword test, and the two must stay in step.
        if (!account->hasPassword()) continue;
        subjects.push_back({account.get(), orchestrator.getPasswordOccurencesCount(account->password()) - 1});
    }
    // Without a password to rate, no estimator is needed (nor has to be installed).
    if (subjects.empty()) return {};
    auto estimator = passwordStrengthEstimator();
    PasswordStrengthMemo& memo = accountStrengthMemo();
    // A new estimator also stops the batches still under way, so this has to precede the request
    // for strengths. After it, up to 64 distinct missing ratings are made before the call returns;
    // with 65 and a running application they go to the background and their entries stay empty for
    // now.
    memo.useRater(estimator);
    // Each rating reads only its own account (immutable, kept alive by the shared list) and the
    // estimator.
    return memo.strengthsNowOrLater(
        subjects, content.share(content.internetAccounts()),
        [estimator](const PasswordStrengthMemo::Subject& subject) {
            // May run on several threads at once, and after this function has returned: hence the
            // estimator captured by value, and nothing captured by reference.
            return estimator->getAccountDTOPasswordStrength(toRatedAccount(*subject.account), subject.duplicateCount);
        },
        [] { backgroundRatingsMade().setValue(backgroundRatingsMade().value() + 1); });
}

// Maps one of the state's record lists to new views.
template <class View, class Record>
SharedViewList<View> viewsOf(const std::vector<Record>& records)
{
    // Filled while still mutable, then returned as a shared list. Nothing is remembered between
    // calls, so unchanged records still give new view objects.
    auto views = std::make_shared<ViewList<View>>();
    views->reserve(records.size());
    for (const Record& record : records) {
        views->push_back(std::make_shared<const View>(View::fromDTO(record)));
    }
    return views;
}

// One empty list per element type, made on first use and shared by its callers, so repeated calls
// return the same pointer.
template <class T>
SharedViewList<T> emptyViewList()
{
    static const auto empty = std::make_shared<const ViewList<T>>();
    return empty;
}

PersoWebsitesProvider& persoWebsitesProvider()
{
    // Starts as an empty function, which initWWebsiteList tests for before calling it.
    static PersoWebsitesProvider provider;
    return provider;
}

// Texts seen so far, read in place from the lists (kept alive meanwhile).
using SeenTexts = boost::unordered_flat_set<std::string_view>;

// The non-empty addresses of the e-mail entries of the partners' account data.
void appendSharedEmails(const ViewList<ConnectorAccountState>& accounts,
                        std::vector<std::string>& texts, SeenTexts& seen)
{
    const std::string_view emailType = requestableFieldName(RequestableField::email);
    for (const auto& account : accounts) {
        for (const boost::json::object& entry : account->accountData()) {
            const auto* type = entry.if_contains("type");
            const auto* value = entry.if_contains("value");
            // The order of the tests matters: the kind of a JSON value is checked before it is
            // read as a string or an object. An entry that lacks a key or has another kind is
            // skipped without an error.
            if (!type || !type->is_string() || type->get_string() != emailType || !value ||
                !value->is_object()) {
                continue;
            }
            const auto* address = value->get_object().if_contains("address");
            if (!address || !address->is_string() || address->get_string().empty()) continue;
            const std::string_view text = address->get_string();
            // Comparison is by exact text, so two spellings that differ only in case both stay. An
            // address equal to a login already listed is not added again, and the login keeps its
            // earlier place.
            if (seen.insert(text).second) texts.emplace_back(text);
        }
    }
}

}  // namespace

// The third dependency is what makes strengths appear after an unlock: the first run lists
// accounts without them, the batch ends and bumps the counter, and the next run finds the ratings
// in the memo.
CascadeValueNotifier<SharedViewList<InternetAccountState>>& internetAccountListState()
{
    static auto* value = new CascadeValueNotifier<SharedViewList<InternetAccountState>>(
        []() -> SharedViewList<InternetAccountState> {
            auto accounts = std::make_shared<ViewList<InternetAccountState>>();
            // Also when locked: the empty listing forgets every rating.
            const PasswordStrengthListing listing(accountStrengthMemo());
            // The listing opened above has to stay open until strengthsIn has run: when it ends,
            // ratings not looked up during it are erased.
            const auto content = CurrentVaultContent::readForDerivedValue("internetAccountListState");
            if (!content) return accounts;
            const auto& listed = content->internetAccounts();
            const std::vector<std::optional<DetailedStrength>> strengths = strengthsIn(*content);
            accounts->reserve(listed.size());
            // Advances only for accounts with a password. For accounts A and C with one and B
            // without, strengths holds two entries: A takes the first, B takes none and C takes
            // the second.
            auto strength = strengths.begin();
            for (const auto& account : listed) {
                std::optional<DetailedStrength> rated;
                if (account->hasPassword()) rated = *strength++;
                // Right after an unlock nothing is rated yet: the vault's own accounts are listed
                // as they are rather than copied, ten thousand of them on a large vault.
                if (rated == account->strength()) {
                    accounts->push_back(account);
                    continue;
                }
                // The vault's own account is shared and const, so the strength goes into a copy
                // and other holders of the account see no change.
                accounts->push_back(std::make_shared<const InternetAccountState>(account->copyWith({.strength = rated})));
            }
            return accounts;
        },
        {currentVault().cascadeIdx(), vaultStateUpdateCounter().cascadeIdx(), backgroundRatingsMade().cascadeIdx()},
        emptyViewList<InternetAccountState>());
    return *value;
}

CascadeValueNotifier<SharedViewList<SecureCodeState>>& secureCodeListState()
{
    static auto* value = new CascadeValueNotifier<SharedViewList<SecureCodeState>>(
        []() -> SharedViewList<SecureCodeState> {
            const auto content = CurrentVaultContent::readForDerivedValue("secureCodeListState");
            if (!content) return emptyViewList<SecureCodeState>();
            // The content object ends with this call, while the published list lives on; share is
            // what gives the list an owner of its own.
            return content->share(content->secureCodes());
        },
        vaultDependencies(), emptyViewList<SecureCodeState>());
    return *value;
}

CascadeValueNotifier<SharedViewList<ConnectorAccountState>>& connectorAccountListState()
{
    static auto* value = new CascadeValueNotifier<SharedViewList<ConnectorAccountState>>(
        []() -> SharedViewList<ConnectorAccountState> {
            const auto content = CurrentVaultContent::readForDerivedValue("connectorAccountListState");
            if (!content) return emptyViewList<ConnectorAccountState>();
            return content->share(content->connectorAccounts());
        },
        vaultDependencies(), emptyViewList<ConnectorAccountState>());
    return *value;
}

CascadeValueNotifier<SharedViewList<CreditCardState>>& creditCardListState()
{
    static auto* value = new CascadeValueNotifier<SharedViewList<CreditCardState>>(
        []() -> SharedViewList<CreditCardState> {
            const auto content = CurrentVaultContent::readForDerivedValue("creditCardListState");
            // A fresh empty list rather than the shared one, so this value gets a new pointer at
            // each run even when there is nothing to show.
            if (!content) return std::make_shared<const ViewList<CreditCardState>>();
            return viewsOf<CreditCardState>(content->creditCards());
        },
        vaultDependencies(), emptyViewList<CreditCardState>());
    return *value;
}

CascadeValueNotifier<SharedViewList<IbanState>>& ibanListState()
{
    static auto* value = new CascadeValueNotifier<SharedViewList<IbanState>>(
        []() -> SharedViewList<IbanState> {
            const auto content = CurrentVaultContent::readForDerivedValue("ibanListState");
            if (!content) return std::make_shared<const ViewList<IbanState>>();
            return viewsOf<IbanState>(content->ibans());
        },
        vaultDependencies(), emptyViewList<IbanState>());
    return *value;
}

// Contacts are stored by value in one vector, unlike the lists above, which hold a pointer per
// element.
CascadeValueNotifier<std::shared_ptr<const std::vector<TrustedContactState>>>&
trustedContactListState()
{
    using Contacts = std::vector<TrustedContactState>;
    static auto* value = new CascadeValueNotifier<std::shared_ptr<const Contacts>>(
        []() -> std::shared_ptr<const Contacts> {
            auto contacts = std::make_shared<Contacts>();
            const auto content = CurrentVaultContent::readForDerivedValue("trustedContactListState");
            if (!content) return contacts;
            contacts->reserve(content->trustedContacts().size());
            for (const TrustedContactDTO& contact : content->trustedContacts()) {
                contacts->push_back(TrustedContactState::fromState(contact));
            }
            return contacts;
        },
        vaultDependencies(), std::make_shared<const Contacts>());
    return *value;
}

CascadeValueNotifier<std::vector<std::string>>& loginSuggestionsState()
{
    static auto* value = new CascadeValueNotifier<std::vector<std::string>>(
        [] {
            // Both lists are held by local pointers until the end, because the set of seen texts
            // only points into their strings.
            const SharedViewList<InternetAccountState> accounts = internetAccountListState().value();
            const SharedViewList<ConnectorAccountState> connectors = connectorAccountListState().value();
            std::vector<std::string> texts;
            SeenTexts seen;
            for (const auto& account : *accounts) {
                if (account->login().empty()) continue;
                // The set refers to the account's own string, not to the copy in texts: a growing
                // vector moves its strings, and a short one keeps its characters inside the
                // object, which would leave the view dangling.
                if (seen.insert(account->login()).second) texts.push_back(account->login());
            }
            appendSharedEmails(*connectors, texts, seen);
            // Filtering comes last and keeps the order, so logins still precede partner addresses.
            std::erase_if(texts, [](const std::string& text) { return !matchesEmailPattern(text); });
            return texts;
        },
        {internetAccountListState().cascadeIdx(), connectorAccountListState().cascadeIdx()}, {});
    return *value;
}

CascadeValueNotifier<bool>& warningBadgeState()
{
    static auto* value = new CascadeValueNotifier<bool>(
        [] {
            try {
                const auto& current = currentVault().value();
                if (!current || current->isPro) return false;
                const auto& contacts = *trustedContactListState().value();
                // Takes the question as a member function pointer, so one search serves both kinds
                // of backup. It answers false for an empty list.
                const auto anyContact = [&contacts](bool (TrustedContactState::*holds)() const) {
                    return std::any_of(contacts.begin(), contacts.end(),
                                       [holds](const auto& contact) { return (contact.*holds)(); });
                };
                if (contacts.empty() || !anyContact(&TrustedContactState::hasMyDataBackup)) {
                    return true;
                }
                // Reached only when some contact holds the data backup. With two contacts, one
                // holding that backup and neither the master password's, the badge shows if the
                // vault has a password and stays off if it has none.
                return hasPassword(*current) &&
                       !anyContact(&TrustedContactState::hasMyMasterPasswordBackup);
            } catch (...) {
                // Dropped without a report: the badge just stays off.
                return false;
            }
        },
        {currentVault().cascadeIdx(), trustedContactListState().cascadeIdx(),
         vaultStateUpdateCounter().cascadeIdx()},
        false);
    return *value;
}

// A plain notifier without dependencies: a change of vault does not touch it, and the last list
// stays until initWWebsiteList sets another.
ValueNotifier<std::vector<WebsiteConfig>>& websiteListState()
{
    static auto* value = new ValueNotifier<std::vector<WebsiteConfig>>({});
    return *value;
}

void setPersoWebsitesProvider(PersoWebsitesProvider provider)
{
    persoWebsitesProvider() = std::move(provider);
}

QCoro::Task<> initWWebsiteList()
{
    try {
        const auto current = currentVault().value();
        if (!current) co_return;
        if (current->isPro) {
            const auto orchestrator = requireProVault(current->index);
            auto fetch = orchestrator->getUrlList();
            // The orchestrator stays in a local of the coroutine across this suspension. The list
            // is published only once fully received, so a failed fetch leaves the previous one in
            // place.
            std::vector<WebsiteConfig> websites = co_await fetch;
            websiteListState().setValue(std::move(websites));
        } else {
            // Caught below, so a missing provider is reported and does not reach the awaiting
            // caller.
            if (!persoWebsitesProvider()) throw StateError("No built-in website list installed");
            websiteListState().setValue(persoWebsitesProvider()());
        }
    } catch (...) {
        // The context has a single W, unlike the function's name; search reports for this
        // spelling.
        errorReporter().reportException(std::current_exception(), "initWebsiteList");
    }
}

// One memo for the list and for single lookups, so a rating kept from one can serve the other. Its
// random key is made at first use.
PasswordStrengthMemo& accountStrengthMemo()
{
    static PasswordStrengthMemo memo;
    return memo;
}

// Does not test for an empty password; findInternetAccount does that before calling. The vault
// returned for the index is a temporary that lasts until strengthIn returns.
DetailedStrength getAccountStrength(const InternetAccountState& account)
{
    const auto& current = currentVault().value();
    if (!current) throw StateError("No current vault");
    if (current->isPro) return strengthIn(*requireProVault(current->index), account);
    return strengthIn(*requirePersonalVault(current->index), account);
}

}  // namespace tessaly
