#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "model/elements/hash_code.h"

namespace tessaly {

// One device of a personal vault, as the device events describe it.
struct DeviceDTO {
    std::int64_t index = 0;
    std::string name = {};
    // The app version the device declared.
    std::string appVersion = {};
    DateTime creationDate = {};

    std::string toString() const;
    std::size_t hashCode() const noexcept;

    friend bool operator==(const DeviceDTO&, const DeviceDTO&) = default;
};

}  // namespace tessaly

TESSALY_STD_HASH_FROM_HASH_CODE(tessaly::DeviceDTO)
