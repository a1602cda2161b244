#pragma once

#include "app/pages/vault/devices/device_list_parts.h"

namespace tessaly {

// The devices tab of a professional vault: the devices the organisation server authorises, a
// spinner until the first fetch ends, an error with Retry, and the danger notice while the user
// has one device and no Shamir backup.
class ProDeviceListView : public DeviceListFrame {
    Q_OBJECT
public:
    explicit ProDeviceListView(QWidget* parent = nullptr);

protected:
    void fillRows(Subscriber& subscriber) override;
};

}  // namespace tessaly
