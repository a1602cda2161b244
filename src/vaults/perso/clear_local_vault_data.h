#pragma once

#include <cstdint>

#include <qcorotask.h>

namespace tessaly {

// Deletes what this device keeps for a vault index, in this order: every setting
// "VAULT_<index>_...", the biometric item, and every data-folder file "v6-vault<index>....".
// The separators keep index 1 from touching index 10. Failures reach the caller.
QCoro::Task<> subStoryClearAllLocalVaultData(std::int64_t index);

}  // namespace tessaly
