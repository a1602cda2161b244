#include "model/connectors/deletion_status.h"

#include "model/connectors/enum_lookup.h"

namespace tessaly {
namespace {

std::string_view upperCaseName(DeletionStatus status)
{
    switch (status) {
    case DeletionStatus::pending:
        return "PENDING";
    case DeletionStatus::denied:
        return "DENIED";
    case DeletionStatus::canceled:
        return "CANCELED";
    case DeletionStatus::done:
        return "DONE";
    case DeletionStatus::error:
        return "ERROR";
    }
    return "ERROR";
}

}  // namespace

std::string_view deletionStatusName(DeletionStatus status)
{
    switch (status) {
    case DeletionStatus::pending:
        return "pending";
    case DeletionStatus::denied:
        return "denied";
    case DeletionStatus::canceled:
        return "canceled";
    case DeletionStatus::done:
        return "done";
    case DeletionStatus::error:
        return "error";
    }
    return "error";
}

std::string toString(DeletionStatus status)
{
    return "DeletionStatus." + std::string(deletionStatusName(status));
}

DeletionStatus deletionStatusFromString(std::string_view text)
{
    return detail::enumFromWireName<DeletionStatus>(text, kDeletionStatuses, upperCaseName);
}

}  // namespace tessaly
