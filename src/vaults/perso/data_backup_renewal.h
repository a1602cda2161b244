#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "state/vaults/trusted_contact_cache.h"

namespace tessaly {

// Entrusts a trusted contact with a new backup of a personal vault's data in place of the vault's
// own renewal (which rebuilds the backup from the log and hands it to the server); installed by
// whoever must watch or steer the renewals.
class DataBackupRenewal {
public:
    virtual ~DataBackupRenewal() = default;
    // `events` is the vault's log as the backup must cover it, with changes not queued yet (a
    // new master password) already in it. Failures reach the caller. A password change calls it
    // while holding syncLock: it must not wait for a synchronisation of the vault.
    virtual QCoro::Task<> createDataBackupWithContact(std::int64_t vaultIndex, TrustedContactCache contact,
                                                      std::vector<TessalyEvent> events) = 0;

protected:
    DataBackupRenewal() = default;
};

void setDataBackupRenewal(std::shared_ptr<DataBackupRenewal> renewal);
// The installed one, or null: then each vault renews its contacts' backups itself.
std::shared_ptr<DataBackupRenewal> dataBackupRenewal();

}  // namespace tessaly
