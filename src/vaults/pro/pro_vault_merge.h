#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/pro/pro_password_backup.h"
#include "model/pro/raw_pro_vault_content.h"

// The steps of a professional vault synchronisation that do not wait for the server: functions
// of the local content and the server's copy.

namespace tessaly {

// The local content holds a key the server copy lacks: a signing key pair, or a Shamir trusted
// configuration footprint. Such a copy is never adopted without an upload.
bool localHoldsWhatServerLacks(const RawProVaultContent& server, const RawProVaultContent& local);

// The server's signing key pair and Shamir footprint when it has them, else the local ones;
// written into both contents.
void keepKeys(RawProVaultContent& server, RawProVaultContent& local);

// The backup public keys of the devices the upload carries backups for are the local ones;
// those of other devices stay the server's, in front.
void keepLocalBackupKeys(RawProVaultContent& server, const RawProVaultContent& local,
                         const std::vector<ProPasswordBackup>& passwordBackups);

}  // namespace tessaly
