#pragma once

#include "model/strength/detailed_strength.h"
#include "model/views/internet_account_state.h"
#include "state/credentials/password_strength_memo.h"

namespace tessaly {

// The one memo of the extension requests: the extensions ask for the whole list after every
// change of a vault.
PasswordStrengthMemo& passwordShieldMemo();

// The account's strength as the extensions see it (no duplicate count), through that memo.
DetailedStrength passwordShieldStrength(const InternetAccountState& account);

}  // namespace tessaly
