#pragma once

#include <QString>
#include <qcorotask.h>

class QWidget;

namespace tessaly {

// The questions asked before a device is revoked (the confirm step of the revocation stories);
// true only when the user chose "Revoke".
//
// A device of a personal vault: it stops synchronising, its local data stays.
QCoro::Task<bool> confirmPersoDeviceRevocation(QWidget* context, QString deviceName);
// A device of a professional vault: this device is disconnected, and the only device carries the
// warning that the master password can no longer be reset.
QCoro::Task<bool> confirmProDeviceRevocation(QWidget* context, QString deviceName, bool isThisDevice,
                                             bool isOnlyDevice);

}  // namespace tessaly
