/*
 * Holds the one strength memo of the extension requests and rates a single account through it,
 * passing a function that computes the strength from the account's state.
 */
#include "browser/requests/password_shield_memo.h"

#include <optional>

#include "stories/strength/password_strength.h"

namespace tessaly {

PasswordStrengthMemo& passwordShieldMemo()
{
    static PasswordStrengthMemo memo;
    return memo;
}

DetailedStrength passwordShieldStrength(const InternetAccountState& account)
{
    return passwordShieldMemo().strengthOf(account, std::nullopt,
                                           [&account] { return getAccountStatePasswordStrength(account); });
}

}  // namespace tessaly
