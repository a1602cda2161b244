#pragma once

#include "app/pages/vault/devices/device_list_parts.h"

namespace tessaly {

// The devices tab of a personal vault: every device holding a synchronised copy, with the status
// the server last reported for it, the danger notice while the vault lives on one device, and the
// button that opens the pairing of a new device.
class PersoDeviceListView : public DeviceListFrame {
    Q_OBJECT
public:
    explicit PersoDeviceListView(QWidget* parent = nullptr);

protected:
    void fillRows(Subscriber& subscriber) override;
};

}  // namespace tessaly
