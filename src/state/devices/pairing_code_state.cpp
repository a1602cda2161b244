/*
 * Takes one pairing-code screen from loading to a code or an error, with the code coming from the
 * vault's orchestrator.
 */
#include "state/devices/pairing_code_state.h"

#include "core/error_reporter_interface.h"
#include "state/app/exception_kind.h"
#include "state/vaults/vault_lookups.h"

namespace tessaly {

PairingCodeStateNotifier::PairingCodeStateNotifier() : ValueNotifier<PairingCodeState>(PairingCodeReady{}) {}

std::shared_ptr<PairingCodeStateNotifier> PairingCodeStateNotifier::ready()
{
    // make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<PairingCodeStateNotifier>(new PairingCodeStateNotifier);
}

QCoro::Task<> PairingCodeStateNotifier::generateCode(std::int64_t vaultIndex)
{
    // Needs an owning shared_ptr, which ready() provides.
    const auto self = shared_from_this();
    self->setValue(PairingCodeLoading{});
    try {
        // Inside the try, so a lookup that throws ends in the same handler as a failed request.
        const auto orchestrator = requirePersonalVault(vaultIndex);
        const auto transfer = co_await orchestrator->generateDevicePairingCode();
        self->setValue(PairingCodeSuccess{transfer.physicalTransferCodes});
    } catch (...) {
        const auto error = std::current_exception();
        if (!isException(error)) throw;
        self->setValue(PairingCodeError{error});
        errorReporter().reportException(error, "PairingCodeState.generateCode");
    }
}

}  // namespace tessaly
