#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/strength/detailed_strength.h"
#include "model/views/connector_account_state.h"
#include "model/views/credit_card_state.h"
#include "model/views/iban_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "model/views/trusted_contact_state.h"
#include "state/engine/subscriber.h"

namespace tessaly {

// Lookups of the current vault's elements by identifier (exact text equality). The "use" ones
// subscribe the screen to the list they read. A missing or repeated identifier is reported
// ("No ... with id <id>" / "Several ... with same ID <id>", with the lookup's name as context)
// and gives nothing or the first match; the payment lookups raise std::runtime_error instead.

// From internetAccountListState.
std::shared_ptr<const InternetAccountState> useInternetAccount(std::string_view id,
                                                               Subscriber& subscriber);
// From the unlocked state itself, as a copy with its strength; nothing, unreported, without
// current vault.
std::shared_ptr<const InternetAccountState> findInternetAccount(std::string_view id);

// From secureCodeListState.
std::shared_ptr<const SecureCodeState> useSecureCode(std::string_view id, Subscriber& subscriber);
// From the unlocked state itself; nothing, unreported, without current vault.
std::shared_ptr<const SecureCodeState> findSecureCode(std::string_view id);

// From creditCardListState / ibanListState; with a subscriber the screen follows the list.
std::shared_ptr<const CreditCardState> useCreditCard(std::string_view id, Subscriber* subscriber);
std::shared_ptr<const IbanState> useIban(std::string_view id, Subscriber* subscriber);

// The first connector account of the unlocked current vault at that exact address and, when
// `userId` is given and not empty, with that exact login.
std::shared_ptr<const ConnectorAccountState> findConnectorAccount(
    std::string_view url, std::optional<std::string_view> userId = std::nullopt);

// How many accounts of internetAccountListState have a password of that strength class.
std::int64_t useAccountCount(AggStrength strength, Subscriber& subscriber);

// The trusted contacts of the current personal vault not yet among the recipients of the
// personal shared vault holding `elementId`, in state order; empty while it is locked. Raises
// StateError without a current personal vault, or when the state has no such shared vault.
std::vector<TrustedContactState> invitableContactList(std::string_view elementId);

// The login suggestions of one login field: those of loginSuggestionsState whose lower-cased
// text holds the lower-cased typed text and that differ from it. The result is kept until the
// typed text or the suggestions change.
class LoginSuggestions {
public:
    const std::vector<std::string>& use(std::string_view typed, Subscriber& subscriber);

private:
    std::optional<std::string> m_typed;
    std::vector<std::string> m_source;
    std::vector<std::string> m_suggestions;
};

}  // namespace tessaly
