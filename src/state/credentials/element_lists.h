#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/connectors/website_config.h"
#include "model/strength/detailed_strength.h"
#include "state/credentials/password_strength_memo.h"
#include "model/views/connector_account_state.h"
#include "model/views/credit_card_state.h"
#include "model/views/iban_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "model/views/trusted_contact_state.h"
#include "state/credentials/view_list.h"
#include "state/engine/cascade_value_notifier.h"
#include "state/engine/value_notifier.h"

namespace tessaly {

// The element lists of the current vault, derived from currentVault and vaultStateUpdateCounter:
// empty without current vault or while it is locked, else in the unlocked state's order.
//
// Copies of the state's internet accounts, each with its strength (none for an empty password):
// a new list at each recomputation. When a publication brings more accounts to rate than a
// moment's work (an unlock), they are rated in the background and have no strength until the
// list is made again with every rating.
CascadeValueNotifier<SharedViewList<InternetAccountState>>& internetAccountListState();
// The state's own lists: the same pointer as long as the state is the same.
CascadeValueNotifier<SharedViewList<SecureCodeState>>& secureCodeListState();
CascadeValueNotifier<SharedViewList<ConnectorAccountState>>& connectorAccountListState();
// Views of the state's records, new at each recomputation.
CascadeValueNotifier<SharedViewList<CreditCardState>>& creditCardListState();
CascadeValueNotifier<SharedViewList<IbanState>>& ibanListState();
// Personal vaults only: empty for a professional vault.
CascadeValueNotifier<std::shared_ptr<const std::vector<TrustedContactState>>>&
trustedContactListState();

// Derived from the internet account and connector account lists: the e-mail-shaped logins of
// the internet accounts, then the e-mail addresses shared with partners, each once, in order.
CascadeValueNotifier<std::vector<std::string>>& loginSuggestionsState();

// Derived from currentVault, trustedContactListState and vaultStateUpdateCounter: a personal
// current vault without contact, without a contact holding the data backup, or with a master
// password of its own and no contact holding its backup. False on any error.
CascadeValueNotifier<bool>& warningBadgeState();

// The websites proposed when an account is created; set only by initWWebsiteList.
ValueNotifier<std::vector<WebsiteConfig>>& websiteListState();

// The built-in websites of personal vaults, installed at start-up by the layer that holds them.
using PersoWebsitesProvider = std::function<std::vector<WebsiteConfig>()>;
void setPersoWebsitesProvider(PersoWebsitesProvider provider);

// Fills websiteListState for the current vault: the organisation's list for a professional
// vault, the built-in one for a personal vault; nothing without current vault. Errors are
// reported ("initWebsiteList") and keep the previous list.
QCoro::Task<> initWWebsiteList();

// The ratings of the current vault's accounts, kept from one publication to the next; those a
// publication does not use (all of them once the vault is locked) are forgotten.
PasswordStrengthMemo& accountStrengthMemo();

// The strength of an account of the current vault, given how many other accounts share its
// password. Raises StateError without current vault (or its orchestrator).
DetailedStrength getAccountStrength(const InternetAccountState& account);

}  // namespace tessaly
