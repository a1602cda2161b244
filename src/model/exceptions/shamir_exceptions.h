#pragma once

#include <string>

#include "model/exceptions/tessaly_exception.h"

// Shamir recovery and configuration-chain approvals.

namespace tessaly {

TESSALY_PLAIN_EXCEPTION(ShamirRecoveryAlreadyPendingException, UserException);
TESSALY_PLAIN_EXCEPTION(ShamirConfigNotFoundException, UserException);
TESSALY_PLAIN_EXCEPTION(AlreadySignedException, UserException);

// The chain of Shamir configurations failed its verification.
class IncorrectShamirConfigChainException final : public UserException {
public:
    explicit IncorrectShamirConfigChainException(std::string reason);

    const std::string& reason() const noexcept { return m_reason; }

private:
    std::string m_reason;
};

}  // namespace tessaly
