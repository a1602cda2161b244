/*
 * Builds the chain failure; the text copies the reason before the field takes it over.
 */
#include "model/exceptions/shamir_exceptions.h"

#include <utility>

namespace tessaly {

IncorrectShamirConfigChainException::IncorrectShamirConfigChainException(std::string reason)
    : UserException("IncorrectShamirConfigChainException: " + reason), m_reason(std::move(reason))
{
}

}  // namespace tessaly
