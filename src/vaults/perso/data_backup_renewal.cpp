#include "vaults/perso/data_backup_renewal.h"

#include <stdexcept>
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

QCoro::Task<> renewDataBackups(std::int64_t vaultIndex, std::vector<TrustedContactCache> contacts,
                               std::vector<TessalyEvent> events)
{
    const auto renewal = dataBackupRenewal();
    for (TrustedContactCache& contact : contacts) {
        if (!contact.hasMyDataBackup) continue;
        if (!renewal) throw std::runtime_error("Data backups cannot be renewed: no backup service installed");
        co_await renewal->createDataBackupWithContact(vaultIndex, std::move(contact), events);
    }
}

}  // namespace tessaly
