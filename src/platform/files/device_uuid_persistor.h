#pragma once

#include <string>

#include <qcorotask.h>

#include "core/date_time.h"

namespace tessaly {

// The device identifier file "uuid": a UUID version 4 created on first use and never rewritten.
class DeviceUUIDPersistor {
public:
    // The file's whole text as read, or a new identifier written to a new file.
    static QCoro::Task<std::string> get();
    // The identifier file's last modification (local time), or now when there is no file: the
    // date the app was installed.
    static DateTime getUUIDCreationDate();
};

}  // namespace tessaly
