/*
 * Keeps one process-wide slot for the renewal override: setting it replaces the previous holder,
 * null included, and reading it returns shared ownership.
 */
#include "vaults/perso/data_backup_renewal.h"

#include <utility>

namespace tessaly {

namespace {

std::shared_ptr<DataBackupRenewal>& installedRenewal()
{
    static std::shared_ptr<DataBackupRenewal> renewal;
    return renewal;
}

}  // namespace

void setDataBackupRenewal(std::shared_ptr<DataBackupRenewal> renewal)
{
    installedRenewal() = std::move(renewal);
}

std::shared_ptr<DataBackupRenewal> dataBackupRenewal()
{
    return installedRenewal();
}

}  // namespace tessaly
