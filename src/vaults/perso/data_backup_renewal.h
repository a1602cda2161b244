#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <qcorotask.h>

#include "model/events/tessaly_event.h"
#include "state/vaults/trusted_contact_cache.h"

namespace tessaly {

// Entrusts a trusted contact with a new backup of a personal vault's data; the trusted-contact
// operations install the implementation.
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
// The installed one, or null.
std::shared_ptr<DataBackupRenewal> dataBackupRenewal();

// Renews the backup of every contact holding one of this vault's data, one after the other; the
// first failure reaches the caller. Without an installed renewal, a contact holding a backup fails
// the call: a backup must never be silently left behind a password change.
QCoro::Task<> renewDataBackups(std::int64_t vaultIndex, std::vector<TrustedContactCache> contacts,
                               std::vector<TessalyEvent> events);

}  // namespace tessaly
