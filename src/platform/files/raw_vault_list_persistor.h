#pragma once

#include <qcorotask.h>

#include "model/vault_list/persistable_vault_list.h"

namespace tessaly {

// The vault list file "vaults.json", guarded by one lock.
class RawVaultListPersistor {
public:
    // The list; a missing file is created with the default list first. A text damaged at its end
    // is repaired (logged once per read). The damaged file is set aside under another name and
    // reported, and the repaired list written in its place, so that nothing it held is lost.
    // JSON of the wrong shape raises JsonReadError.
    static QCoro::Task<PersistableVaultList> read();
    // Atomic replacement.
    static QCoro::Task<> persist(PersistableVaultList list);
};

}  // namespace tessaly
