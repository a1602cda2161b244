#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <variant>

#include <qcorotask.h>

#include "state/engine/value_notifier.h"

namespace tessaly {

struct PairingCodeReady {};
struct PairingCodeLoading {};
struct PairingCodeSuccess {
    std::string code;
};
struct PairingCodeError {
    std::exception_ptr exception;
};
// Each state set is a new one: setting the same kind again notifies too.
using PairingCodeState =
    std::variant<PairingCodeReady, PairingCodeLoading, PairingCodeSuccess, PairingCodeError>;

// The state of one pairing-code screen; each screen makes its own with ready() and keeps the
// pointer (a running generateCode keeps it alive).
class PairingCodeStateNotifier : public ValueNotifier<PairingCodeState>,
                                 public std::enable_shared_from_this<PairingCodeStateNotifier> {
public:
    static std::shared_ptr<PairingCodeStateNotifier> ready();

    // Loading, then the pairing code of that personal vault's new transfer. An exception sets
    // the error state and is reported with the context "PairingCodeState.generateCode"; a
    // programming fault reaches the caller with the state left loading.
    QCoro::Task<> generateCode(std::int64_t vaultIndex);

private:
    PairingCodeStateNotifier();
};

}  // namespace tessaly
