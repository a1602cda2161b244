/*
 * Holds a device's values for the device list. They are set once by the constructor, normally
 * through the conversion from a record, and then only read through accessors.
 */
#pragma once

#include <cstdint>
#include <string>

#include "core/date_time.h"

namespace tessaly {

struct DeviceDTO;

// One device of a personal vault as the device list shows it.
class PersoDeviceState {
public:
    // `name` and `appVersion` have the same type, so swapping them still compiles.
    PersoDeviceState(std::int64_t index, std::string name, std::string appVersion,
                     DateTime creationDate);
    static PersoDeviceState fromDTO(const DeviceDTO& device);

    std::int64_t index() const noexcept { return m_index; }
    // The reference is valid only as long as this view lives and is not assigned to.
    const std::string& name() const noexcept { return m_name; }
    const std::string& appVersion() const noexcept { return m_appVersion; }
    const DateTime& creationDate() const noexcept { return m_creationDate; }

    std::string toString() const;

private:
    std::int64_t m_index;
    std::string m_name;
    std::string m_appVersion;
    DateTime m_creationDate;
};

}  // namespace tessaly
